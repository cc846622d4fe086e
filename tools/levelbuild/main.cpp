// levelbuild: checks the level sources and writes the level table, the tile maps and the
// tutorial file. Any fault names its source file and line and ends the run with status 1.
//
//   levelbuild [--check] [--expect N] [--tutorial <file>] [--out <resource root>] <level source>...
#include "BaseData.h"
#include "build_error.h"
#include "level_check.h"
#include "level_output.h"
#include "level_source.h"
#include "tutorial.h"
#include "common/files.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace levelbuild;

namespace {

// Temporary file and rename, so an interrupted build leaves no half-written output.
void writeFile(const std::string& path, const std::string& data) {
    if (!toolcommon::writeFileAtomically(path, data)) throw BuildError(path, 0, "cannot write file");
}

// The level table and the tutorial pass through this before being written; the tile maps are
// written as plain XML.
std::string encoded(const std::string& json) {
    return BaseData::saveData(json.data(), static_cast<unsigned int>(json.size()));
}

// Status 2 marks a wrong command line, apart from status 1 for a build that failed.
int usage() {
    std::cerr << "usage: levelbuild [--check] [--expect N] [--tutorial <file>] [--out <resource root>] "
                 "<level source>...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool checkOnly = false;
    // 0 means no set of levels is demanded; the completeness loop further down then does not run.
    int expect = 0;
    std::string tutorialPath, outRoot;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--check") {
            checkOnly = true;
        } else if (a == "--expect" && i + 1 < argc) {
            // An option that lacks its value does not match here; it falls through to the '-' test
            // and ends in the usage text.
            expect = std::atoi(argv[++i]);
            if (expect < 1 || expect > 100) return usage();
        } else if (a == "--tutorial" && i + 1 < argc) {
            tutorialPath = argv[++i];
        } else if (a == "--out" && i + 1 < argc) {
            outRoot = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else {
            sources.push_back(a);
        }
    }
    // The output root may be left out only with --check, which writes nothing.
    if (sources.empty() || (!checkOnly && outRoot.empty())) return usage();

    try {
        std::vector<LevelSource> levels;
        // Maps each level number to the path that defined it, for the duplicate message and the
        // completeness check.
        std::map<int, std::string> seen;
        for (const std::string& path : sources) {
            std::string text;
            if (!toolcommon::readFile(path, text)) throw BuildError(path, 0, "cannot read file");
            LevelSource lv = parseLevelSource(path, text);
            checkLevel(lv);
            auto dup = seen.find(lv.number);
            if (dup != seen.end())
                throw BuildError(path, lv.numberLine,
                                 "level " + std::to_string(lv.number) + " is also defined in " + dup->second);
            seen[lv.number] = path;
            // lv is given up here, so its number has to be recorded in seen first.
            levels.push_back(std::move(lv));
        }
        // Makes the output independent of the order of the arguments. Numbers are unique by now,
        // so no ties arise.
        std::sort(levels.begin(), levels.end(),
                  [](const LevelSource& a, const LevelSource& b) { return a.number < b.number; });
        // Only gaps in 1..expect are faults; levels with higher numbers are accepted.
        for (int n = 1; n <= expect; ++n)
            if (!seen.count(n))
                throw BuildError(
                    sources.front(), 0,
                    "no source for level " + std::to_string(n) + " (expected 1.." + std::to_string(expect) + ")");

        // Without a tutorial file an empty JSON object is written.
        std::string tutorial = "{}";
        if (!tutorialPath.empty()) {
            std::string text;
            if (!toolcommon::readFile(tutorialPath, text)) throw BuildError(tutorialPath, 0, "cannot read file");
            tutorial = tutorialJson(tutorialPath, text, levels);
        } else {
            // Help steps without a tutorial file stop a real build, but --check lets them pass.
            for (const LevelSource& lv : levels)
                if (!lv.help.empty() && !checkOnly)
                    throw BuildError(lv.file, lv.help.front().line, "help steps need a tutorial file (--tutorial)");
        }

        if (checkOnly) return 0;
        // Writing starts after all sources and the tutorial have passed, so a fault in them leaves
        // existing output untouched. Map files use the level number itself: level 1 is level1.tmx
        // here but row "level0" in the table.
        for (const LevelSource& lv : levels)
            writeFile(outRoot + "/map/level" + std::to_string(lv.number) + ".tmx", tileMap(lv));
        writeFile(outRoot + "/data/e_g.json", encoded(levelTableJson(levels)));
        writeFile(outRoot + "/data/e_t.json", encoded(tutorial));
    } catch (const BuildError& e) {
        std::cerr << e.describe() << "\n";
        return 1;
    }
    return 0;
}

// datacodec encode <in.json> <out> | datacodec decode <in> <out>
#include "BaseData.h"
#include "JsonParse.h"
#include "common/files.h"

#include <rapidjson/document.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

bool writeDirect(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.flush();
    return static_cast<bool>(out);
}

// Written beside the target and renamed over it, so a failed run never leaves half a file.
// A symlink or a device (say /dev/stdout) is written through instead: a rename would replace it.
bool writeFile(const std::string& path, const std::string& data) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return writeDirect(path, data);
    return toolcommon::writeFileAtomically(path, data);
}

// Drops the whitespace between JSON tokens; strings and numbers stay byte for byte.
std::string minify(const std::string& json) {
    std::string out;
    out.reserve(json.size());
    bool inString = false;
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < json.size()) out += json[++i];
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
            out += c;
        } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            out += c;
        }
    }
    return out;
}

int usage() {
    std::cerr << "usage: datacodec encode <in.json> <out>\n"
                 "       datacodec decode <in> <out>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return usage();
    const std::string mode = argv[1];
    const std::string inPath = argv[2];
    const std::string outPath = argv[3];
    if (mode != "encode" && mode != "decode") return usage();

    std::string input;
    if (!toolcommon::readFile(inPath, input)) {
        std::cerr << inPath << ": cannot read file\n";
        return 1;
    }

    std::string output;
    if (mode == "encode") {
        // What the game could not read is refused here: nesting as deep as the game's own
        // bound, and no recursion with the input (a million levels once ran out of stack).
        rapidjson::Document doc;
        std::string why;
        if (!json::parseBounded(doc, input, why)) {
            std::cerr << inPath << ": " << why << "\n";
            return 1;
        }
        const std::string flat = minify(input);
        output = BaseData::saveData(flat.data(), static_cast<unsigned int>(flat.size()));
    } else {
        output = BaseData::parseData(input);
    }

    if (!writeFile(outPath, output)) {
        std::cerr << outPath << ": cannot write file\n";
        return 1;
    }
    return 0;
}

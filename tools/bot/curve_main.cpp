// botcurve: plays every level over many seeds with the bot, in parallel processes, writes
// the table docs/bot-curve.md and the picture docs/bot-curve.png, and checks the curve's bounds.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Curve.h"
#include "common/files.h"
#include "CurvePlot.h"

namespace {

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: botcurve --bot EXE --resources DIR [--seeds N] [--first-seed S] [--jobs J] [--levels A-B] "
                 "[--out DIR]\n"
                 "  --bot EXE        the bot program\n"
                 "  --resources DIR  the build's Resources folder\n"
                 "  --seeds N        games per level (default 32)\n"
                 "  --first-seed S   the first game's seed (default 1)\n"
                 "  --jobs J         bot processes at once (default 6)\n"
                 "  --levels A-B     the levels to play (default 1-100)\n"
                 "  --out DIR        where bot-curve.md and bot-curve.png go (default: write nothing)\n");
}

bool parseLong(const std::string& text, long low, long high, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (!end || end == text.c_str() || *end || v < low || v > high) return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string bot, resources, out;
    long seeds = 32, first = 1, jobs = 6, from = 1, to = 100;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "botcurve: '%s' needs a value\n", arg.c_str());
            usage(stderr);
            return 2;
        }
        const std::string value = argv[++i];
        bool ok = true;
        if (arg == "--bot") bot = value;
        else if (arg == "--resources") resources = value;
        else if (arg == "--out") out = value;
        else if (arg == "--seeds") ok = parseLong(value, 1, 10000, seeds);
        else if (arg == "--first-seed") ok = parseLong(value, LONG_MIN / 2, LONG_MAX / 2, first);
        else if (arg == "--jobs") ok = parseLong(value, 1, 64, jobs);
        else if (arg == "--levels") {
            const size_t dash = value.find('-');
            ok = dash != std::string::npos && parseLong(value.substr(0, dash), 1, 100, from) &&
                 parseLong(value.substr(dash + 1), from, 100, to);
        } else {
            std::fprintf(stderr, "botcurve: unknown option '%s'\n", arg.c_str());
            usage(stderr);
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "botcurve: bad value '%s' for %s\n", value.c_str(), arg.c_str());
            usage(stderr);
            return 2;
        }
    }
    if (bot.empty() || resources.empty()) {
        std::fprintf(stderr, "botcurve: --bot and --resources are needed\n");
        usage(stderr);
        return 2;
    }

    std::vector<int> levels;
    for (long n = from; n <= to; ++n) levels.push_back(static_cast<int>(n));
    std::fprintf(stderr, "botcurve: levels %ld-%ld, %ld games each, %ld at once\n", from, to, seeds, jobs);
    const auto stats =
        quillbot::measureLevels(bot, resources, levels, first, static_cast<int>(seeds), static_cast<int>(jobs));
    const std::vector<std::string> faults = quillbot::curveFaults(stats);
    const std::string table = quillbot::curveTable(stats, static_cast<int>(seeds), faults);

    if (!out.empty()) {
        std::string doc =
            "# The bot's difficulty curve\n\n"
            "Written by `scripts/curve` (the `botcurve` tool): the greedy bot plays every level over many seeds, "
            "each level in its own process. Do not edit by hand; run the command again after changing a level.\n\n"
            "![win rate and moves left per level](bot-curve.png)\n\n";
        doc += table;
        if (!toolcommon::writeFileAtomically(out + "/bot-curve.md", doc)) {
            std::fprintf(stderr, "botcurve: cannot write %s/bot-curve.md\n", out.c_str());
            return 1;
        }
        if (!quillbot::writeCurvePlot(out + "/bot-curve.png", stats, static_cast<int>(seeds))) {
            std::fprintf(stderr, "botcurve: cannot write %s/bot-curve.png\n", out.c_str());
            return 1;
        }
    } else {
        std::fputs(table.c_str(), stdout);
    }
    for (const std::string& f : faults) std::fprintf(stderr, "botcurve: %s\n", f.c_str());
    std::fprintf(stderr, "botcurve: %s\n",
                 faults.empty() ? "every bound of the curve holds" : "the curve is out of bounds");
    return faults.empty() ? 0 : 1;
}

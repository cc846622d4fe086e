// bot: plays rounds of one level headless with the greedy bot and prints how they went.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BotRound.h"

namespace {

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: bot --resources DIR --level N [--seed S] [--games K] [--verbose]\n"
                 "  --resources DIR  the build's Resources folder\n"
                 "  --level N        the level to play, 1 to 100\n"
                 "  --seed S         the first game's random seed (default 1); game k uses S + k\n"
                 "  --games K        how many games (default 1)\n"
                 "  --verbose        print every swap, and the game's log on stderr\n");
}

bool parseLong(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!end || end == text || *end || v < low || v > high) return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    quillbot::GameOptions options;
    long level = 0, seed = 1, games = 1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        if (arg == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (arg != "--resources" && arg != "--level" && arg != "--seed" && arg != "--games") {
            std::fprintf(stderr, "bot: unknown option '%s'\n", arg.c_str());
            usage(stderr);
            return 2;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "bot: missing value after '%s'\n", arg.c_str());
            usage(stderr);
            return 2;
        }
        const char* value = argv[++i];
        bool ok = true;
        if (arg == "--resources") options.resources = value;
        else if (arg == "--level") ok = parseLong(value, 1, 100, level);
        else if (arg == "--seed") ok = parseLong(value, LONG_MIN / 2, LONG_MAX / 2, seed);
        else ok = parseLong(value, 1, 100000, games);
        if (!ok) {
            std::fprintf(stderr, "bot: bad value '%s' for %s\n", value, arg.c_str());
            usage(stderr);
            return 2;
        }
    }
    if (options.resources.empty() || level == 0) {
        std::fprintf(stderr, "bot: --resources and --level are needed\n");
        usage(stderr);
        return 2;
    }
    if (options.resources.back() != '/') options.resources += '/';

    options.level = static_cast<int>(level);
    int won = 0, lost = 0, failed = 0;
    long frames = 0;
    double seconds = 0;
    for (long k = 0; k < games; ++k) {
        options.seed = seed + k;
        quillbot::GameResult r = quillbot::playGame(options);
        std::printf("%s\n", quillbot::formatResult(r).c_str());
        for (const std::string& line : r.log) std::printf("    | %s\n", line.c_str());
        std::fflush(stdout);
        if (r.outcome == quillbot::GameResult::WON) ++won;
        else if (r.outcome == quillbot::GameResult::LOST) ++lost;
        else ++failed;
        frames += r.frames;
        seconds += r.seconds;
    }
    std::printf("level %ld: %d of %ld won (%.0f%%), %d lost, %d stuck or not started; %.0f frames and %.2f s per game\n",
                level, won, games, 100.0 * won / games, lost, failed, static_cast<double>(frames) / games,
                seconds / games);
    // a game that reached no result is a fault of the game, and the exit status says so
    return failed > 0 ? 1 : 0;
}

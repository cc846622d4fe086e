/*
 * Judges how the levels' difficulty rises and falls, from games that a separate bot program plays.
 * measureLevels runs that program once for each level on several threads, parseGameLine turns its
 * printed lines back into records, and summarise folds a level's records into one LevelStats.
 * curveFaults then compares these figures within and between islands, and curveTable writes them,
 * with the faults it is handed, as Markdown. The parser depends on the exact wording of the bot's
 * result lines, so the two have to change together.
 */
#include "Curve.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

// POSIX leaves this declaration to the program; runBot passes it on so that the bot runs with the
// caller's environment.
extern char** environ;

namespace quillbot {

// Collects the fields in a local record, so `out` stays untouched when false is returned, as for a
// line that is no game result. An outcome other than won or lost is still accepted, as a game that
// did not end.
bool parseGameLine(const std::string& line, GameRecord& out) {
    GameRecord r;
    char word[16] = {0};
    // The width 15 leaves room for the terminating zero in `word`; the outcome stops at the first
    // comma or colon.
    if (std::sscanf(line.c_str(), "level %d seed %ld: %15[^,:]", &r.level, &r.seed, word) != 3) return false;
    const std::string outcome = word;
    r.line = line;
    if (outcome == "won" || outcome == "lost") {
        r.ended = true;
        r.won = outcome == "won";
        // The comma is searched from the colon behind the seed, so for "level 3 seed 2: won, 2
        // stars" it is the one before the star count.
        const size_t stars = line.find(", ", line.find(": "));
        const size_t moves = line.find(", moves ");
        if (stars == std::string::npos || moves == std::string::npos ||
            std::sscanf(line.c_str() + stars, ", %d star", &r.stars) != 1 ||
            std::sscanf(line.c_str() + moves, ", moves %d/%d, frames %ld", &r.movesUsed, &r.movesGiven, &r.frames) != 3)
            return false;
        // remarks follow the game's time as "; ..."
        static const std::string atTheLine = "; lost although every target was met";
        // " s" also occurs in " seed" and " stars", so the search starts at the frames. What
        // remains is the text behind the seconds, empty for a game without remarks.
        std::string rest = line.substr(line.find(" s", line.find(", frames ")) + 2);
        const size_t k = rest.find(atTheLine);
        // This remark becomes a flag of its own and is cut out, so that it alone does not make the
        // game count as failed in summarise. Any other remark still sets `notes`.
        if (!r.won && k != std::string::npos) {
            r.lostAtTheLine = true;
            rest.erase(k, atTheLine.size());
        }
        r.notes = rest.find("; ") != std::string::npos;
    } else {
        const size_t f = line.rfind("(frames ");
        if (f != std::string::npos) std::sscanf(line.c_str() + f, "(frames %ld", &r.frames);
    }
    out = r;
    return true;
}

// Adds up the games of one level. Stars and frames are averaged over all games, moves left over
// the won ones only: three wins with 2 stars each in four games give 1.5 stars.
LevelStats summarise(int level, const std::vector<GameRecord>& games) {
    LevelStats s;
    s.level = level;
    double left = 0, stars = 0, frames = 0;
    for (const GameRecord& g : games) {
        ++s.games;
        frames += g.frames;
        // A game that never got as far as reporting its moves holds 0 here and must not overwrite
        // the level's real number.
        if (g.movesGiven) s.movesGiven = g.movesGiven;
        // A game that ended with remarks counts as failed and, if won, also as a win below, so
        // failed games and wins may overlap.
        if (!g.ended || g.notes) {
            ++s.failed;
            s.problems.push_back(g.line);
        }
        if (g.lostAtTheLine) ++s.lostAtTheLine;
        if (!g.won) continue;
        ++s.wins;
        stars += g.stars;
        const int l = g.movesGiven - g.movesUsed;
        left += l;
        // Doubling avoids the rounding of an integer half: of 22 moves, 12 left make an easy win,
        // 11 do not.
        if (2 * l > g.movesGiven) ++s.easyWins;
    }
    if (s.wins) s.movesLeft = left / s.wins;
    if (s.games) {
        s.stars = stars / s.games;
        s.frames = frames / s.games;
    }
    return s;
}

// The ranges include both ends and follow each other without a gap. curveFaults takes the entry
// before an island as the one played before it, so the order matters.
const std::vector<Island>& islands() {
    static const std::vector<Island> all = {{1, 1, 20, "the first island"},
                                            {2, 21, 50, "the meadow"},
                                            {3, 51, 70, "the sunflower fields"},
                                            {4, 71, 85, "the farmyard"},
                                            {5, 86, 100, "the dragon peaks"}};
    return all;
}

// A level outside every range is given to the last island, so the caller always gets a valid
// reference.
const Island& islandOf(int level) {
    for (const Island& i : islands())
        if (level >= i.first && level <= i.last) return i;
    return islands().back();
}

bool isBattle(int level) { return level % 10 == 0; }

// Peaks are the levels meant to be harder than their neighbours. The first island has none; the
// farmyard has 80 as a battle and 85 as its end.
bool isPeak(int level) {
    const Island& i = islandOf(level);
    return i.number > 1 && (isBattle(level) || level == i.last);
}

namespace {

std::string pct(double share) {
    char t[16];
    std::snprintf(t, sizeof t, "%.0f%%", 100 * share);
    return t;
}

// Guards the comparisons in curveFaults: meanRate reads with at(), which throws for a level that
// was not measured.
bool wholeIsland(const std::map<int, LevelStats>& stats, const Island& i) {
    for (int n = i.first; n <= i.last; ++n)
        if (!stats.count(n) || stats.at(n).games == 0) return false;
    return true;
}

// Each level weighs the same, however many games it was played.
double meanRate(const std::map<int, LevelStats>& stats, const std::vector<int>& levels) {
    double sum = 0;
    for (int n : levels) sum += stats.at(n).winRate();
    return levels.empty() ? 0 : sum / levels.size();
}

std::string list(const std::vector<int>& levels) {
    std::string s;
    for (int n : levels) s += (s.empty() ? "" : ", ") + std::to_string(n);
    return s;
}

}  // namespace

// Checks each measured level by itself first, then the shape of the islands. Levels without games
// are passed over, and an island with a gap is not compared at all, so a partial measurement
// yields no false faults about the curve.
std::vector<std::string> curveFaults(const std::map<int, LevelStats>& stats) {
    std::vector<std::string> faults;
    for (const auto& [n, s] : stats) {
        if (!s.games) continue;
        const std::string name = "level " + std::to_string(n);
        if (s.failed)
            faults.push_back(name + ": " + std::to_string(s.failed) + " games did not end cleanly, e.g. " +
                             s.problems.front());
        // The small subtraction keeps rounding errors from demanding one win too many: 0.07 * 100
        // comes out just above 7 and would be rounded up to 8. At least one win is always
        // required.
        const int few = std::max(1, static_cast<int>(std::ceil(kFewWins * s.games - 1e-9)));
        if (s.wins < few)
            faults.push_back(name + " is won in " + std::to_string(s.wins) + " of " + std::to_string(s.games) +
                             " games; it must be won in at least " + std::to_string(few));
        if (islandOf(n).number > 1 && s.easyWins == s.games)
            faults.push_back(name + " is trivial: every game was won with more than half its moves left");
    }
    const std::vector<Island>& all = islands();
    // Starts at the second island; the first is held only to the checks of single levels.
    for (size_t k = 1; k < all.size(); ++k) {
        const Island& isl = all[k];
        if (!wholeIsland(stats, isl)) continue;
        const std::string name = "island " + std::to_string(isl.number) + " (" + isl.name + ")";
        std::vector<int> plain;
        for (int n = isl.first; n <= isl.last; ++n)
            if (!isPeak(n)) plain.push_back(n);
        // Peaks are left out so that they don't distort the trend. The meadow has 27 plain levels,
        // so 21-29 are compared with 41-49; the farmyard has 13, so 71-74 with 81-84.
        const size_t third = std::max<size_t>(1, plain.size() / 3);
        const std::vector<int> head(plain.begin(), plain.begin() + third), tail(plain.end() - third, plain.end());
        const double start = meanRate(stats, head), end = meanRate(stats, tail);
        if (start - end < kFall)
            faults.push_back(name + ": the win rate does not fall: " + pct(start) + " over levels " + list(head) +
                             ", " + pct(end) + " over levels " + list(tail) + " (wanted " + pct(kFall) + " less)");
        for (int n = isl.first; n <= isl.last; ++n) {
            if (!isPeak(n)) continue;
            std::vector<int> before;
            // Walks back over at most three plain levels of the same island, skipping peaks: level
            // 85 is measured against 84, 83 and 82. An equal win rate is already a fault.
            for (int m = n - 1; m >= isl.first && before.size() < 3; --m)
                if (!isPeak(m)) before.push_back(m);
            if (before.empty()) continue;
            const double around = meanRate(stats, before), here = stats.at(n).winRate();
            if (here >= around)
                faults.push_back("level " + std::to_string(n) + " is no peak: it wins " + pct(here) +
                                 ", the levels before it (" + list(before) + ") " + pct(around));
        }
        // The second island is not compared with the first. From the third on, the opening levels
        // must be won more often than the previous island's last level, for example 51-53 against
        // 50.
        if (k >= 2 && wholeIsland(stats, all[k - 1])) {
            const std::vector<int> opening = {isl.first, isl.first + 1, isl.first + 2};
            const double open = meanRate(stats, opening), last = stats.at(all[k - 1].last).winRate();
            if (open - last < kRise)
                faults.push_back(name + " does not open easier: levels " + list(opening) + " win " + pct(open) +
                                 ", level " + std::to_string(all[k - 1].last) + " before them " + pct(last) +
                                 " (wanted " + pct(kRise) + " more)");
        }
    }
    return faults;
}

namespace {

// Runs one `bot` process and returns what it printed; the game log on stderr is dropped.
bool runBot(const std::string& exe, const std::vector<std::string>& args, std::string& output) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe; its two original descriptors are closed
    // afterwards, as it needs neither.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its own write end before reading, or read would never report the end
    // of the output.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // Waits only after the pipe is drained: a child with more output than the pipe holds would
    // block on writing and never exit.
    waitpid(pid, &status, 0);
    // Any normal exit counts as having run, whatever its exit code; games that are missing from
    // the output are noticed by measureLevels.
    return WIFEXITED(status);
}

}  // namespace

// Plays the levels in parallel through processes rather than in threads of this one, because a
// BotSession uses the engine's shared singletons and only one may exist at a time.
std::map<int, LevelStats> measureLevels(const std::string& botExe, const std::string& resources,
                                        const std::vector<int>& levels, long firstSeed, int games, int jobs) {
    std::map<int, LevelStats> out;
    std::mutex lock;
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (;;) {
            // The atomic counter hands each index to exactly one worker, so quick workers simply
            // take more levels.
            const size_t i = next++;
            if (i >= levels.size()) return;
            const int level = levels[i];
            std::string text;
            const bool ran = runBot(botExe,
                                    {"--resources", resources, "--level", std::to_string(level), "--seed",
                                     std::to_string(firstSeed), "--games", std::to_string(games)},
                                    text);
            std::vector<GameRecord> records;
            size_t start = 0;
            while (start < text.size()) {
                size_t end = text.find('\n', start);
                if (end == std::string::npos) end = text.size();
                GameRecord r;
                // Lines that are no results, or that name another level, are dropped here.
                if (parseGameLine(text.substr(start, end - start), r) && r.level == level) records.push_back(r);
                start = end + 1;
            }
            // games the program never reported count as failed
            for (long seed = firstSeed + static_cast<long>(records.size()); seed < firstSeed + games; ++seed) {
                // Fills up from the number of records read, which takes the bot to report its
                // seeds in order: with first seed 1, ten games and seven records, seeds 8 to 10
                // are added.
                GameRecord missing;
                missing.level = level;
                missing.seed = seed;
                missing.line = "level " + std::to_string(level) + " seed " + std::to_string(seed) +
                               (ran ? ": no result from the bot" : ": the bot program did not run");
                records.push_back(missing);
            }
            LevelStats s = summarise(level, records);
            // Only the shared map needs the lock; the games and their summary are done before it
            // is taken.
            std::lock_guard<std::mutex> hold(lock);
            out[level] = s;
        }
    };
    std::vector<std::thread> pool;
    for (int k = 0; k < std::max(1, jobs); ++k) pool.emplace_back(worker);
    for (std::thread& t : pool) t.join();
    return out;
}

// `games` is only printed in the text; the rows use each level's own count.
std::string curveTable(const std::map<int, LevelStats>& stats, int games, const std::vector<std::string>& faults) {
    std::string s;
    char t[512];
    s += "## Islands\n\n| island | levels | win rate (mean) | hardest | easiest | moves left (mean of wins) |\n"
         "|---|---|---|---|---|---|\n";
    for (const Island& isl : islands()) {
        double sum = 0, left = 0;
        int n = 0;
        const LevelStats *lo = nullptr, *hi = nullptr;
        for (int l = isl.first; l <= isl.last; ++l) {
            auto it = stats.find(l);
            // Unmeasured levels don't enter the means, and an island without any measured level
            // gets no row.
            if (it == stats.end() || !it->second.games) continue;
            const LevelStats& st = it->second;
            sum += st.winRate();
            left += st.movesLeftShare();
            ++n;
            // The strict comparisons keep the earlier level on a tie. The pointers refer into
            // `stats`, which is not changed here.
            if (!lo || st.winRate() < lo->winRate()) lo = &st;
            if (!hi || st.winRate() > hi->winRate()) hi = &st;
        }
        if (!n) continue;
        std::snprintf(t, sizeof t, "| %d, %s | %d-%d | %s | %s (level %d) | %s (level %d) | %s of the moves |\n",
                      isl.number, isl.name, isl.first, isl.last, pct(sum / n).c_str(), pct(lo->winRate()).c_str(),
                      lo->level, pct(hi->winRate()).c_str(), hi->level, pct(left / n).c_str());
        s += t;
    }
    s += "\n## Bounds\n\n";
    if (faults.empty()) s += "Every bound holds.\n";
    for (const std::string& f : faults) s += "- " + f + "\n";
    std::snprintf(t, sizeof t,
                  "\n## Levels\n\n%d games per level. Moves left and stars are means; moves left counts won games "
                  "only, stars count a lost game as none. \"Lost at the line\": games lost on their last move "
                  "although its clears met every target (the round ended before their credits landed).\n\n",
                  games);
    s += t;
    s += "| level | kind | moves | wins | win rate | moves left | stars | frames | lost at the line |\n"
         "|---|---|---|---|---|---|---|---|---|\n";
    for (const auto& [n, st] : stats) {
        const Island& isl = islandOf(n);
        // Level 20 is named a battle and island end here although isPeak excludes the first
        // island; a plain "island end" is left for a last level such as 85.
        const char* kind =
            isBattle(n) ? (n == isl.last ? "battle, island end" : "battle") : (isPeak(n) ? "island end" : "");
        std::snprintf(t, sizeof t, "| %d | %s | %d | %d/%d | %s | %.1f | %.2f | %.0f | %d |\n", n, kind, st.movesGiven,
                      st.wins, st.games, pct(st.winRate()).c_str(), st.movesLeft, st.stars, st.frames,
                      st.lostAtTheLine);
        s += t;
    }
    return s;
}

}  // namespace quillbot

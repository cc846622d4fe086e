// bot: plays rounds of levels headless with the greedy bot and prints how they went
// and how fast: moves a second per core and in all, frames a second, CPU per frame.
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "BotRound.h"

namespace {

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: bot --resources DIR (--level N | --levels A-B) [--seed S] [--games K] [--jobs J] [--verbose]\n"
                 "  --resources DIR  the build's Resources folder\n"
                 "  --level N        the level to play, 1 to 100\n"
                 "  --levels A-B     every level from A to B\n"
                 "  --seed S         the first game's random seed (default 1); game k of a level uses S + k\n"
                 "  --games K        how many games of each level (default 1)\n"
                 "  --jobs J         games played by J processes at once (default 1; 0: one per core)\n"
                 "  --verbose        print every swap, and the game's log on stderr (one job only)\n");
}

// Accepts the text only as a whole: "12x" stops at the x, and an empty text leaves `end` at its
// start. strtol answers an overflow with the nearest limit, which could pass the range test, so
// errno is cleared first and checked after. On failure `out` keeps its value.
bool parseLong(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (!end || end == text || *end || errno != 0 || v < low || v > high) return false;
    out = v;
    return true;
}

// Splits at the first dash: "5-12" gives 5 and 12, while "12-5" and "-5" are refused. `first` may
// already be set when the second half fails.
bool parseRange(const char* text, long& first, long& last) {
    const char* dash = std::strchr(text, '-');
    if (!dash) return false;
    std::string a(text, dash), b(dash + 1);
    return parseLong(a.c_str(), 1, 100, first) && parseLong(b.c_str(), 1, 100, last) && first <= last;
}

// Counts the time this thread spent computing, not the time it waited for a core, so the figures
// stay comparable when several workers share the machine. Only the difference between two readings
// means anything.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One game as the report needs it.
struct Played {
    int level = 0;
    long seed = 0;
    int outcome = quillbot::GameResult::NOT_STARTED;
    long moves = 0, frames = 0;
    double cpu = 0, worst = 0;
    std::string line;              // the game's result line
    std::vector<std::string> log;  // the game's last log lines when it got stuck
};

// Takes the options by value, so the level and seed set here do not leak into the caller's copy.
Played play(quillbot::GameOptions options, int level, long seed) {
    options.level = level;
    options.seed = seed;
    double cpu = threadCpuSeconds();
    quillbot::GameResult r = quillbot::playGame(options);
    Played p;
    p.cpu = threadCpuSeconds() - cpu;  // with the game's set-up and tear-down
    p.level = level;
    p.seed = seed;
    p.outcome = r.outcome;
    p.moves = r.movesUsed;
    p.frames = r.frames;
    p.worst = r.worstFrameSeconds;
    p.line = quillbot::formatResult(r);
    p.log = r.log;
    return p;
}

// Tabs and line ends separate the fields and records on the pipe, so none may remain inside a text
// sent through it.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    return text;
}

// A worker's record of a game on its pipe: "G" with the figures and the line, then "|" log lines.
std::string encode(const Played& p) {
    char head[200];
    std::snprintf(head, sizeof head, "G\t%d\t%ld\t%d\t%ld\t%ld\t%.9f\t%.9f\t", p.level, p.seed, p.outcome, p.moves,
                  p.frames, p.cpu, p.worst);
    std::string out = head + oneLine(p.line) + "\n";
    for (const std::string& line : p.log) out += "|\t" + oneLine(line) + "\n";
    return out;
}

// Reads one worker's whole output. Games decoded before a broken record stay in `out`, so they can
// still be reported although the result is false.
bool decode(const std::string& text, std::vector<Played>& out) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) return false;  // a worker died mid-record
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.rfind("|\t", 0) == 0) {
            // A log line belongs to the game read just before it; with no game yet, the text is
            // malformed.
            if (out.empty()) return false;
            out.back().log.push_back(line.substr(2));
            continue;
        }
        Played p;
        int used = 0;
        // sscanf does not count %n among its seven conversions, so `used` is checked as well. It
        // holds the offset just past the figures, where the result line starts.
        if (std::sscanf(line.c_str(), "G\t%d\t%ld\t%d\t%ld\t%ld\t%lf\t%lf\t%n", &p.level, &p.seed, &p.outcome, &p.moves,
                        &p.frames, &p.cpu, &p.worst, &used) < 7 ||
            used == 0) {
            return false;
        }
        p.line = line.substr(static_cast<size_t>(used));
        out.push_back(std::move(p));
    }
    return true;
}

// Plays the games in J processes, each taking the next game not yet taken (a counter
// the processes share), so that they finish together; false when a worker failed.
bool playInWorkers(const quillbot::GameOptions& options, const std::vector<std::pair<int, long>>& games, int jobs,
                   std::vector<Played>& out) {
    // Mapped as shared memory before the first fork, so all workers advance the same counter; an
    // ordinary variable would become a separate copy in each process.
    void* shared =
        ::mmap(nullptr, sizeof(std::atomic<size_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        std::fprintf(stderr, "bot: no memory to share between the worker processes\n");
        return false;
    }
    auto* next = new (shared) std::atomic<size_t>(0);
    // A fork copies unwritten stdio buffers as well, and a child could then print the parent's
    // pending text a second time.
    std::fflush(stdout);
    std::fflush(stderr);
    struct Worker {
        pid_t pid;
        int fd;
        std::string data;
    };
    std::vector<Worker> workers;
    for (int j = 0; j < jobs; ++j) {
        int fds[2];
        // When a pipe or a fork fails, the workers already running still play the games, but the
        // result will be false.
        if (::pipe(fds) != 0) break;
        pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            break;
        }
        if (pid == 0) {
            ::close(fds[0]);
            // Earlier workers' read ends came along with the fork. Left open here, they would keep
            // those pipes alive even after the parent is gone.
            for (const Worker& w : workers) ::close(w.fd);
            // fetch_add hands each number out once, so no game is played twice. A worker stops at
            // its first number past the end: with 3 games and 2 workers the counter finishes at 5.
            for (size_t i; (i = next->fetch_add(1)) < games.size();) {
                std::string record = encode(play(options, games[i].first, games[i].second));
                // A pipe may take only part of a record, so writing goes on from where it stopped.
                // An interrupted call is repeated; any other failure ends the worker with a status
                // the parent counts as failed.
                for (size_t done = 0; done < record.size();) {
                    ssize_t n = ::write(fds[1], record.data() + done, record.size() - done);
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) ::_exit(3);
                    done += static_cast<size_t>(n);
                }
            }
            ::close(fds[1]);
            ::_exit(0);
        }
        ::close(fds[1]);
        // The parent has just closed its copy of the write end. Otherwise the pipe would never
        // report its end, and later workers would inherit that copy too.
        workers.push_back(Worker{pid, fds[0], {}});
    }
    if (static_cast<int>(workers.size()) != jobs) {
        std::fprintf(stderr, "bot: could not start %d worker processes\n", jobs);
    }
    size_t open = workers.size();
    // All pipes are read while the games run. Waiting for the workers first could hang, since a
    // worker with a full pipe blocks until someone reads it.
    while (open > 0) {
        std::vector<pollfd> fds;
        // Runs parallel to `fds`. The pointers stay good because `workers` no longer grows.
        std::vector<Worker*> who;
        for (Worker& w : workers) {
            if (w.fd >= 0) {
                fds.push_back(pollfd{w.fd, POLLIN, 0});
                who.push_back(&w);
            }
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            // A hang-up can arrive with data still in the pipe, so it leads to a read as well; the
            // pipe is closed once a read returns nothing or fails.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[65536];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                // One read may end in the middle of a record, so the bytes are gathered per worker
                // and decoded after the last one.
                who[i]->data.append(buffer, static_cast<size_t>(n));
            } else {
                ::close(who[i]->fd);
                who[i]->fd = -1;
                --open;
            }
        }
    }
    bool ok = static_cast<int>(workers.size()) == jobs;
    for (Worker& w : workers) {
        int status = 0;
        ::waitpid(w.pid, &status, 0);
        // A worker killed by a signal counts as failed, just like one with a nonzero status. Its
        // output is decoded all the same, to keep the games it finished.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
        if (!decode(w.data, out)) ok = false;
    }
    ::munmap(shared, sizeof(std::atomic<size_t>));
    // Games arrive grouped by worker. The report needs those of one level side by side, in the
    // order of their seeds, as a single process would print them.
    std::sort(out.begin(), out.end(), [](const Played& a, const Played& b) {
        return std::make_pair(a.level, a.seed) < std::make_pair(b.level, b.seed);
    });
    // The count also catches games that no worker delivered.
    return ok && out.size() == games.size();
}

struct Totals {
    long games = 0, won = 0, lost = 0, failed = 0, moves = 0, frames = 0;
    double cpu = 0, worst = 0;
    void add(const Played& p) {
        ++games;
        if (p.outcome == quillbot::GameResult::WON) ++won;
        else if (p.outcome == quillbot::GameResult::LOST) ++lost;
        else ++failed;
        moves += p.moves;
        frames += p.frames;
        cpu += p.cpu;
        worst = std::max(worst, p.worst);
    }
    // "12 moves/s, 34567 frames/s, CPU per frame 28.9 us mean, 412 us worst" (per core)
    std::string speed() const {
        // Dividing by CPU time makes these figures per core: 24 moves and 40000 frames in 2 s of
        // CPU give 12 moves/s, 20000 frames/s and a mean of 50 us. With no time or no frames they
        // are 0 instead of a division by zero.
        char text[200];
        double perCore = cpu > 0 ? moves / cpu : 0;
        double framesPerSecond = cpu > 0 ? frames / cpu : 0;
        double meanFrame = frames > 0 ? cpu / frames * 1e6 : 0;
        std::snprintf(text, sizeof text, "%.0f moves/s, %.0f frames/s, CPU per frame %.1f us mean, %.0f us worst",
                      perCore, framesPerSecond, meanFrame, worst * 1e6);
        return text;
    }
};

}  // namespace

int main(int argc, char** argv) {
    quillbot::GameOptions options;
    options.reuseContent = true;  // one process plays many games on the same resources
    // Levels start at 1, so 0 in `level` or `first` means that the option was not given.
    long level = 0, first = 0, last = 0, seed = 1, games = 1, jobs = 1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        // Handled before the test for a missing value, because it takes none and may stand last.
        if (arg == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (arg != "--resources" && arg != "--level" && arg != "--levels" && arg != "--seed" && arg != "--games" &&
            arg != "--jobs") {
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
        else if (arg == "--levels") ok = parseRange(value, first, last);
        else if (arg == "--seed") ok = parseLong(value, LONG_MIN / 2, LONG_MAX / 2, seed);
        else if (arg == "--jobs") ok = parseLong(value, 0, 1024, jobs);
        else ok = parseLong(value, 1, 100000, games);
        if (!ok) {
            std::fprintf(stderr, "bot: bad value '%s' for %s\n", value, arg.c_str());
            usage(stderr);
            return 2;
        }
    }
    // The two tests are equal when neither --level nor --levels was given, and also when both
    // were.
    if (options.resources.empty() || (level == 0) == (first == 0)) {
        std::fprintf(stderr, "bot: --resources and one of --level or --levels are needed\n");
        usage(stderr);
        return 2;
    }
    if (options.resources.back() != '/') options.resources += '/';
    // From here on a single level is a range of one.
    if (level != 0) first = last = level;
    long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (cores < 1) cores = 1;
    if (jobs == 0) jobs = cores;

    // Level by level with rising seeds: levels 3 to 4, seed 5 and 2 games give (3,5), (3,6),
    // (4,5), (4,6). Both ways of playing report in this order.
    std::vector<std::pair<int, long>> list;
    for (long l = first; l <= last; ++l) {
        for (long k = 0; k < games; ++k) list.emplace_back(static_cast<int>(l), seed + k);
    }
    // More processes than games would have nothing to do; a single game is thus played in this
    // process whatever --jobs says.
    jobs = std::min<long>(jobs, static_cast<long>(list.size()));

    auto started = std::chrono::steady_clock::now();
    std::vector<Played> played;
    bool workersOk = true;
    std::map<int, Totals> perLevel;
    Totals all;
    auto report = [&](const Played& p) {
        std::printf("%s\n", p.line.c_str());
        for (const std::string& line : p.log) std::printf("    | %s\n", line.c_str());
    };
    // Called after at least one game of the level was added, so the divisions by t.games are
    // sound.
    auto levelLine = [&](int l) {
        const Totals& t = perLevel[l];
        std::printf(
            "level %d: %ld of %ld won (%.0f%%), %ld lost, %ld stuck or not started; %.0f frames and %.2f s per "
            "game; %s\n",
            l, t.won, t.games, 100.0 * t.won / t.games, t.lost, t.failed, static_cast<double>(t.frames) / t.games,
            t.cpu / t.games, t.speed().c_str());
        std::fflush(stdout);
    };
    if (jobs <= 1) {
        for (const auto& [l, s] : list) {
            Played p = play(options, l, s);
            report(p);
            perLevel[l].add(p);
            all.add(p);
            // The level's highest seed is played last, so its totals are complete here.
            if (s == seed + games - 1) levelLine(l);
            std::fflush(stdout);
        }
    } else {
        options.verbose = false;  // the workers' traces would interleave
        workersOk = playInWorkers(options, list, static_cast<int>(jobs), played);
        for (size_t i = 0; i < played.size(); ++i) {
            report(played[i]);
            perLevel[played[i].level].add(played[i]);
            all.add(played[i]);
            // The sorted list shows a level's end by the next game having another level. This also
            // works when a failed worker left out the level's last seed.
            if (i + 1 == played.size() || played[i + 1].level != played[i].level) levelLine(played[i].level);
        }
        if (!workersOk)
            std::printf("bot: a worker process failed; %zu of %zu games reported\n", played.size(), list.size());
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // One level in one process is already summed up by its own line. Here the moves are divided by
    // elapsed time, which shows the gain from several jobs, while the per-core figures divide by
    // CPU time.
    if (first != last || jobs > 1) {
        std::printf(
            "all: %ld games of %ld levels, %ld won, %ld lost, %ld stuck or not started; %ld moves in %.2f s on "
            "%ld jobs (%ld cores): %.0f moves/s in all; per core %s\n",
            all.games, last - first + 1, all.won, all.lost, all.failed, all.moves, wall, jobs, cores,
            wall > 0 ? all.moves / wall : 0, all.speed().c_str());
    }
    // a game that reached no result is a fault of the game, and the exit status says so
    return all.failed > 0 || !workersOk ? 1 : 0;
}

// settingskill [KILLS] [FOLDER]
// A child process writes the stored settings in a loop: generation n is a self-checking
// text "state" (n, then its digits repeated, then their sum) and the integer "gen" = n, then
// a flush; after the flush it tells the parent n through a pipe. The parent kills it with
// SIGKILL after a random few milliseconds, then reads the file as the game would at its next
// start and checks: the file reads and parses (nothing kept or moved aside), "state" is whole,
// "gen" is n or n - 1, and n is no older than the last generation acknowledged.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

namespace {

std::string stateText(long n) {
    std::string digits = std::to_string(n), body;
    for (int i = 0; i < 64; ++i) body += digits;
    long sum = 0;
    for (char c : body) sum += c - '0';
    return std::to_string(n) + ":" + body + ":" + std::to_string(sum);
}

// The generation a state text holds, or -1 when it is not whole.
long stateGeneration(const std::string& text) {
    size_t a = text.find(':'), b = text.rfind(':');
    if (a == std::string::npos || b == a) return -1;
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + a) return -1;
    return stateText(n) == text ? n : -1;
}

[[noreturn]] void writer(int ackFd) {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    long n = store->getIntegerForKey("gen", 0);
    while (true) {
        ++n;
        store->setStringForKey("state", stateText(n));
        store->setIntegerForKey("gen", static_cast<int>(n));
        if (!store->flush()) _exit(3);
        char line[32];
        int len = std::snprintf(line, sizeof line, "%ld\n", n);
        if (::write(ackFd, line, static_cast<size_t>(len)) != len) _exit(4);
    }
}

// The last whole number the child acknowledged.
long drain(int fd, std::string& pending, long last) {
    char buf[4096];
    ssize_t got;
    while ((got = ::read(fd, buf, sizeof buf)) > 0) pending.append(buf, static_cast<size_t>(got));
    size_t nl;
    while ((nl = pending.find('\n')) != std::string::npos) {
        last = std::strtol(pending.substr(0, nl).c_str(), nullptr, 10);
        pending.erase(0, nl + 1);
    }
    return last;
}

}  // namespace

int main(int argc, char** argv) {
    const int kills = argc > 1 ? std::atoi(argv[1]) : 500;
    std::string folder = argc > 2 ? argv[2] : "";
    if (folder.empty()) {
        char templ[] = "/tmp/quill_settingskill_XXXXXX";
        folder = mkdtemp(templ) ? templ : "/tmp/quill_settingskill";
    }
    if (folder.back() != '/') folder += '/';
    engine::FileUtils::getInstance()->setWritablePath(folder);
    engine::setLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    std::mt19937 random(12345);
    long acked = 0, writes = 0;
    for (int k = 1; k <= kills; ++k) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return 2;
        pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            writer(pipeFds[1]);
        }
        ::close(pipeFds[1]);
        ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
        std::string pending;
        ::usleep(1000 + random() % 30000);
        long before = acked;
        acked = drain(pipeFds[0], pending, acked);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::fcntl(pipeFds[0], F_SETFL, 0);
        acked = drain(pipeFds[0], pending, acked);
        ::close(pipeFds[0]);
        if (!WIFSIGNALED(status)) {
            std::fprintf(stderr, "kill %d: the writer ended by itself (status %d)\n", k, status);
            return 1;
        }
        writes += acked - before;

        engine::UserDefault* store = engine::UserDefault::getInstance();
        store->reload();
        std::string state = store->getStringForKey("state", "");
        long gen = store->getIntegerForKey("gen", 0);
        engine::StoreStatus found = store->getStatus();
        bool damaged = found.state != engine::StoreState::Ok;
        long n = state.empty() ? 0 : stateGeneration(state);
        const char* fault = damaged                       ? "the file was damaged or unreadable"
                            : n < 0                       ? "the state is not whole"
                            : n < acked                   ? "an acknowledged write is lost"
                            : n > acked + 1               ? "the state is ahead of every write"
                            : !(gen == n || gen == n - 1) ? "the two keys belong to different writes"
                                                          : nullptr;
        if (fault) {
            std::fprintf(stderr, "kill %d: %s (state %ld, gen %ld, acknowledged %ld) %s\n", k, fault, n, gen, acked,
                         found.reason.c_str());
            return 1;
        }
        acked = n;  // the next writer starts from what is stored
    }
    std::printf("settingskill: %d kills survived, %ld acknowledged writes, every state whole (%s)\n", kills, writes,
                folder.c_str());
    return 0;
}

/*
 * Formats log lines and passes them to an observer, a replacement sink, or the terminal and a
 * size-capped file. log() and trace() format first, without the lock, then emit() takes the one
 * mutex and routes the line. All settings live in a single shared LogState, and the public
 * functions touch it only under that mutex. A sink takes the place of both terminal and file,
 * whereas the observer sees each line in addition.
 */
#include "engine/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    LogSink sink;
    LogSink terminal;
    LogObserver observer;
    bool verbose = true;
    std::FILE* file = nullptr;
    std::string path;
    size_t cap = kDefaultLogFileCap;
    size_t written = 0;
};

LogState& state() {
    // Built on first use, so code that logs during static initialisation elsewhere finds it ready.
    static LogState s;
    return s;
}

std::string format(const char* fmt, va_list args) {
    va_list copy;
    // The first vsnprintf uses up args, so a second pass for a long line needs its own copy.
    va_copy(copy, args);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, fmt, args);
    std::string line;
    if (n < 0) {
        // If formatting fails, the raw format string is logged rather than nothing.
        line = fmt;
    } else if (static_cast<size_t>(n) < sizeof small) {
        // n leaves out the terminating zero: 511 characters still fit the small buffer, 512 need
        // the second pass with 513 bytes.
        line.assign(small, static_cast<size_t>(n));
    } else {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, copy);
        line.assign(big.data(), static_cast<size_t>(n));
    }
    va_end(copy);
    return line;
}

// A regular file, emptied; never blocks on a FIFO or a device put in its place.
std::FILE* openFresh(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    // The check is made on the open descriptor, not the path, so it holds for the very file that
    // will be written.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "w");
    if (!file) ::close(fd);
    return file;
}

// The lock is held.
void writeToFile(LogState& s, const std::string& line) {
    if (!s.file) return;
    // One line never breaks the cap on its own.
    size_t keep = line.size() < s.cap ? line.size() : s.cap - 1;
    size_t size = keep + 1;
    // An empty file is never rotated. The rename replaces an earlier ".1", so no more than two
    // files of cap size exist.
    if (s.written > 0 && s.written + size > s.cap) {
        // Rotate once: the newest lines matter most when something went wrong late.
        std::fclose(s.file);
        std::rename(s.path.c_str(), (s.path + ".1").c_str());
        s.file = openFresh(s.path);
        s.written = 0;
        if (!s.file) return;
    }
    std::fwrite(line.data(), 1, keep, s.file);
    std::fputc('\n', s.file);
    // Flushed line by line: the lines before a crash are the ones wanted.
    std::fflush(s.file);
    s.written += size;
}

// Observer, sink and terminal run with the mutex held, so they must not call log(), trace() or the
// setters here: std::mutex cannot be locked twice by one thread.
void emit(LogLevel level, const std::string& line) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.observer) s.observer(level, line);
    if (s.sink) {
        s.sink(line);
        return;
    }
    // The verbose flag silences traces on the terminal only; the file still receives them.
    if (level == LogLevel::NOTICE || s.verbose) {
        if (s.terminal) s.terminal(line);
        else std::fprintf(stderr, "%s\n", line.c_str());
    }
    writeToFile(s, line);
}

}  // namespace

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    emit(LogLevel::NOTICE, format(fmt, args));
    va_end(args);
}

void trace(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    emit(LogLevel::TRACE, format(fmt, args));
    va_end(args);
}

// An empty sink brings back the terminal and the file.
void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().sink = std::move(sink);
}

void setLogTerminal(LogSink terminal) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().terminal = std::move(terminal);
}

void setLogVerbose(bool verbose) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().verbose = verbose;
}

bool isLogVerbose() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().verbose;
}

// Called with the state's lock held.
static void closeFileLocked(LogState& s) {
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.path.clear();
    s.written = 0;
}

// The current file is closed before the arguments are checked, so a failed call leaves no log file
// open. The path is stored only once the new file is open.
bool openLogFile(const std::string& path, size_t capBytes) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    closeFileLocked(s);
    if (path.empty() || capBytes < 2) return false;
    // A fresh file per start; the previous start's lines are of no use beside this one's.
    std::remove((path + ".1").c_str());
    s.file = openFresh(path);
    if (!s.file) return false;
    s.path = path;
    s.cap = capBytes;
    return true;
}

void closeLogFile() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    closeFileLocked(s);
}

std::string logFilePath() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().path;
}

void setLogObserver(LogObserver observer) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().observer = std::move(observer);
}

}  // namespace engine

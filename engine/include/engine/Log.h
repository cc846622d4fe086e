#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace engine {

// Two kinds of line. NOTICE is what a terminal shows: start-up lines, warnings and errors.
// TRACE is the running commentary of a game (a line per texture loaded, per move, per
// cascade step): kept in the log file, shown on the terminal only when it is verbose.
enum class LogLevel { TRACE, NOTICE };

// printf-style NOTICE line; thread-safe.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// printf-style TRACE line; thread-safe.
void trace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(const std::string&)>;
// Replaces the terminal and the log file (nullptr restores them): the sink gets every line,
// TRACE ones included. Lines arrive without a trailing newline.
void setLogSink(LogSink sink);

// Where terminal lines go: stderr unless replaced (nullptr restores stderr).
void setLogTerminal(LogSink terminal);
// Whether TRACE lines also reach the terminal. On by default; a program that keeps a
// log file turns it off unless asked to be verbose.
void setLogVerbose(bool verbose);
bool isLogVerbose();

// Every line (of both kinds) also goes to `path`, which is replaced: the file starts empty
// and an older "<path>.1" is removed. Once the file would grow past `capBytes`, it becomes
// "<path>.1" (replacing the one before) and a new file starts, so the two stay under
// 2 x capBytes together. False (and no file) when `path` cannot be written.
constexpr size_t kDefaultLogFileCap = 2 * 1024 * 1024;
bool openLogFile(const std::string& path, size_t capBytes = kDefaultLogFileCap);
void closeLogFile();
// The open log file's path, or "" when none is open.
std::string logFilePath();

using LogObserver = std::function<void(LogLevel, const std::string&)>;
// Also sees every line with its kind, whatever the sink (nullptr removes it). It is called
// with the log's lock held: it must not log.
void setLogObserver(LogObserver observer);

}  // namespace engine

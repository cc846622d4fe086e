#pragma once
#include <functional>
#include <string>

namespace engine {

// printf-style log line; thread-safe. The default sink writes the line to stderr.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(const std::string&)>;
// Replaces the sink (nullptr restores stderr). Lines arrive without a trailing newline.
void setLogSink(LogSink sink);

}  // namespace engine

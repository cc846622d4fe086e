// Starting the desktop host from the tests of any folder.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/testing/Harness.h"
#include "engine/testing/Program.h"

namespace hostrun {

inline std::string hostProgram() { return engine::testkit::Harness::binaryDir() + "desktop/quillonde"; }

// What a run of the host said: `output` is its terminal followed by its log file, so a line is
// found wherever the host sent it; `terminal` and `logFile` are each alone.
struct HostRun : engine::testkit::ProgramRun {
    std::string terminal;
    std::string logFile;
};

inline std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The log file of a run whose settings folder was `writable` (its older half first).
inline std::string logFileIn(std::string writable) {
    if (writable.empty()) return "";
    if (writable.back() != '/') writable += '/';
    return readWhole(writable + "quillonde.log.1") + readWhole(writable + "quillonde.log");
}

// The host with `args`, its terminal into `outputFile`; `env` entries "NAME=value" are set, "NAME=" removed.
inline HostRun runHost(const std::vector<std::string>& args, const std::string& outputFile,
                       const std::vector<std::string>& env = {}) {
    HostRun r;
    static_cast<engine::testkit::ProgramRun&>(r) = engine::testkit::runProgram(hostProgram(), args, outputFile, env);
    r.terminal = r.output;
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--writable") r.logFile = logFileIn(args[i + 1]);
    r.output = r.terminal + r.logFile;
    return r;
}

// The host headless in a fresh writable folder (named after `prefix`, removed afterwards), without
// leak checks; `args` split at spaces.
inline HostRun runInFreshFolder(const std::string& args, const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    std::vector<char> folder(pattern.begin(), pattern.end());
    folder.push_back('\0');
    std::string writable = ::mkdtemp(folder.data()) ? folder.data() : "/tmp";
    std::vector<std::string> argv{"--writable", writable};
    for (std::string& word : engine::testkit::words(args)) argv.push_back(std::move(word));
    HostRun r = runHost(argv, writable + "/host.log",
                        {"ASAN_OPTIONS=detect_leaks=0", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    std::error_code ignored;
    if (writable != "/tmp") std::filesystem::remove_all(writable, ignored);
    return r;
}

}  // namespace hostrun

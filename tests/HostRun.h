// Starting the desktop host from the tests of any folder.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/testing/Harness.h"
#include "engine/testing/Program.h"

namespace hostrun {

inline std::string hostProgram() { return engine::testkit::Harness::binaryDir() + "desktop/quillonde"; }

// The host with `args`, its output into `outputFile`; `env` entries "NAME=value" are set, "NAME=" removed.
inline engine::testkit::ProgramRun runHost(const std::vector<std::string>& args, const std::string& outputFile,
                                           const std::vector<std::string>& env = {}) {
    return engine::testkit::runProgram(hostProgram(), args, outputFile, env);
}

// The host headless in a fresh writable folder (named after `prefix`, removed afterwards), without
// leak checks; `args` split at spaces.
inline engine::testkit::ProgramRun runInFreshFolder(const std::string& args, const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    std::vector<char> folder(pattern.begin(), pattern.end());
    folder.push_back('\0');
    std::string writable = ::mkdtemp(folder.data()) ? folder.data() : "/tmp";
    std::vector<std::string> argv{"--writable", writable};
    for (std::string& word : engine::testkit::words(args)) argv.push_back(std::move(word));
    engine::testkit::ProgramRun r =
        runHost(argv, writable + "/host.log",
                {"ASAN_OPTIONS=detect_leaks=0", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    std::error_code ignored;
    if (writable != "/tmp") std::filesystem::remove_all(writable, ignored);
    return r;
}

}  // namespace hostrun

#pragma once
#include <string>
#include <vector>

namespace engine {
namespace testkit {

struct ProgramRun {
    int status = -1;     // the exit code, or -1 when it did not exit normally
    std::string output;  // its standard output and error, as written
};

// Runs `program` with `args` to its end, its standard output and error both into
// `outputFile` (read back into the result), or through a pipe when `outputFile` is empty.
// `env` entries "NAME=value" are set for it alone, "NAME=" removed. No shell comes
// between: arguments are passed as they are.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outputFile,
                      const std::vector<std::string>& env = {});

// The words of `text`, split at white space (for arguments written as one line).
std::vector<std::string> words(const std::string& text);

}  // namespace testkit
}  // namespace engine

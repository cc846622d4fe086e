#pragma once

#include <stdexcept>
#include <string>

namespace levelbuild {

// A fault in a source file; line 0 means the file as a whole.
struct BuildError : std::runtime_error {
    BuildError(std::string f, int l, const std::string& message)
        : std::runtime_error(message), file(std::move(f)), line(l) {}
    std::string file;
    int line;

    std::string describe() const {
        std::string s = file;
        if (line > 0) s += ":" + std::to_string(line);
        return s + ": error: " + what();
    }
};

}  // namespace levelbuild

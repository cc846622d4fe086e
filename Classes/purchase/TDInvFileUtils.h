#pragma once

#include <string>

namespace purchase {

// Whole files in the engine's writable folder.
class TDInvFileUtils {
public:
    // "" (and a log line) when the file cannot be read.
    // Unused: kept because the game's interface names it.
    static std::string getFileByName(const std::string& name);
    // Unused: kept because the game's interface names it.
    static void saveFile(const std::string& text, const std::string& name);
};

}  // namespace purchase

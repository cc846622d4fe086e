#pragma once

#include <string>

// Whole-file read and write in the writable folder.
class TDInvFileUtils {
public:
    // The file's text up to its first zero byte; "" when it cannot be read.
    // Unused: kept because the game's interface names it.
    static std::string getFileByName(std::string name);
    // Replaces the file by `text`.
    // Unused: kept because the game's interface names it.
    static void saveFile(const char* text, std::string name);
};

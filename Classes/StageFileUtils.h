#pragma once

#include <string>

// The integer and text settings every screen keeps under its own keys.
class StageFileUtils {
public:
    // Kept in memory at once, on disk when the frame ends (with the frame's other changes).
    static void saveIntegerDataToSD(const char* key, int value);
    static int getIntegerDataFromSD(const char* key, int defaultValue);
    // Unused: kept because the game's interface names it.
    static void saveStringDataToSD(const char* key, const char* value);
    // Unused: kept because the game's interface names it.
    static std::string getStringDataFromSD(const char* key, const char* defaultValue);
};

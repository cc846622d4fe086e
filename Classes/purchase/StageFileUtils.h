#pragma once

#include <string>

namespace purchase {

// The economy's integers in the engine's stored settings, not in the clear: the key
// is "a" and the hexadecimal bytes of the name, the value the standard base 64 of
// its decimal text. A write reaches the disk when the frame ends, with the others of the frame.
class StageFileUtils {
public:
    // "" (and a log line) for a name longer than 100 bytes; that empty key is then used.
    // The spelling is kept: the game's interface names it so.
    static std::string ecryptKey(const char* name);
    static void saveIntegerDataToSD(const char* name, int value);
    static int getIntegerDataFromSD(const char* name, int fallback);

    // Plain text under a plain key.
    // Unused: kept because the game's interface names it.
    static void saveStringDataToSD(const char* key, const std::string& text);
    // Unused: kept because the game's interface names it.
    static std::string getStringDataFromSD(const char* key, const std::string& fallback);

    // The stored text of an integer (decimal, then base 64), and back (like atoi).
    static std::string encodeInteger(int value);
    static int decodeInteger(const std::string& stored);
};

}  // namespace purchase

#pragma once

#include <string>

namespace purchase {

// Standard base 64 (RFC 4648 alphabet, "=" padding) for the encoded value store.
// Not the shipped data files' codec: that one is ::BaseData with its own alphabet.
class BaseData {
public:
    static std::string saveData(const char* bytes, unsigned int length);
    // Stops at the end, at the first "=" and at the first byte outside the alphabet;
    // a final group of n characters gives n - 1 bytes.
    static std::string parseData(const std::string& text);
};

}  // namespace purchase

#pragma once

#include <string>

// Base 64 over a given alphabet (RFC 4648 grouping, "=" padding): the one codec behind both
// ::BaseData (the shipped data files' own alphabet) and purchase::BaseData (the standard one).
namespace base64 {

constexpr bool isBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// True when `chars` holds each base-64 character exactly once.
constexpr bool isPermutation(const char (&chars)[65]) {
    for (int i = 0; i < 64; ++i) {
        if (!isBase64Char(chars[i])) return false;
        for (int j = i + 1; j < 64; ++j)
            if (chars[i] == chars[j]) return false;
    }
    return chars[64] == '\0';
}

// The 64 characters in their order and the way back, built at compile time.
class Alphabet {
public:
    constexpr explicit Alphabet(const char (&chars)[65]) : _chars(), _values() {
        for (int i = 0; i < 256; ++i) _values[i] = -1;
        for (int i = 0; i < 64; ++i) {
            _chars[i] = chars[i];
            _values[static_cast<unsigned char>(chars[i])] = static_cast<signed char>(i);
        }
    }
    constexpr char at(unsigned value) const { return _chars[value & 63]; }
    // -1 for a byte outside the alphabet ("=" among them).
    constexpr int valueOf(unsigned char c) const { return _values[c]; }

private:
    char _chars[64];
    signed char _values[256];
};

// Defined in BaseData.cpp, which the content tools compile on its own.
std::string encode(const Alphabet& alphabet, const char* data, unsigned int length);
// Stops silently at the end, at the first "=" and at the first byte outside the alphabet;
// a final group of n characters gives n - 1 bytes.
std::string decode(const Alphabet& alphabet, const std::string& text);

}  // namespace base64

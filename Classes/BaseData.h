#pragma once

#include <string>

// Codec of the shipped data files: base 64 with the program's own alphabet.
// Pure C++, no engine dependency, so the content tools can compile it too.
class BaseData {
public:
    BaseData() {}
    ~BaseData() {}

    // Encodes `length` bytes from `data` (RFC 4648 grouping and "=" padding).
    static std::string saveData(const char* data, unsigned int length);

    // Decodes `text`. The walk stops silently at the end, at the first "=" and at
    // the first byte outside the alphabet; whatever was decoded up to there is the result.
    static std::string parseData(const std::string& text);
};

#include "purchase/StageFileUtils.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "purchase/BaseData.h"

namespace purchase {

std::string StageFileUtils::ecryptKey(const char* name) {
    if (name == nullptr) name = "";
    const size_t length = std::strlen(name);
    if (length > 100) {
        engine::log("Purchase System >> sd key too long (>100)");
        return std::string();
    }
    std::string key = "a";
    key.reserve(1 + length * 8);
    for (size_t i = 0; i < length; ++i) {
        // A byte above 0x7f prints as its sign-extended value: keys stored so far depend on it.
        // Lower-case hexadecimal without leading zeros, as "%x" writes it (the play screen asks
        // for its counts every frame: no formatting call per character).
        unsigned v = static_cast<unsigned>(static_cast<int>(static_cast<signed char>(name[i])));
        char digits[8];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[v & 0xfu];
            v >>= 4;
        } while (v != 0);
        while (n > 0) key += digits[--n];
    }
    return key;
}

std::string StageFileUtils::encodeInteger(int value) {
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", value);
    return BaseData::saveData(text, static_cast<unsigned>(n));
}

int StageFileUtils::decodeInteger(const std::string& stored) {
    const std::string text = BaseData::parseData(stored);
    // atoi's reading, but a number out of range is clamped instead of undefined.
    errno = 0;
    const long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

void StageFileUtils::saveIntegerDataToSD(const char* name, int value) {
    // In memory here; the engine's store writes it with the frame's other changes when the frame ends.
    engine::UserDefault::getInstance()->setStringForKey(ecryptKey(name).c_str(), encodeInteger(value));
}

int StageFileUtils::getIntegerDataFromSD(const char* name, int fallback) {
    const std::string stored =
        engine::UserDefault::getInstance()->getStringForKey(ecryptKey(name).c_str(), encodeInteger(fallback));
    return decodeInteger(stored);
}

void StageFileUtils::saveStringDataToSD(const char* key, const std::string& text) {
    engine::UserDefault::getInstance()->setStringForKey(key ? key : "", text);
}

std::string StageFileUtils::getStringDataFromSD(const char* key, const std::string& fallback) {
    return engine::UserDefault::getInstance()->getStringForKey(key ? key : "", fallback);
}

}  // namespace purchase

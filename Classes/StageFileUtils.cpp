#include "StageFileUtils.h"

#include "engine/UserDefault.h"
#include "purchase/StageFileUtils.h"

// A save changes the store in memory; the store writes the whole file (temporary file,
// fsync, rename) with the other changes of the frame, when the frame ends. A kill loses
// at most that frame's saves, and never leaves a half-written file.

// Plain integers under plain keys: not the economy's encoded ones, and stored files rely on both.
void StageFileUtils::saveIntegerDataToSD(const char* key, int value) {
    if (!key) return;
    engine::UserDefault::getInstance()->setIntegerForKey(key, value);
}

int StageFileUtils::getIntegerDataFromSD(const char* key, int defaultValue) {
    if (!key) return defaultValue;
    return engine::UserDefault::getInstance()->getIntegerForKey(key, defaultValue);
}

// Texts are kept the economy's way; only a missing key is refused here.
void StageFileUtils::saveStringDataToSD(const char* key, const char* value) {
    if (!key) return;
    purchase::StageFileUtils::saveStringDataToSD(key, value ? value : "");
}

std::string StageFileUtils::getStringDataFromSD(const char* key, const char* defaultValue) {
    std::string fallback = defaultValue ? defaultValue : "";
    if (!key) return fallback;
    return purchase::StageFileUtils::getStringDataFromSD(key, fallback);
}

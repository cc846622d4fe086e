/*
 * Reads and writes whole files by joining a name to the engine's writable path. Failures to open
 * are logged and not thrown.
 */
#include "purchase/TDInvFileUtils.h"

#include <sys/stat.h>

#include <cstdio>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace purchase {

std::string TDInvFileUtils::getFileByName(const std::string& name) {
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + name;
    engine::trace("path = %s", path.c_str());
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        engine::log("open file error.");
        return std::string();
    }
    // Only a plain file has a length to read by: a folder "opens" too, and its length is huge.
    struct stat info;
    // Stays -1 unless every check passes; ftell also returns -1 on failure, so the single test
    // below catches both cases.
    long length = -1;
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        engine::log("open file error.");
        std::fclose(file);
        return std::string();
    }
    engine::trace("count the file content len = %ld", length);
    std::string text(static_cast<size_t>(length), '\0');
    // An empty file skips the read and returns the same empty string as a failure, but without the
    // error line.
    const size_t got = length > 0 ? std::fread(&text[0], 1, text.size(), file) : 0;
    // fread may deliver less than the measured length; cutting the string to what arrived drops
    // the zero padding.
    text.resize(got);
    engine::trace("has read Length = %zu", got);
    engine::trace("has read content = %s", text.c_str());
    std::fclose(file);
    return text;
}

void TDInvFileUtils::saveFile(const std::string& text, const std::string& name) {
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + name;
    engine::trace("wanna save file path = %s", path.c_str());
    // Opening with "wb" empties an existing file at once, so the old content is replaced, not
    // appended to.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        engine::log("save file error.");
        return;
    }
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

}  // namespace purchase

#include "TDInvFileUtils.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/FileUtils.h"
#include "engine/Log.h"

std::string TDInvFileUtils::getFileByName(std::string name)
{
    std::string path = engine::FileUtils::getInstance()->getWritablePath() + name;
    engine::log("path = %s", path.c_str());
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        engine::log("open file error.");
        return std::string();
    }
    // Only a plain file has a length to read by (a folder "opens" too).
    struct stat info;
    long length = -1;
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        engine::log("open file error.");
        std::fclose(file);
        return std::string();
    }
    engine::log("count the file content len = %ld", length);
    char* buffer = new (std::nothrow) char[static_cast<size_t>(length) + 1];
    if (!buffer) {
        std::fclose(file);
        return std::string();
    }
    size_t got = std::fread(buffer, 1, static_cast<size_t>(length), file);
    buffer[got] = '\0';
    engine::log("has read Length = %zu", got);
    engine::log("has read content = %s", buffer);
    std::fclose(file);
    std::string text(buffer);
    delete[] buffer;
    return text;
}

void TDInvFileUtils::saveFile(const char* text, std::string name)
{
    std::string path = engine::FileUtils::getInstance()->getWritablePath() + name;
    engine::log("wanna save file path = %s", path.c_str());
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        engine::log("save file error.");
        return;
    }
    if (text)
        std::fputs(text, file);
    std::fclose(file);
}

#pragma once
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Value.h"

namespace engine {

// Resource lookup and whole-file access. Safe to call from worker threads.
class FileUtils {
public:
    static FileUtils* getInstance();

    // Root that relative search paths hang from; ends with '/' (default: the working directory).
    void setDefaultResourceRootPath(const std::string& path);
    std::string getDefaultResourceRootPath() const;
    // Folders searched in order (relative ones under the root). Empty means just the root.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> getSearchPaths() const;
    // Sub-folders tried in order inside each search path before the search path itself.
    void setSearchResolutionsOrder(const std::vector<std::string>& order);
    std::vector<std::string> getSearchResolutionsOrder() const;

    // Absolute paths pass through unchanged; "" when a relative name is found nowhere.
    std::string fullPathForFilename(const std::string& filename) const;
    // A path next to `relativeTo` (e.g. a texture named inside a plist).
    std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeTo) const;
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& path) const;
    bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }

    // Resource reads are capped: a larger file (or anything but a regular file) reads as empty, logged.
    static constexpr long kMaxReadBytes = 64L << 20;
    std::string getStringFromFile(const std::string& filename) const;
    std::vector<unsigned char> getDataFromFile(const std::string& filename) const;
    long getFileSize(const std::string& filename) const;  // -1 when missing

    // Ends with '/'.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;
    bool writeDataToFile(const std::vector<unsigned char>& data, const std::string& fullPath) const;
    bool removeFile(const std::string& fullPath) const;
    bool renameFile(const std::string& dir, const std::string& oldName, const std::string& newName) const;
    bool renameFile(const std::string& oldPath, const std::string& newPath) const;
    bool createDirectory(const std::string& path) const;

    // XML property lists. A bad file logs an error naming it and yields an empty result.
    ValueMap getValueMapFromFile(const std::string& filename) const;
    ValueVector getValueVectorFromFile(const std::string& filename) const;
    ValueMap getValueMapFromData(const char* data, size_t size, const std::string& nameForLog) const;

    // Forget cached lookups (after files appear or vanish).
    void purgeCachedEntries();
    // Back to the start-up state: working directory root, no search paths or resolution folders.
    void reset();

private:
    FileUtils();
    std::string resolveLocked(const std::string& filename) const;

    mutable std::mutex _mutex;
    std::string _root;
    std::vector<std::string> _searchPaths;
    std::vector<std::string> _resolutions;
    mutable std::string _writablePath;
    mutable std::string _writableMade;  // the folder already created
    mutable std::unordered_map<std::string, std::string> _cache;
};

}  // namespace engine

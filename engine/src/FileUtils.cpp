/*
 * Finds resource files by name and reads, writes and parses them. Relative names are tried against
 * the search paths and resolution folders under the root, and hits are remembered in _cache; calls
 * that change the root, the search paths or the resolutions clear that cache. Reading goes through
 * fullPathForFilename, while writing, renaming and removing take paths as given. One mutex guards
 * the settings and the cache, and it is not recursive, so a method that holds it must not call
 * another that locks it.
 */
#include "engine/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Plist.h"
#include "engine/Log.h"

namespace engine {
namespace {

// An empty string stays empty and does not become "/", so an empty search path means the root
// itself and not the top of the file system.
std::string withSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string workingDirectory() {
    char buf[4096];
    if (::getcwd(buf, sizeof buf)) return withSlash(buf);
    return "./";
}

std::string defaultWritablePath() {
    std::string base;
    // A variable that is set but empty counts as unset, otherwise the base would turn into a
    // relative path.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = withSlash(xdg);
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = withSlash(home) + ".local/share/";
    } else {
        base = "/tmp/";
    }
    return base + "quillonde/";
}

// Creates each prefix in turn: "/a/b/" makes "/a/" and then "/a/b/". The length test skips the
// lone leading slash, and EEXIST is accepted so that a path that is partly there gets completed.
bool makeDirectories(const std::string& path) {
    std::string partial;
    for (size_t i = 0; i < path.size(); ++i) {
        partial += path[i];
        if ((path[i] == '/' || i + 1 == path.size()) && partial.size() > 1) {
            if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils* instance = new FileUtils();  // lives for the process
    return instance;
}

FileUtils::FileUtils() : _root(workingDirectory()) {}

// Clearing _writablePath makes the next getWritablePath work out the default from the environment
// again.
void FileUtils::reset() {
    std::lock_guard<std::mutex> lock(_mutex);
    _root = workingDirectory();
    _searchPaths.clear();
    _resolutions.clear();
    _writablePath.clear();
    _writableMade.clear();
    _cache.clear();
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    // Found paths are handed back to this class, which passes absolute ones through:
    // a relative root would be applied twice.
    std::string root = path;
    // With the working directory /opt/app, "assets" becomes "/opt/app/assets/". An empty path is
    // left empty.
    if (!root.empty() && !isAbsolutePath(root)) {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) root = withSlash(cwd) + root;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    _root = withSlash(root);
    _cache.clear();
}

std::string FileUtils::getDefaultResourceRootPath() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _root;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(_mutex);
    _searchPaths.clear();
    for (const std::string& p : paths) _searchPaths.push_back(withSlash(p));
    _cache.clear();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (front) {
        _searchPaths.insert(_searchPaths.begin(), withSlash(path));
    } else {
        _searchPaths.push_back(withSlash(path));
    }
    _cache.clear();
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _searchPaths;
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& order) {
    std::lock_guard<std::mutex> lock(_mutex);
    _resolutions.clear();
    for (const std::string& r : order) _resolutions.push_back(withSlash(r));
    _cache.clear();
}

std::vector<std::string> FileUtils::getSearchResolutionsOrder() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _resolutions;
}

// Needed when files change on disk after they were found: a remembered hit is returned without
// another look, even if the file is gone or a copy in an earlier search path has appeared.
void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(_mutex);
    _cache.clear();
}

// The caller must hold _mutex. With root "/r/", search path "hd/" and resolution "2x/", the name
// "a.png" is tried as "/r/hd/2x/a.png" and then "/r/hd/a.png"; the first regular file wins. Once
// search paths are set, the root itself is searched only if an empty path is among them.
std::string FileUtils::resolveLocked(const std::string& filename) const {
    std::vector<std::string> bases;
    if (_searchPaths.empty()) {
        bases.push_back(_root);
    } else {
        for (const std::string& sp : _searchPaths) bases.push_back(isAbsolutePath(sp) ? sp : _root + sp);
    }
    for (const std::string& base : bases) {
        for (const std::string& res : _resolutions) {
            std::string candidate = base + res + filename;
            if (isRegularFile(candidate)) return candidate;
        }
        std::string candidate = base + filename;
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

// Returns an empty string when nothing is found, except that an absolute path to a missing file
// comes back unchanged. Callers that need the file to exist have to check for it.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return "";
    if (isAbsolutePath(filename)) {
        // a device, a pipe or a folder is no resource
        struct stat st;
        if (::stat(filename.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return "";
        return filename;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _cache.find(filename);
    if (it != _cache.end()) return it->second;
    std::string found = resolveLocked(filename);
    if (!found.empty()) _cache[filename] = found;  // misses are not cached: files may appear later
    return found;
}

// Only joins strings and does not look at the disk: "c.png" relative to "a/b.plist" gives
// "a/c.png".
std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeTo) const {
    if (isAbsolutePath(filename)) return filename;
    size_t slash = relativeTo.find_last_of('/');
    if (slash == std::string::npos) return filename;
    return relativeTo.substr(0, slash + 1) + filename;
}

bool FileUtils::isFileExist(const std::string& filename) const {
    // Asked of the disk directly, because fullPathForFilename would return a missing absolute path
    // as if it were found.
    if (isAbsolutePath(filename)) return isRegularFile(filename);
    return !fullPathForFilename(filename).empty();
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    struct stat st;
    // Relative folders are looked up under the root only; search paths and resolutions play no
    // part. The getter takes the lock itself.
    std::string full = isAbsolutePath(path) ? path : getDefaultResourceRootPath() + path;
    return ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The result is empty for a missing, refused or oversized file as well as for one that holds no
// bytes, so callers cannot tell these apart by the data alone.
std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& filename) const {
    std::vector<unsigned char> data;
    std::string path = fullPathForFilename(filename);
    if (path.empty()) return data;
    // Not blocking on a pipe, and checked on the open file itself: only a regular file is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return data;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        log("FileUtils: '%s' is not a regular file; not read", path.c_str());
        return data;
    }
    // Checked before the reserve below, so that an oversized file does not cause a huge
    // allocation.
    if (st.st_size > kMaxReadBytes) {
        ::close(fd);
        log("FileUtils: '%s' is larger than %ld bytes; not read", path.c_str(), kMaxReadBytes);
        return data;
    }
    data.reserve(static_cast<size_t>(st.st_size));
    unsigned char buf[65536];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal interrupted the read before any data arrived; it is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (data.size() + static_cast<size_t>(n) > static_cast<size_t>(kMaxReadBytes)) {
            // it grew while being read
            log("FileUtils: '%s' is larger than %ld bytes; not read", path.c_str(), kMaxReadBytes);
            data.clear();
            break;
        }
        data.insert(data.end(), buf, buf + n);
    }
    ::close(fd);
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    std::vector<unsigned char> data = getDataFromFile(filename);
    return std::string(data.begin(), data.end());
}

long FileUtils::getFileSize(const std::string& filename) const {
    std::string path = fullPathForFilename(filename);
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

// Creates the folder on first use. _writableMade records the path that was made, so later calls
// skip the work, a new path is made in its turn and a failed attempt is repeated next time. The
// path is returned even if the folder could not be created.
std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_writablePath.empty()) _writablePath = defaultWritablePath();
    if (_writableMade != _writablePath && makeDirectories(_writablePath)) _writableMade = _writablePath;
    return _writablePath;
}

// The folder is not created until getWritablePath is called. An empty path brings back the
// default.
void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    _writablePath = withSlash(path);
    _writableMade.clear();
}

bool FileUtils::writeDataToFile(const std::vector<unsigned char>& data, const std::string& fullPath) const {
    FILE* f = std::fopen(fullPath.c_str(), "wb");
    if (!f) return false;
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // Closing writes out buffered bytes and can fail, on a full disk for example, so its result
    // counts too. It stands first in the expression because the file must be closed even after a
    // failed write.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
    return writeDataToFile(std::vector<unsigned char>(data.begin(), data.end()), fullPath);
}

bool FileUtils::removeFile(const std::string& fullPath) const { return ::unlink(fullPath.c_str()) == 0; }

bool FileUtils::renameFile(const std::string& dir, const std::string& oldName, const std::string& newName) const {
    std::string d = withSlash(dir);
    return renameFile(d + oldName, d + newName);
}

// An existing file at newPath is replaced, and the move fails across file systems.
bool FileUtils::renameFile(const std::string& oldPath, const std::string& newPath) const {
    return std::rename(oldPath.c_str(), newPath.c_str()) == 0;
}

bool FileUtils::createDirectory(const std::string& path) const { return makeDirectories(withSlash(path)); }

// Failures are logged and give an empty map, the same result as an empty dict. nameForLog is used
// only in the messages.
ValueMap FileUtils::getValueMapFromData(const char* data, size_t size, const std::string& nameForLog) const {
    Value root;
    std::string error;
    if (!plist::parse(data, size, root, error)) {
        log("FileUtils: cannot read property list '%s': %s", nameForLog.c_str(), error.c_str());
        return ValueMap();
    }
    if (root.getType() != Value::Type::MAP) {
        log("FileUtils: property list '%s' does not hold a dict", nameForLog.c_str());
        return ValueMap();
    }
    return root.asValueMap();
}

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    std::string path = fullPathForFilename(filename);
    // Without this check a missing absolute path would reach the parser as empty text and be
    // reported under the wrong cause.
    if (path.empty() || !isRegularFile(path)) {
        log("FileUtils: cannot read property list '%s': file not found", filename.c_str());
        return ValueMap();
    }
    std::string text = getStringFromFile(path);
    return getValueMapFromData(text.data(), text.size(), filename);
}

// Works like getValueMapFromFile, but the root element must be an array; a dict is logged and
// gives an empty vector.
ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
    std::string path = fullPathForFilename(filename);
    if (path.empty() || !isRegularFile(path)) {
        log("FileUtils: cannot read property list '%s': file not found", filename.c_str());
        return ValueVector();
    }
    std::string text = getStringFromFile(path);
    Value root;
    std::string error;
    if (!plist::parse(text.data(), text.size(), root, error)) {
        log("FileUtils: cannot read property list '%s': %s", filename.c_str(), error.c_str());
        return ValueVector();
    }
    if (root.getType() != Value::Type::VECTOR) {
        log("FileUtils: property list '%s' does not hold an array", filename.c_str());
        return ValueVector();
    }
    return root.asValueVector();
}

}  // namespace engine

#include "engine/UserDefault.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {
namespace {

// XML cannot carry most control bytes, so those (and '%') are written as %XX.
std::string escape(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f || c == '%') {
            // Room for '%', two hex digits and the terminator.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool unescape(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // A '%' without two hex digits after it makes the whole text invalid; for "a%4" the index
        // is 1 and 1 + 2 reaches the size 3.
        if (i + 2 >= s.size() || !isxdigit(static_cast<unsigned char>(s[i + 1])) ||
            !isxdigit(static_cast<unsigned char>(s[i + 2])))
            return false;
        out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
        i += 2;
    }
    return true;
}

// Set by a test through UserDefault::setFileCalls, under the store's lock.
UserDefault::FileCalls fileCalls;

int openFile(const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = fileCalls.open ? fileCalls.open(path, flags, mode) : ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// All of `size` bytes, or false with errno set (ENOSPC for a write that took nothing).
bool writeAll(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n =
            fileCalls.write ? fileCalls.write(fd, data + done, size - done) : ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// One sync: the temporary file's data before the rename, so the name never points at
// a half-written file. The folder is not synced: after a power cut the rename may be
// undone, which leaves the previous whole file, never a broken one. errno tells why on false.
bool writeWholeFile(const std::string& path, const std::string& data) {
    std::string tmp = path + ".tmp";
    int fd = openFile(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, data.data(), data.size()) && ::fdatasync(fd) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok) {
        if (std::rename(tmp.c_str(), path.c_str()) == 0) return true;
        err = errno;
    }
    ::unlink(tmp.c_str());
    errno = err;
    return false;
}

// Never over an existing name: a rescue copy must not replace an older one.
bool renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
    // a file system without the flag: a hard link fails on an existing name as well
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());  // should it stay, the copy is whole all the same
        return true;
    }
    if (errno == EEXIST) return false;
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// The numbers n of the rescue copies "<name>.damaged-<n>" in `folder`, lowest first.
std::vector<long> rescueNumbers(const std::string& folder, const std::string& prefix) {
    std::vector<long> numbers;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return numbers;
    while (const dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
        const char* digits = name + prefix.size();
        if (!*digits || std::strspn(digits, "0123456789") != std::strlen(digits) || std::strlen(digits) > 9) continue;
        numbers.push_back(std::strtol(digits, nullptr, 10));
    }
    ::closedir(dir);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// A stored boolean read as a number: "true" is 1, "false" 0.
template <typename T>
bool parseBoolWord(const std::string& text, T& out) {
    if (text != "true" && text != "false") return false;
    out = text == "true" ? 1 : 0;
    return true;
}

// A stored integer that does not fit an int (or a stored "1e400", "nan") is bad data: the
// caller's default is taken rather than a converted value that means nothing.
bool parseInt(const std::string& text, int& out) {
    if (parseBoolWord(text, out)) return true;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // Whole text consumed: it is a plain integer, and an out-of-range one such as "2147483648"
    // fails here without a second try as a double.
    if (end != text.c_str() && *end == '\0') {
        if (errno != 0 || v > INT_MAX || v < INT_MIN) return false;
        out = static_cast<int>(v);
        return true;
    }
    // Other numbers are cut towards zero: "3.7" stops the integer parse at the point, reads as 3.7
    // and gives 3, and "1e3" gives 1000.
    double d = std::strtod(text.c_str(), &end);
    // The open bounds admit what truncates into int, such as 2147483647.5. The test is negated so
    // that NaN, which fails both comparisons, is refused.
    if (end == text.c_str() || *end != '\0' || !(d > -2147483649.0 && d < 2147483648.0)) return false;
    out = static_cast<int>(d);
    return true;
}

bool parseDouble(const std::string& text, double& out) {
    if (parseBoolWord(text, out)) return true;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && std::isfinite(out);
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    static UserDefault* instance = [] {
        auto* store = new UserDefault();  // lives for the process
        // The exit handler writes changes still pending; the store is never deleted, so it is
        // still there when the handler runs.
        std::atexit([] { UserDefault::getInstance()->flushPending(); });
        return store;
    }();
    return instance;
}

// Pending changes are written first, so whoever opens the returned path finds the current values.
std::string UserDefault::getFilePath() {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoadedLocked();
    if (_dirty) writeLocked();
    return _path;
}

void UserDefault::reload() {
    std::lock_guard<std::mutex> lock(_mutex);
    // Pending changes go to disk before the reread, which would otherwise lose them.
    if (_loaded && _dirty) writeLocked();
    _loaded = false;  // read again on the next use
}

void UserDefault::ensureLoadedLocked() {
    // Built anew on each use, so a change of the writable folder is noticed at the next access and
    // that folder's file is loaded.
    std::string path = FileUtils::getInstance()->getWritablePath() + fileName();
    if (_loaded && path == _path) return;
    // what changed belongs to the folder it was made in
    if (_loaded && _dirty) writeLocked();
    _path = path;
    _loaded = true;
    loadLocked();
}

void UserDefault::setFileCalls(const FileCalls& calls) {
    UserDefault* store = getInstance();
    std::lock_guard<std::mutex> lock(store->_mutex);
    fileCalls = calls;
}

StoreStatus UserDefault::getStatus() {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoadedLocked();
    return _status;
}

void UserDefault::keepFileLocked(const std::string& reason) {
    _keepFile = true;
    _status.state = StoreState::FileUnreadable;
    _status.reason = reason;
    log("UserDefault: cannot read '%s' (%s); it is kept as it is and nothing is written over it", _path.c_str(),
        reason.c_str());
}

bool UserDefault::readFileLocked(std::string& text, bool& present) {
    present = false;
    // Looked at before it is opened: a pipe or a device would block or never end.
    struct stat st;
    if (::stat(_path.c_str(), &st) != 0) {
        // only a missing file (or a missing folder) means nothing is stored
        if (errno == ENOENT || errno == ENOTDIR) return true;
        keepFileLocked(std::strerror(errno));
        return false;
    }
    present = true;
    auto tooLarge = [this](long long size) {
        keepFileLocked("too large: " + std::to_string(size) + " bytes, a settings file is read up to " +
                       std::to_string(FileUtils::kMaxReadBytes));
    };
    if (!S_ISREG(st.st_mode)) {
        keepFileLocked("not a regular file");
        return false;
    }
    if (st.st_size > FileUtils::kMaxReadBytes) {
        tooLarge(st.st_size);
        return false;
    }
    int fd = openFile(_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno == ENOENT) {
            present = false;  // gone since the look
            return true;
        }
        keepFileLocked(std::strerror(errno));
        return false;
    }
    // checked again on what was opened: the name may have been given to something else
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        keepFileLocked("not a regular file");
        return false;
    }
    text.clear();
    char buf[65536];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            keepFileLocked(std::strerror(err));
            return false;
        }
        if (n == 0) break;
        if (text.size() + static_cast<size_t>(n) > static_cast<size_t>(FileUtils::kMaxReadBytes)) {
            ::close(fd);
            tooLarge(static_cast<long long>(text.size()) + n);  // it grew while being read
            return false;
        }
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

void UserDefault::moveAsideLocked(const std::string& problem) {
    const std::string folder = _status.folder;
    const std::string prefix = std::string(fileName()) + ".damaged-";
    std::vector<long> numbers = rescueNumbers(folder, prefix);
    long next = numbers.empty() ? 1 : numbers.back() + 1;
    std::string aside;
    for (int tries = 0;; ++tries, ++next) {
        aside = folder + prefix + std::to_string(next);
        if (renameNoReplace(_path, aside)) break;
        if (errno != EEXIST || tries == 100) {
            keepFileLocked("damaged (" + problem + "), and it could not be moved aside: " + std::strerror(errno));
            return;
        }
    }
    numbers.push_back(next);
    std::sort(numbers.begin(), numbers.end());
    // the oldest go once there are more than a few
    for (size_t i = 0; i + kRescueCopies < numbers.size(); ++i)
        ::unlink((folder + prefix + std::to_string(numbers[i])).c_str());
    _status.state = StoreState::FileMovedAside;
    _status.rescuePath = aside;
    _status.reason = problem;
    log("UserDefault: '%s' is damaged (%s); moved to '%s', starting empty", _path.c_str(), problem.c_str(),
        aside.c_str());
}

// A folder that takes no file would lose every change without a word: a small file is
// written, and removed whatever the write did (a full disk still creates it empty).
void UserDefault::probeFolderLocked() {
    std::string probe = _status.folder + probeName();
    int fd = openFile(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        ::unlink(probe.c_str());  // left by a run that died in between
        fd = openFile(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    int err = 0;
    if (fd < 0) {
        err = errno;
    } else {
        static const char kText[] = "probe\n";
        if (!writeAll(fd, kText, sizeof kText - 1)) err = errno;
        if (::close(fd) != 0 && err == 0) err = errno;
        if (::unlink(probe.c_str()) != 0 && errno != ENOENT)
            log("UserDefault: cannot remove the test file '%s': %s", probe.c_str(), std::strerror(errno));
    }
    if (err == 0) return;
    _status.state = StoreState::FolderUnwritable;
    _status.reason = std::strerror(err);
    log("UserDefault: cannot write to '%s' (%s): progress will not be saved", _status.folder.c_str(),
        _status.reason.c_str());
}

void UserDefault::loadLocked() {
    ++_generation;
    _values.clear();
    _keepFile = false;
    _toldKept = false;
    _status = StoreStatus{};
    _status.folder = _path.substr(0, _path.size() - std::strlen(fileName()));
    _status.file = _path;

    std::string text;
    bool present = false;
    if (!readFileLocked(text, present)) return;  // kept as it is: no probe writes beside it either
    if (present) {
        tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        std::string problem;
        std::map<std::string, Entry> values;
        if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
            problem = std::string("not well-formed XML: ") + doc.ErrorStr();
        } else if (!doc.RootElement() || std::strcmp(doc.RootElement()->Name(), "userDefault") != 0) {
            problem = "no <userDefault> root";
        } else {
            for (const tinyxml2::XMLElement* e = doc.RootElement()->FirstChildElement(); e;
                 e = e->NextSiblingElement()) {
                const char* k = e->Attribute("k");
                const char* t = e->Attribute("t");
                std::string key, value;
                if (std::strcmp(e->Name(), "e") != 0 || !k || !t || std::strlen(t) != 1 ||
                    !std::strchr("ibfds", t[0]) || !unescape(k, key) ||
                    !unescape(e->GetText() ? e->GetText() : "", value)) {
                    problem = "bad entry at line " + std::to_string(e->GetLineNum());
                    break;
                }
                values[key] = Entry{t[0], value};
            }
        }
        if (!problem.empty()) {
            moveAsideLocked(problem);
            if (_keepFile) return;
        } else {
            _values = std::move(values);
        }
    }
    if (_status.state == StoreState::Ok) probeFolderLocked();
}

std::uint64_t UserDefault::getGeneration() {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoadedLocked();
    return _generation;
}

const UserDefault::Entry* UserDefault::findLocked(const char* key) {
    ensureLoadedLocked();
    // A null key is treated as the empty key, here as in the setters and in deleteValueForKey.
    auto it = _values.find(key ? key : "");
    return it == _values.end() ? nullptr : &it->second;
}

void UserDefault::setLocked(const char* key, char type, std::string text) {
    ensureLoadedLocked();
    Entry& entry = _values[key ? key : ""];
    if (entry.type == type && entry.text == text) return;  // unchanged: nothing to write
    entry = Entry{type, std::move(text)};
    ++_generation;
    _dirty.store(true, std::memory_order_release);
}

// The result is meaningful only when this returns true: a missing key leaves it untouched, and a
// failed parse may leave it half-set.
template <typename T>
bool UserDefault::read(const char* key, bool (*parse)(const std::string&, T&), T& out) {
    std::lock_guard<std::mutex> lock(_mutex);
    const Entry* e = findLocked(key);
    return e && parse(e->text, out);
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    int v;
    return read(key, parseInt, v) ? v : defaultValue;
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    int v;
    // Goes through the integer parser, so a stored "2" is true, while "0.5" is cut to 0 and is
    // false.
    return read(key, parseInt, v) ? v != 0 : defaultValue;
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue) {
    double v;
    return read(key, parseDouble, v) ? v : defaultValue;
}

float UserDefault::getFloatForKey(const char* key, float defaultValue) {
    double v = getDoubleForKey(key, defaultValue);
    // A stored double beyond float's range, such as 1e300, gives the default instead of an
    // undefined conversion.
    return std::fabs(v) <= FLT_MAX ? static_cast<float>(v) : defaultValue;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(_mutex);
    const Entry* e = findLocked(key);
    return e ? e->text : defaultValue;
}

bool UserDefault::hasKey(const char* key) {
    std::lock_guard<std::mutex> lock(_mutex);
    return findLocked(key) != nullptr;
}

// A set returns before anything reaches the disk: the change is written with the others
// of its frame (see the header), so a frame that changes many keys writes the file once.
void UserDefault::setIntegerForKey(const char* key, int value) {
    std::lock_guard<std::mutex> lock(_mutex);
    setLocked(key, 'i', std::to_string(value));
}

void UserDefault::setBoolForKey(const char* key, bool value) {
    std::lock_guard<std::mutex> lock(_mutex);
    setLocked(key, 'b', value ? "true" : "false");
}

void UserDefault::setFloatForKey(const char* key, float value) {
    char buf[64];
    // Nine significant digits bring any finite float back exactly: 0.1f is stored as 0.100000001.
    // A double needs seventeen.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(value));
    std::lock_guard<std::mutex> lock(_mutex);
    setLocked(key, 'f', buf);
}

void UserDefault::setDoubleForKey(const char* key, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", value);
    std::lock_guard<std::mutex> lock(_mutex);
    setLocked(key, 'd', buf);
}

void UserDefault::setStringForKey(const char* key, const std::string& value) {
    std::lock_guard<std::mutex> lock(_mutex);
    setLocked(key, 's', value);
}

void UserDefault::deleteValueForKey(const char* key) {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoadedLocked();
    if (_values.erase(key ? key : "")) {
        ++_generation;
        _dirty.store(true, std::memory_order_release);
    }
}

// Writes even when nothing has changed, unlike flushPending.
bool UserDefault::flush() {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoadedLocked();
    return writeLocked();
}

bool UserDefault::flushPending() {
    // Tested before locking, so a call with nothing to write costs one atomic read. The flag is
    // tested again under the lock, since another thread may have written meanwhile.
    if (!_dirty.load(std::memory_order_acquire)) return true;
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_dirty || !_loaded) return true;
    return writeLocked();
}

bool UserDefault::writeLocked() {
    // cleared first: a failed write is not retried every frame; the next change or flush tries again
    _dirty.store(false, std::memory_order_release);
    if (_keepFile) {
        if (!_toldKept)
            log("UserDefault: not writing '%s': the file there could not be read and is kept as it is", _path.c_str());
        _toldKept = true;
        return false;
    }
    tinyxml2::XMLPrinter out;
    out.PushHeader(false, true);
    out.OpenElement("userDefault");
    out.PushAttribute("version", 1);
    for (const auto& [key, entry] : _values) {
        out.OpenElement("e", true);
        out.PushAttribute("k", escape(key).c_str());
        char type[2] = {entry.type, '\0'};
        out.PushAttribute("t", type);
        out.PushText(escape(entry.text).c_str());
        out.CloseElement(true);
    }
    out.CloseElement();
    std::string data(out.CStr(), static_cast<size_t>(out.CStrSize() > 0 ? out.CStrSize() - 1 : 0));
    if (!writeWholeFile(_path, data)) {
        const char* why = std::strerror(errno);
        log("UserDefault: cannot write '%s': %s", _path.c_str(), why);
        if (_status.state == StoreState::Ok) {
            _status.state = StoreState::FolderUnwritable;
            _status.reason = why;
        }
        return false;
    }
    if (_status.state == StoreState::FolderUnwritable) {
        // the folder takes files again
        _status.state = StoreState::Ok;
        _status.reason.clear();
    }
    return true;
}

}  // namespace engine

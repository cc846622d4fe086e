/*
 * Stores typed key-value settings in an XML file in the writable folder. Values are held as text
 * in a map; getters parse that text and fall back to the caller's default, while setters format it
 * and mark the store dirty. The file is read on first use and again when the writable folder
 * changes, and changes are written by flush, flushPending or a switch of folder. Public methods
 * take the mutex, and those ending in Locked expect it to be held already, because it is not
 * recursive.
 */
#include "engine/UserDefault.h"

#include <fcntl.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// One sync: the temporary file's data before the rename, so the name never points at
// a half-written file. The folder is not synced: after a power cut the rename may be
// undone, which leaves the previous whole file, never a broken one.
bool writeWholeFile(const std::string& path, const std::string& data) {
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        // A signal that interrupts the write before any byte is taken just repeats it; a short
        // write goes on from the new offset.
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, so the loop cannot spin without progress.
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::fdatasync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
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

void UserDefault::loadLocked() {
    // Counts loads as well as real changes, so two equal results of getGeneration mean the values
    // stayed the same between them.
    ++_generation;
    _values.clear();
    // Tells a missing file, which is a normal empty store, from one that exists but cannot be
    // parsed.
    FILE* probe = std::fopen(_path.c_str(), "rb");
    if (!probe) return;  // nothing stored yet
    std::fclose(probe);

    std::string text = FileUtils::getInstance()->getStringFromFile(_path);
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    std::string problem;
    // Entries gather in a local map and replace the store once all of them are good; one bad entry
    // rejects the file as a whole. For a repeated key the later entry wins.
    std::map<std::string, Entry> values;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        problem = std::string("not well-formed XML: ") + doc.ErrorStr();
    } else if (!doc.RootElement() || std::strcmp(doc.RootElement()->Name(), "userDefault") != 0) {
        problem = "no <userDefault> root";
    } else {
        for (const tinyxml2::XMLElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const char* k = e->Attribute("k");
            const char* t = e->Attribute("t");
            std::string key, value;
            // The length test must come before strchr, which would also find the terminator of its
            // list for an empty type.
            if (std::strcmp(e->Name(), "e") != 0 || !k || !t || std::strlen(t) != 1 || !std::strchr("ibfds", t[0]) ||
                !unescape(k, key) || !unescape(e->GetText() ? e->GetText() : "", value)) {
                problem = "bad entry at line " + std::to_string(e->GetLineNum());
                break;
            }
            values[key] = Entry{t[0], value};
        }
    }
    if (problem.empty()) {
        _values = std::move(values);
        return;
    }
    std::string aside = _path + ".damaged";
    // Moving the file aside keeps the next write from replacing it.
    std::rename(_path.c_str(), aside.c_str());
    log("UserDefault: '%s' is damaged (%s); moved to '%s', starting empty", _path.c_str(), problem.c_str(),
        aside.c_str());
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

// A change waits for the end of its frame (see the header), so that a frame that
// changes many keys writes the file once.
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
    // CStrSize counts the terminating zero, which does not belong in the file.
    std::string data(out.CStr(), static_cast<size_t>(out.CStrSize() > 0 ? out.CStrSize() - 1 : 0));
    if (!writeWholeFile(_path, data)) {
        log("UserDefault: cannot write '%s': %s", _path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace engine

#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace engine {

// Stored settings: one file, "UserDefault.xml" in the writable folder. A change is
// kept in memory and written together with the others of its frame: the director
// writes what changed before each frame starts and when it ends, the application
// on going to the background, and the process at exit. Every write is the whole
// file through a temporary file, one sync and a rename, so a crash leaves either
// the old or the new file. A damaged file is moved aside with a ".damaged" suffix
// and the store starts empty. Thread-safe.
class UserDefault {
public:
    static UserDefault* getInstance();
    static const char* fileName() { return "UserDefault.xml"; }

    int getIntegerForKey(const char* key, int defaultValue = 0);
    bool getBoolForKey(const char* key, bool defaultValue = false);
    float getFloatForKey(const char* key, float defaultValue = 0.f);
    double getDoubleForKey(const char* key, double defaultValue = 0.0);
    std::string getStringForKey(const char* key, const std::string& defaultValue = "");

    void setIntegerForKey(const char* key, int value);
    void setBoolForKey(const char* key, bool value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    void setStringForKey(const char* key, const std::string& value);
    void deleteValueForKey(const char* key);
    bool hasKey(const char* key);

    // Writes the store; false (and a log line) when the file could not be written.
    bool flush();
    // Writes the store when something changed since the last write.
    bool flushPending();
    bool hasPendingChanges() const { return _dirty.load(std::memory_order_acquire); }
    // Changes whenever what the store holds may have changed (a change, a removal, a load):
    // a reader that asks every frame keeps what it derived until then.
    std::uint64_t getGeneration();
    // The file, with every change written to it.
    std::string getFilePath();
    // Writes what changed, then drops what is in memory; the file is read again on the next use.
    void reload();

private:
    UserDefault() = default;
    struct Entry {
        char type;  // 'i', 'b', 'f', 'd', 's'
        std::string text;
    };
    void ensureLoadedLocked();
    void loadLocked();
    const Entry* findLocked(const char* key);
    // The value of `key` read through `parse` under the lock; false when it is absent or unreadable.
    template <typename T>
    bool read(const char* key, bool (*parse)(const std::string&, T&), T& out);
    void setLocked(const char* key, char type, std::string text);
    bool writeLocked();

    std::mutex _mutex;
    bool _loaded = false;
    std::string _path;
    std::map<std::string, Entry> _values;
    std::atomic<bool> _dirty{false};
    std::uint64_t _generation = 0;
};

}  // namespace engine

#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace engine {

// What the store could make of its file and folder when it read them, for the game to
// tell the player.
enum class StoreState {
    Ok,                // read (or nothing stored yet), and the folder takes files
    FolderUnwritable,  // the folder takes no file: nothing set this run is kept
    FileUnreadable,    // a file is there but could not be read: kept as it is, nothing written this run
    FileMovedAside,    // the file was damaged: kept as a rescue copy, the store started empty
};

struct StoreStatus {
    StoreState state = StoreState::Ok;
    std::string folder;      // the writable folder
    std::string file;        // the settings file
    std::string rescuePath;  // FileMovedAside: where the damaged file is now
    std::string reason;      // a few words on what went wrong ("" when Ok)
};

// Stored settings: one file, "UserDefault.xml" in the writable folder. A set changes
// only the store in memory and returns; the changes are written together: before each
// frame starts and when it ends (the director), on going to the background (the
// application), and at process exit. So a kill loses at most the changes of the frame it
// interrupts. Every write is the whole file through a temporary file, one sync and a
// rename, so a crash leaves either the old or the new file.
// Only a missing file means nothing is stored. A file that is there but cannot be read
// (no permission, an I/O error, no descriptor left, not a regular file, too large) is
// kept untouched and nothing is written over it while it is the store's file. A file
// that does not parse is moved aside to a numbered rescue copy (the newest few are kept)
// and the store starts empty. Thread-safe.
class UserDefault {
public:
    static UserDefault* getInstance();
    static const char* fileName() { return "UserDefault.xml"; }
    // Rescue copies are "<file>.damaged-<n>"; only the newest this many are kept.
    static constexpr int kRescueCopies = 5;
    // The name of the test file that checks the folder takes files (removed at once).
    static const char* probeName() { return "UserDefault.xml.probe"; }

    // The calls the store makes on its folder, so a test can play faults a root user or a
    // healthy disk never meets (a refused open, a full disk). Null members are the system's.
    struct FileCalls {
        int (*open)(const char* path, int flags, mode_t mode) = nullptr;
        ssize_t (*write)(int fd, const void* data, size_t size) = nullptr;
    };
    // Takes effect at the next read or write; FileCalls{} restores the system's.
    static void setFileCalls(const FileCalls& calls);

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

    // Writes the store; false (and a log line) when the file could not be written, or
    // when the file there could not be read and is kept.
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
    // What the last read of the file and the folder found (reads them first if need be).
    StoreStatus getStatus();

private:
    UserDefault() = default;
    struct Entry {
        char type;  // 'i', 'b', 'f', 'd', 's'
        std::string text;
    };
    void ensureLoadedLocked();
    void loadLocked();
    // False when the file is there but gave no text to parse (the status says why);
    // `present` tells a missing file from a read one.
    bool readFileLocked(std::string& text, bool& present);
    void moveAsideLocked(const std::string& problem);
    void probeFolderLocked();
    void keepFileLocked(const std::string& reason);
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
    StoreStatus _status;
    bool _keepFile = false;  // the file could not be read: never written over
    bool _toldKept = false;  // the first refused write is logged, not every one
};

}  // namespace engine

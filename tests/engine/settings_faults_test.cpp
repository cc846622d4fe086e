// The stored settings when their file or folder is not what it should be: only a missing
// file means nothing is stored; a file that cannot be read is kept and never written over;
// a damaged one is kept as a numbered rescue copy; the folder's write test leaves nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "engine/engine.h"
#include "engine/testing/Harness.h"

using namespace engine;
using enginetest::writeText;

namespace {

// The errno the next opens and writes of the store fail with (0: they succeed).
int g_readError = 0;    // opens of the settings file for reading
int g_createError = 0;  // opens that create a file (the write test, the temporary file)
int g_writeError = 0;   // writes; -1 makes a write take nothing
// The descriptor from the latest open of the folder's test file, or -1. It tells a file that was
// made and removed from one that was never made.
int g_probeFd = -1;

// The length test keeps the pointer from starting before the path when the tail is the longer of
// the two.
bool endsWith(const char* path, const char* tail) {
    size_t n = std::strlen(path), m = std::strlen(tail);
    return n >= m && std::strcmp(path + n - m, tail) == 0;
}

// Stands in for open in the store. The read fault hits only the settings file, while the create
// fault hits any open with O_CREAT. The access mode is masked out before it is compared because it
// is a small number, not a single flag bit. Whatever is not made to fail goes to the real call.
int faultyOpen(const char* path, int flags, mode_t mode) {
    if ((flags & O_ACCMODE) == O_RDONLY && g_readError && endsWith(path, UserDefault::fileName())) {
        errno = g_readError;
        return -1;
    }
    if ((flags & O_CREAT) && g_createError) {
        errno = g_createError;
        return -1;
    }
    int fd = ::open(path, flags, mode);
    if (endsWith(path, UserDefault::probeName())) g_probeFd = fd;
    return fd;
}

ssize_t faultyWrite(int fd, const void* data, size_t size) {
    // A write of 0 bytes is no error to the system and sets no errno, so the store has to notice
    // it by the count alone.
    if (g_writeError == -1) return 0;
    if (g_writeError) {
        errno = g_writeError;
        return -1;
    }
    return ::write(fd, data, size);
}

// Members are built in order, so the harness is in place before the store is fetched. The faults
// reach the store through plain globals, which the two file calls installed in SetUp read at each
// call.
struct SettingsFaults : ::testing::Test {
    testkit::Harness h;
    UserDefault* store = UserDefault::getInstance();
    std::string path;

    void SetUp() override {
        path = h.writablePath() + UserDefault::fileName();
        // The globals keep their values from one test to the next, so they are cleared before the
        // faulty calls are installed.
        g_readError = g_createError = g_writeError = 0;
        UserDefault::setFileCalls(UserDefault::FileCalls{faultyOpen, faultyWrite});
    }
    void TearDown() override {
        // The default calls go back in first, so that the reload, which drops what the test left
        // in the store's memory, is not met by a fault. The harness is still alive at this point.
        UserDefault::setFileCalls(UserDefault::FileCalls{});
        store->reload();
    }
    // The player's progress on disk: level 37 and 4321 coins.
    std::string storeProgress() {
        // Saves and then loads again, so the store's values come from the disk and the returned
        // text is exactly what a later comparison must find unchanged.
        store->setIntegerForKey("SD_CURR_LEVEL_1.0", 37);
        store->setIntegerForKey("coins", 4321);
        EXPECT_TRUE(store->flush());
        store->reload();
        return read(path);
    }
    static std::string read(const std::string& file) {
        std::string text;
        // Goes straight to the system, past the injected faults. O_NONBLOCK keeps the open from
        // waiting for a writer if a pipe stands at the path. A file that cannot be opened gives a
        // marker text, which an empty file does not.
        int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return "<none>";
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
        ::close(fd);
        return text;
    }
    static bool exists(const std::string& file) {
        struct stat st;
        // lstat does not follow links, so anything at all under that name counts, even a link that
        // leads nowhere.
        return ::lstat(file.c_str(), &st) == 0;
    }
    // The player plays on: a change, a frame, a save.
    bool playAndSave() {
        // Sets the level to 1 where storeProgress saved 37, so a wrongful write would change the
        // file. The frame gives the store a chance to save by itself before flush is asked, and
        // flush's answer is returned.
        store->setIntegerForKey("SD_CURR_LEVEL_1.0", 1);
        store->setIntegerForKey("played", 1);
        h.step(1);
        return store->flush();
    }
};

TEST_F(SettingsFaults, AFileThatCannotBeOpenedIsKeptAndNothingIsWrittenOverIt) {
    for (int error : {EACCES, EIO, EMFILE}) {
        SCOPED_TRACE(std::strerror(error));
        std::string before = storeProgress();
        // Makes sure the text really holds the coins; otherwise the later comparison could match
        // two files that are both without progress.
        ASSERT_NE(before.find("4321"), std::string::npos);
        g_readError = error;
        store->reload();
        StoreStatus status = store->getStatus();
        EXPECT_EQ(status.state, StoreState::FileUnreadable);
        EXPECT_EQ(status.reason, std::strerror(error));
        EXPECT_EQ(status.file, path);
        EXPECT_EQ(status.folder, h.writablePath());
        EXPECT_TRUE(h.logged("cannot read '" + path + "'"));
        // The store now holds values that were never merged with the file, so saving them would
        // wipe out level 37 and the coins. It must refuse, and leave no temporary file or test
        // file behind either.
        EXPECT_FALSE(playAndSave()) << "a save over an unread file must say it failed";
        EXPECT_EQ(read(path), before) << "the player's progress was written over";
        EXPECT_FALSE(exists(path + ".tmp"));
        EXPECT_FALSE(exists(h.writablePath() + UserDefault::probeName()));
        // once the file can be read again, the progress is all there
        g_readError = 0;
        // The values set by playAndSave lived in memory only and are replaced by those on disk.
        store->reload();
        EXPECT_EQ(store->getIntegerForKey("SD_CURR_LEVEL_1.0"), 37);
        EXPECT_EQ(store->getIntegerForKey("coins"), 4321);
        EXPECT_EQ(store->getStatus().state, StoreState::Ok);
        // Each round looks for the same message, so the old one must go or it would satisfy the
        // next round's check.
        h.clearLogs();
    }
}

// The same with no descriptor left for real, as a process that leaks them meets it.
TEST_F(SettingsFaults, NoDescriptorLeftKeepsTheFile) {
    std::string before = storeProgress();
    std::vector<int> held;
    while (true) {
        int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) break;
        held.push_back(fd);
        // Stops the loop at about a million descriptors in case the process has no limit.
        ASSERT_LT(held.size(), 1u << 20) << "no descriptor limit";
    }
    store->reload();
    // The state is copied out and the descriptors are given back before anything is checked, since
    // the checks themselves open files. The save is then refused although the file could be opened
    // again: a failed read holds until the next reload.
    StoreState state = store->getStatus().state;
    for (int fd : held) ::close(fd);
    EXPECT_EQ(state, StoreState::FileUnreadable);
    EXPECT_EQ(store->getIntegerForKey("coins", 0), 0);
    EXPECT_FALSE(playAndSave());
    EXPECT_EQ(read(path), before);
}

// A pipe or a folder at the settings path is no settings file; a start must not wait on it.
TEST_F(SettingsFaults, SomethingOtherThanAFileAtThePathIsLeftAloneWithoutWaiting) {
    struct Case {
        const char* what;
        int (*make)(const char*);
    };
    const Case cases[] = {
        {"a pipe", [](const char* p) { return ::mkfifo(p, 0644); }},
        {"a folder", [](const char* p) { return ::mkdir(p, 0755); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.make(path.c_str()), 0);
        // Pending output would be copied into the child by fork and could be printed a second
        // time.
        std::fflush(nullptr);
        // Runs the load in a child process, because opening a pipe for reading can wait for ever
        // for a writer. There the alarm ends a hang by a signal, which the parent tells from a
        // normal exit.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::alarm(10);  // a start that hangs ends here, by the signal
            store->reload();
            // The default of 5 must come back, as nothing was loaded. The save is tried last,
            // because it changes the store's values.
            bool ok = store->getIntegerForKey("coins", 5) == 5 &&
                      store->getStatus().state == StoreState::FileUnreadable &&
                      store->getStatus().reason == "not a regular file" && !playAndSave();
            // Leaves without destructors or gtest's own exit work, which belong to the parent. The
            // exit code carries the result, since an expectation failing in the child would not
            // reach the parent.
            std::_Exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status)) << "the start hung (signal " << WTERMSIG(status) << ")";
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
        struct stat st;
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        // Still a pipe or a folder, so neither the load nor the refused save put a regular file in
        // its place.
        EXPECT_FALSE(S_ISREG(st.st_mode)) << "it was replaced";
        ::remove(path.c_str());
    }
}

TEST_F(SettingsFaults, EachDamagedFileKeepsItsOwnRescueCopyAndOnlyTheNewestFew) {
    // A copy without a number must neither be counted among the numbered ones nor removed with
    // them.
    writeText(path + ".damaged", "from an older version");
    // Two more files than copies are kept, so that the oldest two have to be dropped.
    const int files = UserDefault::kRescueCopies + 2;
    for (int n = 1; n <= files; ++n) {
        // The closing tag of the root is left out, which makes the file damaged, while the number
        // inside tells the copies apart.
        std::string text = "<userDefault><e k=\"coins\" t=\"i\">" + std::to_string(n) + "</e>";  // cut off
        writeText(path, text);
        store->reload();
        StoreStatus status = store->getStatus();
        EXPECT_EQ(status.state, StoreState::FileMovedAside) << n;
        // The number goes on rising even after old copies are removed, so a new copy never takes
        // the name of one still kept.
        EXPECT_EQ(status.rescuePath, path + ".damaged-" + std::to_string(n));
        EXPECT_EQ(read(status.rescuePath), text);
        EXPECT_EQ(store->getIntegerForKey("coins", -1), -1);
        // Unlike an unreadable file, a damaged one has been moved out of the way, so saving is
        // allowed again. The next round writes its own damaged text over the saved file.
        EXPECT_TRUE(playAndSave()) << "the store starts afresh and saves";
        if (n == 2) {
            EXPECT_NE(read(path + ".damaged-1").find(">1</e>"), std::string::npos) << "the first copy is gone";
        }
    }
    // With two files more than are kept, files - kRescueCopies is 2: copies 1 and 2 must be gone,
    // and those from 3 up to the last must be there.
    for (int n = 1; n <= files; ++n)
        EXPECT_EQ(exists(path + ".damaged-" + std::to_string(n)), n > files - UserDefault::kRescueCopies) << n;
    EXPECT_EQ(read(path + ".damaged"), "from an older version");
    store->reload();
    EXPECT_EQ(store->getStatus().state, StoreState::Ok);
    EXPECT_EQ(store->getIntegerForKey("played"), 1);
}

TEST_F(SettingsFaults, AFileOverTheReadLimitIsTooLargeAndKept) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // One byte over the limit is the smallest size that must be refused.
    ASSERT_EQ(::ftruncate(fd, FileUtils::kMaxReadBytes + 1), 0);  // sparse: takes no room
    ::close(fd);
    store->reload();
    StoreStatus status = store->getStatus();
    EXPECT_EQ(status.state, StoreState::FileUnreadable);
    EXPECT_NE(status.reason.find("too large"), std::string::npos) << status.reason;
    EXPECT_TRUE(h.logged("cannot read '" + path + "' (too large"));
    // The size is judged before the content. The file is therefore never called damaged and gets
    // no rescue copy, although its bytes are no settings either.
    EXPECT_FALSE(h.logged("not well-formed"));
    EXPECT_FALSE(playAndSave());
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, FileUtils::kMaxReadBytes + 1);
    EXPECT_FALSE(exists(path + ".damaged-1"));
}

// A full disk creates the test file and refuses its bytes: it must go all the same.
TEST_F(SettingsFaults, TheFoldersWriteTestLeavesNoFileWhateverTheWriteDid) {
    // `writeError` goes into the global that the faulty write reads. `reason` is the system's own
    // text for the error, so it follows the platform's wording.
    struct Case {
        const char* what;
        int writeError;
        const char* reason;
    };
    // In the second case the write takes nothing and gives no errno. The store is expected to
    // report that as a full disk.
    const Case cases[] = {
        {"full disk", ENOSPC, "No space left on device"},
        {"write takes nothing", -1, "No space left on device"},
        {"I/O error", EIO, "Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_writeError = c.writeError;
        // Reset in each round, so that the check below proves this reload made the test file. Only
        // then does its absence show that it was removed again.
        g_probeFd = -1;
        store->reload();
        StoreStatus status = store->getStatus();
        EXPECT_GE(g_probeFd, 0) << "the test file was not made";
        EXPECT_EQ(status.state, StoreState::FolderUnwritable);
        EXPECT_EQ(status.reason, c.reason);
        EXPECT_FALSE(exists(h.writablePath() + UserDefault::probeName()));
        EXPECT_FALSE(playAndSave());
        EXPECT_FALSE(exists(path + ".tmp"));
        EXPECT_FALSE(exists(path));
        g_writeError = 0;
        // The refused values were kept in memory, and this flush writes them. An unwritable folder
        // is thus overcome by the next save that succeeds, with no reload. The settings file is
        // then removed so that the next round again starts with none.
        EXPECT_TRUE(store->flush());
        EXPECT_EQ(store->getStatus().state, StoreState::Ok) << "the folder takes files again";
        ::remove(path.c_str());
    }
}

// Two cases fail through the injected create error. The third injects none: its path leads through
// a plain file, so the real open fails by itself.
TEST_F(SettingsFaults, AFolderThatTakesNoFileIsTold) {
    struct Case {
        const char* what;
        std::string folder;
        int createError;
        const char* reason;
    };
    writeText(h.writablePath() + "plain-file", "x");
    const Case cases[] = {
        {"read-only folder", h.writablePath(), EROFS, "Read-only file system"},
        {"no permission", h.writablePath(), EACCES, "Permission denied"},
        {"a file where the folder should be", h.writablePath() + "plain-file/saves/", 0, "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The store takes up the new folder at the reload below, so the path has to be set first.
        FileUtils::getInstance()->setWritablePath(c.folder);
        g_createError = c.createError;
        store->reload();
        StoreStatus status = store->getStatus();
        EXPECT_EQ(status.state, StoreState::FolderUnwritable);
        EXPECT_EQ(status.folder, c.folder);
        EXPECT_EQ(status.reason, c.reason);
        EXPECT_TRUE(h.logged("cannot write to '" + c.folder + "'"));
        EXPECT_FALSE(playAndSave());
        // Values that cannot be saved still count in memory for as long as the store is not
        // reloaded.
        EXPECT_EQ(store->getIntegerForKey("played"), 1) << "the game plays on with what it set";
        g_createError = 0;
    }
    // Goes back to the harness's folder, since TearDown reloads the store and should find a usable
    // one.
    FileUtils::getInstance()->setWritablePath(h.writablePath());
}

// The counterpart to the fault tests: after a normal save and load, the status carries no reason
// and no rescue path, the folder's test file is gone, and not one log line from the store appears.
// A message added to the normal path would fail here.
TEST_F(SettingsFaults, AHealthyFolderSaysNothing) {
    storeProgress();
    StoreStatus status = store->getStatus();
    EXPECT_EQ(status.state, StoreState::Ok);
    EXPECT_EQ(status.reason, "");
    EXPECT_EQ(status.rescuePath, "");
    EXPECT_EQ(store->getIntegerForKey("coins"), 4321);
    EXPECT_FALSE(exists(h.writablePath() + UserDefault::probeName()));
    EXPECT_FALSE(h.logged("UserDefault:"));
}

}  // namespace

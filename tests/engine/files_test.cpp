/*
 * Checks how the engine finds, reads and writes files, and how its settings store keeps values on
 * disk. Each test fills a resource folder below the harness's writable folder, then looks files up
 * through FileUtils. The store tests share the UserDefault instance: they change values, make it
 * read its file again or let a frame end, then compare memory with disk. FileUtils settings such
 * as the root, the search lists and the writable folder are shared state, so a lookup depends on
 * what was set before it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "engine/engine.h"
#include "engine/testing/Harness.h"

using namespace engine;
using enginetest::writeText;

namespace {

// Members are built in the order they are declared, so the harness exists before FileUtils is
// asked for. The root is set anew for each test because FileUtils is a single shared instance.
struct FilesTest : ::testing::Test {
    testkit::Harness h;
    FileUtils* files = FileUtils::getInstance();
    std::string root;
    void SetUp() override {
        root = h.writablePath() + "res/";
        files->setDefaultResourceRootPath(root);
    }
};

TEST_F(FilesTest, BareNamesAreLookedUpInTheResolutionFoldersInOrder) {
    writeText(root + "bg/both.jpg", "from bg");
    writeText(root + "scenes/both.jpg", "from scenes");
    writeText(root + "scenes/only.csb", "scene");
    writeText(root + "top.txt", "top");
    writeText(root + "map/level1.tmx", "map");
    // The order of this list decides between equal names: both.jpg exists in bg and in scenes, and
    // bg is listed first.
    files->setSearchResolutionsOrder({"altas", "bg", "data", "font", "map", "mp3", "scenes", "ui_small2"});
    EXPECT_EQ(files->getStringFromFile("both.jpg"), "from bg");
    EXPECT_EQ(files->fullPathForFilename("only.csb"), root + "scenes/only.csb");
    EXPECT_EQ(files->getStringFromFile("top.txt"), "top");         // the search path itself comes last
    EXPECT_EQ(files->getStringFromFile("map/level1.tmx"), "map");  // a relative path works too
    EXPECT_EQ(files->fullPathForFilename("missing.png"), "");
    EXPECT_FALSE(files->isFileExist("missing.png"));
    EXPECT_TRUE(files->isFileExist("both.jpg"));
    EXPECT_EQ(files->getFileSize("both.jpg"), 7);
    // A missing file gives -1, which keeps it apart from an existing file of 0 bytes.
    EXPECT_EQ(files->getFileSize("missing.png"), -1);
}

TEST_F(FilesTest, SearchPathsComeBeforeResolutions) {
    writeText(root + "hd/a/pic.png", "hd a");
    writeText(root + "sd/a/pic.png", "sd a");
    writeText(root + "sd/pic.png", "sd");
    files->setSearchPaths({"hd", "sd"});
    files->setSearchResolutionsOrder({"a"});
    // The resolution folder is tried inside the first search path before the second path is looked
    // at, so hd/a wins over sd/a.
    EXPECT_EQ(files->getStringFromFile("pic.png"), "hd a");
    files->setSearchPaths({"sd"});
    // The same name must now give another file: a result remembered under the old search paths may
    // not be served after they change.
    EXPECT_EQ(files->getStringFromFile("pic.png"), "sd a");
    files->setSearchResolutionsOrder({});
    EXPECT_EQ(files->getStringFromFile("pic.png"), "sd");
}

TEST_F(FilesTest, AbsolutePathsPassThroughAndFilesAppearLater) {
    // An absolute path comes back unchanged without a check that the file exists, unlike a bare
    // name, which gives an empty result when it is not found.
    EXPECT_EQ(files->fullPathForFilename("/no/such/file"), "/no/such/file");
    EXPECT_TRUE(files->isAbsolutePath("/x"));
    EXPECT_FALSE(files->isAbsolutePath("x"));
    // This failed lookup must not be remembered, or the file written next would stay invisible.
    EXPECT_EQ(files->fullPathForFilename("late.txt"), "");
    writeText(root + "late.txt", "here");
    EXPECT_EQ(files->fullPathForFilename("late.txt"), root + "late.txt");
}

TEST_F(FilesTest, ARelativeRootServesPathsItFound) {
    writeText(root + "altas/sheet.plist", "<plist><dict/></plist>");
    files->setSearchResolutionsOrder({"altas"});
    // The working folder belongs to the whole process, so it is saved here and put back below;
    // otherwise later tests would run from the wrong place.
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(h.writablePath().c_str()), 0);
    // The relative root is made absolute against the working folder of this moment. That is why
    // the lookup after the second chdir() still works.
    files->setDefaultResourceRootPath("res");
    std::string found = files->fullPathForFilename("sheet.plist");
    EXPECT_TRUE(files->isAbsolutePath(found)) << found;
    // A path that a lookup returned can be passed in again. Were it still relative, the root would
    // be put in front of it a second time.
    EXPECT_EQ(files->getStringFromFile(found), "<plist><dict/></plist>");  // not the root applied twice
    ASSERT_EQ(::chdir(cwd), 0);
    EXPECT_EQ(files->getStringFromFile("sheet.plist"), "<plist><dict/></plist>");  // fixed when it was set
}

TEST_F(FilesTest, WritableFolderFilesCanBeWrittenRenamedAndRemoved) {
    std::string w = files->getWritablePath();
    EXPECT_EQ(w.back(), '/');
    // The length of 3 keeps the zero byte inside the string. Without it the text would end after
    // the first letter, and the byte comparison below would fail.
    EXPECT_TRUE(files->writeStringToFile(std::string("a\0b", 3), w + "f.bin"));
    EXPECT_EQ(files->getDataFromFile(w + "f.bin"), (std::vector<unsigned char>{'a', 0, 'b'}));
    // Renaming takes either a folder with two names, as here, or two full paths, as in the second
    // call.
    EXPECT_TRUE(files->renameFile(w, "f.bin", "g.bin"));
    EXPECT_FALSE(files->isFileExist(w + "f.bin"));
    EXPECT_TRUE(files->renameFile(w + "g.bin", w + "h.bin"));
    EXPECT_TRUE(files->removeFile(w + "h.bin"));
    EXPECT_FALSE(files->isFileExist(w + "h.bin"));
    // Writing does not create missing folders; it returns false. Callers have to create the folder
    // first, as writeText() does.
    EXPECT_FALSE(files->writeStringToFile("x", "/no/such/dir/file"));
}

TEST_F(FilesTest, LookupsFromWorkerThreadsAgree) {
    writeText(root + "bg/one.png", "1");
    files->setSearchResolutionsOrder({"bg"});
    std::vector<std::thread> workers;
    // Sized before the threads start and never resized. Each worker writes only its own element,
    // so the results need no lock.
    std::vector<std::string> found(8);
    for (int i = 0; i < 8; ++i) {
        // The index is captured by value, because the loop goes on changing i while the worker
        // runs.
        workers.emplace_back([&, i] {
            for (int k = 0; k < 200; ++k) found[i] = files->fullPathForFilename("one.png");
        });
    }
    // All workers must have finished before their results are read.
    for (auto& t : workers) t.join();
    for (const std::string& f : found) EXPECT_EQ(f, root + "bg/one.png");
}

TEST_F(FilesTest, PropertyListsBecomeValueTrees) {
    writeText(root + "t.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>name</key><string>farm &amp; co</string>
  <key>count</key><integer>-42</integer>
  <key>ratio</key><real>0.25</real>
  <key>on</key><true/>
  <key>off</key><false/>
  <key>when</key><date>2024-02-03T07:05:09Z</date>
  <key>blob</key><data>AAEC</data>
  <key>list</key><array><integer>1</integer><string>two</string><dict><key>k</key><string>v</string></dict></array>
</dict></plist>)");
    ValueMap m = files->getValueMapFromFile("t.plist");
    EXPECT_EQ(m["name"].asString(), "farm & co");
    EXPECT_EQ(m["count"].asInt(), -42);
    EXPECT_DOUBLE_EQ(m["ratio"].asDouble(), 0.25);
    EXPECT_TRUE(m["on"].asBool());
    EXPECT_FALSE(m["off"].asBool());
    // Dates and data blocks are kept as the text in the file: the date is not parsed and the block
    // is not decoded.
    EXPECT_EQ(m["when"].asString(), "2024-02-03T07:05:09Z");
    EXPECT_EQ(m["blob"].asString(), "AAEC");
    const ValueVector& list = m["list"].asValueVector();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].asString(), "two");
    EXPECT_EQ(list[2].asValueMap().at("k").asString(), "v");
    // A value read from an integer element still converts to text when asked for it.
    EXPECT_EQ(m["count"].asString(), "-42");
    EXPECT_TRUE(m["absent"].isNull());
}

// One malformed list: a label for failure messages, the file's content, and a piece of the log
// line that must name the cause.
struct BadPlist {
    const char* what;
    const char* text;
    const char* reason;
};

// A failed read gives an empty map, never a partial one: the truncated case has a complete key and
// string before the text breaks off, and still nothing of it is returned.
TEST_F(FilesTest, BadPropertyListsLogTheFileAndGiveNothing) {
    const BadPlist cases[] = {
        {"truncated", "<plist><dict><key>a</key><string>x</string>", "not well-formed"},
        {"not a plist", "<html></html>", "not <plist>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>", "has no value"},
        {"bad integer", "<plist><dict><key>a</key><integer>12x</integer></dict></plist>", "bad <integer>"},
        {"unknown element", "<plist><dict><key>a</key><thing/></dict></plist>", "unknown element"},
        {"array at the top", "<plist><array/></plist>", "does not hold a dict"},
        {"empty", "", "not well-formed"},
    };
    for (const BadPlist& c : cases) {
        // Without clearing, a message logged for an earlier row could satisfy the checks of this
        // one, since some reasons occur twice.
        h.clearLogs();
        writeText(root + "bad.plist", c.text);
        EXPECT_TRUE(files->getValueMapFromFile("bad.plist").empty()) << c.what;
        EXPECT_TRUE(h.logged("'bad.plist'")) << c.what;
        EXPECT_TRUE(h.logged(c.reason)) << c.what;
    }
    h.clearLogs();
    EXPECT_TRUE(files->getValueMapFromFile("nowhere.plist").empty());
    EXPECT_TRUE(h.logged("'nowhere.plist': file not found"));
}

TEST_F(FilesTest, StoredSettingsSurviveAReopen) {
    UserDefault* store = UserDefault::getInstance();
    // These keys contain characters that are awkward in a text file: markup signs, a percent sign,
    // a tab, a line break and letters outside ASCII. Each has to come back as the same key.
    const std::vector<std::string> keys = {"SD_CURR_LEVEL_1.0", "with space", "50%off",    "ключ",
                                           "a<b>&\"c'",         "",           "tab\there", "line\nbreak"};
    // Each key gets a different number, -3, 4, 11 and so on, so two keys that were confused or
    // merged on the way to the file would show up.
    for (size_t i = 0; i < keys.size(); ++i) store->setIntegerForKey(keys[i].c_str(), static_cast<int>(i) * 7 - 3);
    store->setStringForKey("text", "  spaced <x> & 100% \x01\r\n ünï ");
    store->setBoolForKey("flag", true);
    store->setFloatForKey("f", 0.1f);
    store->setDoubleForKey("d", 1.0 / 3);
    // Nothing is flushed by hand first, so the values read below have survived the reload without
    // the caller's help.
    store->reload();
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(store->getIntegerForKey(keys[i].c_str(), 999), static_cast<int>(i) * 7 - 3) << keys[i];
    }
    EXPECT_EQ(store->getStringForKey("text"), "  spaced <x> & 100% \x01\r\n ünï ");
    EXPECT_TRUE(store->getBoolForKey("flag"));
    // Compared exactly, not approximately: the stored text must carry enough digits to give back
    // the same float, and the same double below.
    EXPECT_EQ(store->getFloatForKey("f"), 0.1f);
    EXPECT_EQ(store->getDoubleForKey("d"), 1.0 / 3);
    EXPECT_EQ(store->getIntegerForKey("absent", 5), 5);
    EXPECT_EQ(store->getStringForKey("absent", "dflt"), "dflt");
    store->deleteValueForKey("flag");
    store->reload();
    EXPECT_FALSE(store->hasKey("flag"));
    // No temporary file may be left beside the store once its contents are in place.
    EXPECT_FALSE(files->isFileExist(store->getFilePath() + ".tmp"));
}

TEST_F(FilesTest, ADamagedStoreIsMovedAsideAndStartsEmpty) {
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("kept", 1);
    std::string path = store->getFilePath();
    std::string whole = files->getStringFromFile(path);
    // Half of the text cannot be a complete document, so the reload has to recognise the damage
    // and not accept the part it can read.
    writeText(path, whole.substr(0, whole.size() / 2));  // as if cut off mid-write
    store->reload();
    // The key now gives the default passed in, so none of the damaged content was taken over.
    EXPECT_EQ(store->getIntegerForKey("kept", -1), -1);
    // The damaged file is kept under a new name and not overwritten, so its contents can still be
    // examined.
    EXPECT_TRUE(files->isFileExist(path + ".damaged-1"));
    EXPECT_TRUE(h.logged("is damaged"));
    // After the damage the store must be fully usable: a new value is written and read back from a
    // fresh file.
    store->setIntegerForKey("fresh", 2);
    store->reload();
    EXPECT_EQ(store->getIntegerForKey("fresh"), 2);
}

TEST_F(FilesTest, TheStoreFollowsTheWritableFolder) {
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("where", 1);
    std::string other = h.writablePath() + "other/";
    files->createDirectory(other);
    std::string first = h.writablePath();
    files->setWritablePath(other);
    // The store belongs to the folder: in the new one the key is unknown. Going back finds the 1
    // again, so switching folders must not drop a value set just before.
    EXPECT_EQ(store->getIntegerForKey("where", 0), 0);
    files->setWritablePath(first);
    EXPECT_EQ(store->getIntegerForKey("where", 0), 1);
}

// Readers that ask every frame keep what they read until the generation moves: it must move
// on every change of what the store holds, and only then.
TEST_F(FilesTest, TheStoresGenerationMovesWithEveryChangeAndOnlyThen) {
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("count", 1);
    // The starting point is taken after the first set, so that change is not counted below.
    std::uint64_t g = store->getGeneration();
    // Compares with the generation seen last time and then remembers the new one, so each call
    // answers only for what happened since the previous call.
    auto moved = [&] {
        std::uint64_t now = store->getGeneration();
        bool changed = now != g;
        g = now;
        return changed;
    };
    store->getIntegerForKey("count");
    store->setIntegerForKey("count", 1);  // the same value
    EXPECT_FALSE(moved());
    store->setIntegerForKey("count", 2);
    EXPECT_TRUE(moved());
    store->setStringForKey("name", "a");
    EXPECT_TRUE(moved());
    // Deleting a key that is not there changes nothing held, so it must not count.
    store->deleteValueForKey("missing");
    EXPECT_FALSE(moved());
    store->deleteValueForKey("name");
    EXPECT_TRUE(moved());
    // Writing to disk leaves the held values as they were, so readers have no reason to read
    // again.
    store->flush();
    EXPECT_FALSE(moved());
    // A reload counts as a change even when the file holds the same values, because the contents
    // have been read anew.
    store->reload();
    EXPECT_TRUE(moved());
    std::string other = h.writablePath() + "other/";
    files->createDirectory(other);
    files->setWritablePath(other);
    EXPECT_TRUE(moved());  // another folder's store
    EXPECT_EQ(store->getIntegerForKey("count", 0), 0);
}

// What the store file holds right now, read past the store itself.
std::string storedText(const testkit::Harness& h) {
    return FileUtils::getInstance()->getStringFromFile(h.writablePath() + UserDefault::fileName());
}

TEST_F(FilesTest, TheChangesOfOneFrameAreWrittenTogetherBeforeTheNextFrame) {
    UserDefault* store = UserDefault::getInstance();
    RefPtr<Node> ticker(Node::create());
    std::string during;
    // The callback runs inside the next frame, which makes it possible to look at the file while
    // that frame is still going on.
    ticker->scheduleOnce(
        [&](float) {
            for (int i = 0; i < 20; ++i) store->setIntegerForKey(("k" + std::to_string(i)).c_str(), i);
            store->setStringForKey("name", "farm");
            during = storedText(h);
            EXPECT_EQ(store->getIntegerForKey("k7"), 7);  // read back at once from memory
        },
        0, "set");
    h.step(1);
    // All 21 changes were made by then, yet the file had none of them; they go out together once
    // the frame's callbacks have run.
    EXPECT_EQ(during, "");  // nothing written while the frame ran
    EXPECT_FALSE(store->hasPendingChanges());
    std::string after = storedText(h);
    EXPECT_NE(after.find("k19"), std::string::npos) << after;
    EXPECT_NE(after.find("farm"), std::string::npos) << after;
    // a change between frames is on disk before the next frame runs anything
    store->setIntegerForKey("between", 5);
    std::string seen;
    // Reads the file from inside the following frame, so it sees what was written before that
    // frame's callbacks started.
    ticker->scheduleOnce([&](float) { seen = storedText(h); }, 0, "look");
    h.step(1);
    EXPECT_NE(seen.find("between"), std::string::npos) << seen;
    // setting what is stored already writes nothing
    store->setIntegerForKey("between", 5);
    EXPECT_FALSE(store->hasPendingChanges());
}

// A process killed right after a frame, or ending without one, keeps what it set.
TEST_F(FilesTest, StoredSettingsSurviveAKillAfterTheFrameAndAnExitWithoutOne) {
    struct Case {
        const char* what;
        bool inFrame;
    };
    for (const Case c : {Case{"killed after the frame", true}, Case{"exit without a frame", false}}) {
        // Output still buffered at the fork would be copied into the child and printed a second
        // time when the child exits.
        std::fflush(nullptr);
        // The child has its own copy of memory, so the file is the only way its settings can reach
        // the parent.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            UserDefault* store = UserDefault::getInstance();
            if (c.inFrame) {
                RefPtr<Node> ticker(Node::create());
                ticker->scheduleOnce([store](float) { store->setIntegerForKey("killed", 11); }, 0, "set");
                Director::getInstance()->mainLoop(1 / 60.f);
                ::raise(SIGKILL);
            }
            // Only the second case gets here, as the first child was killed above.
            store->setIntegerForKey("exited", 12);
            std::exit(0);  // no frame, no flush: the store writes at exit
        }
        int status = 0;
        // Waiting for the child ensures that it has finished writing before the file is read or
        // the next child starts.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (c.inFrame) {
            EXPECT_TRUE(WIFSIGNALED(status)) << c.what;
        } else {
            // A normal exit is required here; a child that crashed would not show that the store
            // writes on the way out.
            EXPECT_TRUE(WIFEXITED(status)) << c.what;
        }
    }
    UserDefault* store = UserDefault::getInstance();
    // The parent's memory knows nothing of the children's changes until it reads the file again.
    store->reload();
    // Both keys must be present, so the second child's write may not drop what the first one had
    // saved.
    EXPECT_EQ(store->getIntegerForKey("killed"), 11);
    EXPECT_EQ(store->getIntegerForKey("exited"), 12);
}

TEST_F(FilesTest, ValueConversions) {
    EXPECT_EQ(Value("12").asInt(), 12);
    // Text is parsed as a number, while a fraction is cut off and not rounded: 3.7 gives 3.
    EXPECT_EQ(Value(3.7).asInt(), 3);
    EXPECT_EQ(Value(true).asInt(), 1);
    // Text is judged by its meaning, not by being non-empty: "false" and "0" count as false.
    EXPECT_FALSE(Value("false").asBool());
    EXPECT_FALSE(Value("0").asBool());
    EXPECT_TRUE(Value("yes").asBool());
    EXPECT_EQ(Value(7).asString(), "7");
    EXPECT_EQ(Value().getType(), Value::Type::NONE);
    ValueMap inner{{"a", Value(1)}};
    Value copy(inner);
    // The map must arrive whole in the new value; the one it was moved from is not read again.
    Value moved(std::move(copy));
    EXPECT_EQ(moved.asValueMap().at("a").asInt(), 1);
    // Asking a number for a map gives an empty map instead of failing, so callers can look into a
    // value of the wrong type.
    EXPECT_TRUE(Value(5).asValueMap().empty());
}

}  // namespace

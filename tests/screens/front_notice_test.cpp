// The home screen tells the player when saved progress is at risk: a folder that takes no
// file, a file that cannot be read, a damaged file moved aside. The notice waits for its OK,
// then the map opens and the game goes on; a healthy store shows nothing.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <cstring>
#include <set>
#include <string>

#include "LevelsScene.h"
#include "MainScene.h"
#include "Utils.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/UserDefault.h"
#include "engine/sdl/Offscreen.h"
#include "engine/ui/TextBMFont.h"
#include "front_fixture.h"
#include "screens/render_support.h"

using namespace engine;
using front_test::FrontTest;

namespace {

int g_readError = 0;    // opens of the settings file for reading fail with it
int g_createError = 0;  // opens that create a file fail with it

int faultyOpen(const char* path, int flags, mode_t mode) {
    size_t n = std::strlen(path), m = std::strlen(UserDefault::fileName());
    bool settings = n >= m && std::strcmp(path + n - m, UserDefault::fileName()) == 0;
    if ((flags & O_ACCMODE) == O_RDONLY && settings && g_readError) {
        errno = g_readError;
        return -1;
    }
    if ((flags & O_CREAT) && g_createError) {
        errno = g_createError;
        return -1;
    }
    return ::open(path, flags, mode);
}

enum class Trouble { None, ReadOnlyFolder, UnreadableFile, DamagedFile };

struct HomeNotice : FrontTest {
    UserDefault* store = UserDefault::getInstance();
    std::string file() const { return harness->writablePath() + UserDefault::fileName(); }

    void SetUp() override {
        FrontTest::SetUp();
        g_readError = g_createError = 0;
        UserDefault::setFileCalls(UserDefault::FileCalls{faultyOpen, nullptr});
    }
    void TearDown() override {
        UserDefault::setFileCalls(UserDefault::FileCalls{});
        FrontTest::TearDown();
    }
    // The store as the game finds it at its start.
    void arrange(Trouble trouble) {
        storeProgress(12, 12);
        ASSERT_TRUE(store->flush());
        if (trouble == Trouble::ReadOnlyFolder) g_createError = EROFS;
        if (trouble == Trouble::UnreadableFile) g_readError = EACCES;
        if (trouble == Trouble::DamagedFile) {
            int fd = ::open(file().c_str(), O_WRONLY | O_TRUNC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, "<userDefault><e k=", 18), 18);
            ::close(fd);
        }
        store->reload();
    }
    MainScene* openHome() {
        loadSheets();
        Director::getInstance()->runWithScene(MainScene::createScene());
        step();
        return runningLayer<MainScene>();
    }
    static Node* find(MainScene* home, const char* name) { return Utils::seekNodeByName(home, name); }
    static std::string text(MainScene* home, const char* name) {
        auto* label = dynamic_cast<ui::TextBMFont*>(find(home, name));
        return label ? label->getString() : "<no label>";
    }
    // The words on one line: a break after a '/' is inside a path, any other was a space.
    static std::string flat(const std::string& s) {
        std::string out;
        for (char c : s) {
            if (c != '\n') out += c;
            else if (out.empty() || out.back() != '/') out += ' ';
        }
        return out;
    }
    static bool shown(Node* node) {
        for (; node; node = node->getParent())
            if (!node->isVisible()) return false;
        return true;
    }
    void pressOk(MainScene* home) {
        Node* ok = find(home, "btn_notice_ok");
        ASSERT_NE(ok, nullptr);
        Size size = ok->getContentSize();
        harness->tap(ok->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
    }
};

TEST_F(HomeNotice, EachRiskToSavedProgressIsToldAndThePlayerGoesOn) {
    struct Case {
        Trouble trouble;
        const char* title;
        const char* words;  // what happened
        bool folder, file, rescue;
    };
    const Case cases[] = {
        {Trouble::ReadOnlyFolder, "PROGRESS CANNOT BE SAVED", "cannot write to its folder (Read-only file system)",
         true, false, false},
        {Trouble::UnreadableFile, "SAVED PROGRESS NOT READ", "could not be read (Permission denied)", false, true,
         false},
        {Trouble::DamagedFile, "SAVED PROGRESS DAMAGED", "was damaged and is kept as:", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(arrange(c.trouble));
        MainScene* home = openHome();
        ASSERT_NE(home, nullptr);
        ASSERT_NE(home->m_notice, nullptr);
        EXPECT_TRUE(shown(find(home, "txt_notice_text")));
        EXPECT_EQ(text(home, "txt_notice_title"), c.title);
        std::string words = flat(text(home, "txt_notice_text"));
        EXPECT_NE(words.find(c.words), std::string::npos) << words;
        StoreStatus status = store->getStatus();
        for (const auto& [wanted, path] : {std::pair{c.folder, status.folder}, std::pair{c.file, status.file},
                                           std::pair{c.rescue, file() + ".damaged-1"}}) {
            if (wanted) {
                EXPECT_NE(words.find(path), std::string::npos) << path << " not in: " << words;
            }
        }
        EXPECT_TRUE(words.find("start the game again") != std::string::npos ||
                    words.find("backup copy can be put") != std::string::npos)
            << "no word on what to do: " << words;

        advance(3);  // the notice waits for the player
        EXPECT_EQ(runningName(), "MainScene");
        pressOk(home);
        EXPECT_FALSE(shown(find(home, "txt_notice_text")));
        EXPECT_EQ(home->m_notice, nullptr);
        step(2);
        EXPECT_NE(runningLayer<LevelsScene>(), nullptr) << "the map follows the OK";
    }
}

TEST_F(HomeNotice, TheMapFollowsTheTwoSecondsWhenTheOkCameFirst) {
    arrange(Trouble::UnreadableFile);
    MainScene* home = openHome();
    ASSERT_NE(home, nullptr);
    pressOk(home);
    step();
    EXPECT_EQ(runningName(), "MainScene");
    advance(2.1f);
    EXPECT_NE(runningLayer<LevelsScene>(), nullptr);
}

TEST_F(HomeNotice, AHealthyStoreShowsNoNotice) {
    arrange(Trouble::None);
    MainScene* home = openHome();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->m_notice, nullptr);
    EXPECT_FALSE(shown(find(home, "txt_notice_text")));
    advance(2.1f);
    EXPECT_NE(runningLayer<LevelsScene>(), nullptr);
}

TEST_F(HomeNotice, TheWayOutShowsNoNotice) {
    arrange(Trouble::ReadOnlyFolder);
    MainScene::do_exit = true;
    MainScene* home = openHome();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->m_notice, nullptr);
}

// Drawn at the two widths the game meets, for looking at; the panel must lie inside the
// visible area and be drawn (its cream board, the OK button's green).
struct HomeNoticeDrawn : HomeNotice {
    std::unique_ptr<sdl::OffscreenRenderer> screen;
    void TearDown() override {
        screen.reset();
        HomeNotice::TearDown();
    }
    void drawAt(int width) {
        Director::getInstance()->getOpenGLView()->setFrameSize(static_cast<float>(width), 1280);
        screen = std::make_unique<sdl::OffscreenRenderer>(width, 1280);
        ASSERT_TRUE(screen->isValid());
        screen->attach();  // before any picture loads, so every texture keeps its pixels
        ASSERT_NO_FATAL_FAILURE(arrange(Trouble::DamagedFile));
        MainScene* home = openHome();
        ASSERT_NE(home, nullptr);
        advance(0.5f);
        Image image;
        ASSERT_NO_FATAL_FAILURE(screens_render::drawAndSave(
            *screen, screens_render::pictureDir() + "front_home_notice_" + std::to_string(width) + ".png", image));
        Vec2 origin = Director::getInstance()->getVisibleOrigin();
        Size visible = Director::getInstance()->getVisibleSize();
        // one design unit a pixel: the frame is as high as the design
        auto at = [&](Node* node, Vec2 local) {
            Vec2 p = node->convertToWorldSpace(local);
            int x = static_cast<int>(p.x - origin.x), y = static_cast<int>(1280 - p.y);
            const unsigned char* px = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            return std::array<int, 3>{px[0], px[1], px[2]};
        };
        Node* panel = find(home, "home_notice_panel");
        ASSERT_NE(panel, nullptr);
        Size size = panel->getContentSize();
        Vec2 lo = panel->convertToWorldSpace(Vec2(0, 0)),
             hi = panel->convertToWorldSpace(Vec2(size.width, size.height));
        EXPECT_GE(lo.x, origin.x);
        EXPECT_LE(hi.x, origin.x + visible.width);
        EXPECT_GE(lo.y, origin.y);
        EXPECT_LE(hi.y, origin.y + visible.height);
        auto board = at(panel, Vec2(45, 300));  // cream, left of the lines of text
        EXPECT_GT(board[0], 200);
        EXPECT_GT(board[1], 190);
        auto button = at(find(home, "btn_notice_ok"), Vec2(30, 44));  // green, left of the word
        EXPECT_GT(button[1], button[0] + 40);
        EXPECT_GT(button[1], button[2] + 40);
    }
};

TEST_F(HomeNoticeDrawn, AtVisibleWidth720) { drawAt(720); }

TEST_F(HomeNoticeDrawn, AtVisibleWidth800) { drawAt(800); }

}  // namespace

// The promotion views: their rotations over the tables and the stored counters, and their taps.
#include <climits>

#include "StageFileUtils.h"
#include "ads/AdFixture.h"
#include "engine/Image.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "norrim/AdScene.h"

namespace adtest {
namespace {

using engine::EventKeyboard;
using norrim::SDK;

// Drives the promotion views in process against tables served by the fixture. A test loads a
// table, calls a show method, finds the placed node on `screen` by its tag, and compares slot
// counters, pixels and the addresses that taps hand to the host. The tags here must equal the ones
// the views place their nodes under. Two counters, "loading_num" and "exit_num", are stored and
// outlast a run; the others are SDK members. SDK::status is shared by the whole process, so a test
// that raises it has to put it back to 0.
constexpr int kTagBanner = 1000000;
constexpr int kTagExit = 1000001;
constexpr int kTagLoading = 1000002;
constexpr int kTagIcon = 1000003;
constexpr int kTagPause = 1000004;
constexpr int kTagFail = 1000005;

// Apps "a0", "a1", ... each with the listed kinds of picture (version 1).
std::vector<Entry> apps(const std::vector<std::vector<int>>& kinds) {
    // The position in the outer list becomes the table slot, and an empty inner list still makes
    // an entry. So {{}, {icon}, {}} gives three entries with the icon in slot 1, and tests can
    // compare a slot counter directly with the number in the id.
    std::vector<Entry> entries;
    for (size_t i = 0; i < kinds.size(); ++i) {
        Entry e{"a" + std::to_string(i), "com.example.a" + std::to_string(i), {}, {}};
        for (int kind : kinds[i]) e.pictures[kind] = 1;
        entries.push_back(e);
    }
    return entries;
}

std::vector<int> every() { return {0, 1, 2, 3, 4, 5, 6}; }

struct ViewsTest : AdTest {
    engine::Layer* screen = nullptr;

    // The fixture's SetUp has to come first, because the running scene that takes `screen` is used
    // right after it.
    void SetUp() override {
        AdTest::SetUp();
        screen = engine::Layer::create();
        engine::Director::getInstance()->getRunningScene()->addChild(screen);
        h->step(1);
    }

    // The ASSERT leaves only this helper, not the test that called it. After a failed load the
    // test body still goes on, so look at this failure first when later ones follow.
    void load(const std::vector<Entry>& entries) {
        serve(1, entries);
        run();
        ASSERT_TRUE(sdk()->isLoaded());
    }

    // The first pixel of what a sprite shows, as 0xRRGGBBAA.
    static uint32_t colourOf(engine::Node* node) {
        auto* sprite = dynamic_cast<engine::Sprite*>(node);
        // A node that is no sprite, or has no texture, gives 0, which differs from any opaque
        // colour and so fails the comparison instead of crashing.
        if (!sprite || !sprite->getTexture()) return 0;
        const auto& px = sprite->getTexture()->getPixels();
        return (uint32_t(px[0]) << 24) | (uint32_t(px[1]) << 16) | (uint32_t(px[2]) << 8) | px[3];
    }
    // Builds the expected colour from the fixture's own picture for this id and kind. The version
    // is fixed at 1 to match what apps() puts in the table; an entry with another version would
    // need it passed in.
    static uint32_t colourFor(const std::string& id, int kind) {
        std::string png = pictureFor(id, kind, 1);
        engine::Image image;
        std::string error;
        image.decode(reinterpret_cast<const unsigned char*>(png.data()), png.size(), error);
        const auto& px = image.rgba;
        return (uint32_t(px[0]) << 24) | (uint32_t(px[1]) << 16) | (uint32_t(px[2]) << 8) | px[3];
    }
    // The picture item of a view placed on `screen` under `tag`.
    engine::MenuItemSprite* itemUnder(int tag) {
        engine::Node* placed = screen->getChildByTag(tag);
        if (!placed) return nullptr;
        // Follows only the first child at each level, so the picture item must be the first child
        // of whatever the view wraps it in. An item behind an earlier sibling is not found and
        // gives nullptr.
        for (engine::Node* n = placed; n;) {
            if (auto* item = dynamic_cast<engine::MenuItemSprite*>(n)) return item;
            n = n->getChildren().empty() ? nullptr : n->getChildren().front();
        }
        return nullptr;
    }
    size_t placedWithTag(int tag) const {
        // Counts by hand because several nodes may share one tag: icon, pause, fail and loading
        // add a node per call, while exit and banner keep a single one.
        size_t n = 0;
        for (engine::Node* c : screen->getChildren()) n += c->getTag() == tag;
        return n;
    }
    // Gives the middle of the node in world coordinates, the point to tap. Half the content size
    // is taken in the node's own space first, so the position and scale of its parents are
    // included.
    static engine::Vec2 worldOf(engine::Node* node) {
        engine::AffineTransform t = node->getNodeToWorldTransform();
        engine::Size size = node->getContentSize();
        return t.apply(engine::Vec2(size.width / 2, size.height / 2));
    }
};

// ---- icon, pause and fail ----

TEST_F(ViewsTest, IconSkipsEntriesWithoutAPictureAndMovesOn) {
    load(apps({{}, {norrim::kKindIcon}, {}}));
    sdk()->showIconAd(screen, engine::Vec2(100, 1100));
    // Slot 0 has no icon and is passed over, slot 1 is shown, and the next search starts at 2.
    // That slot is empty too, so the second call runs off the end, starts again at 0 and comes
    // back to 1.
    EXPECT_EQ(sdk()->m_icon_cur, 1);
    EXPECT_EQ(sdk()->m_icon_next, 2);
    ASSERT_NE(itemUnder(kTagIcon), nullptr);
    EXPECT_EQ(colourOf(itemUnder(kTagIcon)->getNormalImage()), colourFor("a1", norrim::kKindIcon));

    // The next call wraps round to the one entry with an icon, and adds another node.
    sdk()->showIconAd(screen, engine::Vec2(100, 900));
    EXPECT_EQ(sdk()->m_icon_cur, 1);
    EXPECT_EQ(placedWithTag(kTagIcon), 2u);
}

TEST_F(ViewsTest, IconPlacesNothingWhenNoEntryHasOne) {
    load(apps({{}, {}, {}}));
    sdk()->showIconAd(screen, engine::Vec2(100, 1100));
    EXPECT_EQ(placedWithTag(kTagIcon), 0u);
    // The search stops one past the last of three entries. The second call starts from there and
    // must also come to an end, though wrapping round finds nothing either.
    EXPECT_EQ(sdk()->m_icon_next, 3);
    sdk()->showIconAd(screen, engine::Vec2(100, 1100));
    EXPECT_EQ(placedWithTag(kTagIcon), 0u);
}

// One view described by pointers to members, so that a single test body can drive icon, pause and
// fail. A view fits here only if its counters are int members of SDK and its show method takes a
// node and a point.
struct Rotating {
    const char* name;
    int kind;
    int tag;
    int SDK::*next;
    int SDK::*cur;
    void (SDK::*show)(engine::Node*, const engine::Vec2&);
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct. It has to stay in the namespace of Rotating.
void PrintTo(const Rotating& r, std::ostream* os) { *os << r.name; }

class RotationTest : public ViewsTest, public ::testing::WithParamInterface<Rotating> {};

TEST_P(RotationTest, TurnsOverTheFreshTableAndWrapsFromAnySlot) {
    const Rotating& v = GetParam();
    load(apps({every(), every(), every()}));
    std::vector<int> shown;
    for (int i = 0; i < 5; ++i) {
        (sdk()->*v.show)(screen, engine::Vec2(400, 400));
        shown.push_back(sdk()->*v.cur);
    }
    // Five calls over three entries: 0, 1, 2, then round to 0 and 1. No call removes an earlier
    // node, hence five under the tag.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(placedWithTag(v.tag), 5u);

    // A slot outside the table counts as empty: the rotation starts again from the first entry.
    for (int bad : {3, 49, 50, 51, 1000, -1, -50, INT_MAX, INT_MIN}) {
        // Written straight into the counter, as no series of calls would reach most of these
        // values. 3 is the first slot past this table, 49 to 51 lie around the end of a full one,
        // and INT_MAX would overflow if it were raised before being checked.
        sdk()->*v.next = bad;
        (sdk()->*v.show)(screen, engine::Vec2(400, 400));
        EXPECT_EQ(sdk()->*v.cur, 0) << bad;
        EXPECT_EQ(sdk()->*v.next, 1) << bad;
    }
}

INSTANTIATE_TEST_SUITE_P(Views, RotationTest,
                         ::testing::Values(Rotating{"Icon", norrim::kKindIcon, kTagIcon, &SDK::m_icon_next,
                                                    &SDK::m_icon_cur, &SDK::showIconAd},
                                           Rotating{"Pause", norrim::kKindPause, kTagPause, &SDK::m_pause_next,
                                                    &SDK::m_pause_cur, &SDK::showPauseAd},
                                           Rotating{"Fail", norrim::kKindFail, kTagFail, &SDK::m_fail_next,
                                                    &SDK::m_fail_cur, &SDK::showFailAd}),
                         [](const ::testing::TestParamInfo<Rotating>& info) { return std::string(info.param.name); });

TEST_F(ViewsTest, PauseAndFailSitAtTheirPointAndOnlyPausePulses) {
    load(apps({every()}));
    sdk()->showPauseAd(screen, engine::Vec2(200, 300));
    sdk()->showFailAd(screen, engine::Vec2(500, 600));
    ASSERT_NE(itemUnder(kTagPause), nullptr);
    ASSERT_NE(itemUnder(kTagFail), nullptr);
    // The point is the position of the item itself, not of a node around it, and this is why other
    // tests can tap at the very point they passed to the show call.
    EXPECT_EQ(itemUnder(kTagPause)->getPosition(), engine::Vec2(200, 300));
    EXPECT_EQ(itemUnder(kTagFail)->getPosition(), engine::Vec2(500, 600));
    EXPECT_EQ(itemUnder(kTagPause)->getNumberOfRunningActions(), 1);
    EXPECT_EQ(itemUnder(kTagFail)->getNumberOfRunningActions(), 0);
    EXPECT_EQ(screen->getChildByTag(kTagPause)->getLocalZOrder(), 1000000);
}

// ---- taps ----

TEST_F(ViewsTest, TappingAPromotionOpensTheAppsStorePageThroughTheHost) {
    load(apps({every(), every()}));
    sdk()->showPauseAd(screen, engine::Vec2(200, 300));
    sdk()->showPauseAd(screen, engine::Vec2(600, 300));
    h->step(1);
    // The first call placed a0 at x 200 and the second a1 at x 600. Tapping the newer one first
    // and the older one second shows that each item keeps its own slot.
    h->tap(engine::Vec2(600, 300));
    h->tap(engine::Vec2(200, 300));
    // Each opens the app it shows, though the view has placed another since the first.
    EXPECT_EQ(hostUrls(),
              (std::vector<std::string>{"market://details?id=com.example.a1", "market://details?id=com.example.a0"}));
    // The second show call had left this at 1; the tap on the older item sets it to the slot that
    // item shows.
    EXPECT_EQ(sdk()->m_pause_cur, 0);
}

TEST_F(ViewsTest, TappingTheIconOpensItsLinkAndShowsTheNextIcon) {
    load(apps({every(), every()}));
    sdk()->showIconAd(screen, engine::Vec2(150, 1100));
    // The pointer stays in use over both taps, because a tap changes the picture of this same item
    // and does not place a new one.
    engine::MenuItemSprite* icon = itemUnder(kTagIcon);
    ASSERT_NE(icon, nullptr);
    // Another view places its item after the icon, and goes away again.
    sdk()->showPauseAd(screen, engine::Vec2(400, 400));
    screen->removeChildByTag(kTagPause);
    h->step(2);

    h->tap(worldOf(icon));
    EXPECT_EQ(hostUrls(), (std::vector<std::string>{"market://details?id=com.example.a0"}));
    EXPECT_EQ(colourOf(icon->getNormalImage()), colourFor("a1", norrim::kKindIcon));
    EXPECT_EQ(sdk()->m_icon_cur, 1);

    // The counter now stands at slot 1, so this tap opens a1, and with two entries the following
    // icon is a0 again.
    h->tap(worldOf(icon));
    EXPECT_EQ(hostUrls().back(), "market://details?id=com.example.a1");
    EXPECT_EQ(colourOf(icon->getNormalImage()), colourFor("a0", norrim::kKindIcon));

    // The item kept for the icon handler is held, not left dangling, after its node went.
    sdk()->menuIconCallback(nullptr);
    h->step(2);
}

TEST_F(ViewsTest, OpeningAnEmptyOrForeignSlotFallsBackToTheFirstEntry) {
    load(apps({every(), every()}));
    for (int slot : {1, 5, 49, 50, -1, INT_MAX}) {
        int s = slot;
        // The slot goes in by pointer and is corrected in place: 1 stays 1, while 5, 49, 50, -1
        // and INT_MAX come back as 0. Each of the six calls still opens a page.
        sdk()->openURLByNum(&s, norrim::kKindBanner);
        EXPECT_EQ(s, slot == 1 ? 1 : 0);
    }
    EXPECT_EQ(hostUrls().size(), 6u);
    EXPECT_EQ(hostUrls()[0], "market://details?id=com.example.a1");
    EXPECT_EQ(hostUrls()[1], "market://details?id=com.example.a0");
}

// ---- loading: the cached table and "loading_num" ----

struct LoadingCase {
    int stored;
    int shown;
    int storedAfter;
};

TEST_F(ViewsTest, LoadingTurnsOverTheCachedTableFromTheStoredSlot) {
    load(apps({every(), every(), every()}));
    // Later runs find the server gone: only the cached table is there.
    server.setAnswer(configPath(), HttpAnswer::text(503, "down"));
    const std::vector<LoadingCase> cases = {{0, 0, 1},  {1, 1, 2},    {2, 2, 3},  {3, 0, 1},       {49, 0, 1},
                                            {50, 0, 1}, {1000, 0, 1}, {-7, 0, 1}, {INT_MAX, 0, 1}, {INT_MIN, 0, 1}};
    for (const LoadingCase& c : cases) {
        // Each case needs a run of its own, since the loading view takes the stored slot once per
        // run. The value is saved after the start and before the show call, which is when it is
        // read.
        startRun();
        ASSERT_EQ(sdk()->m_cached_count, 3);
        StageFileUtils::saveIntegerDataToSD("loading_num", c.stored);
        sdk()->showLoadingAd(screen, engine::Vec2(400, 200));
        EXPECT_EQ(sdk()->m_loading_cur, c.shown) << c.stored;
        // The default of -99 is no expected value, so a counter that was never stored cannot pass.
        EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("loading_num", -99), c.storedAfter) << c.stored;
    }
    EXPECT_EQ(placedWithTag(kTagLoading), cases.size());
}

TEST_F(ViewsTest, LoadingShowsNothingMoreOnceItPassedTheLastCachedEntry) {
    load(apps({every(), every()}));
    startRun();
    StageFileUtils::saveIntegerDataToSD("loading_num", 1);
    // Slot 1 is the last of two entries, so this call shows it and stores 2. The second call in
    // the same run finds nothing at 2 and, unlike the other rotations, does not wrap.
    sdk()->showLoadingAd(screen, engine::Vec2(400, 200));
    EXPECT_EQ(placedWithTag(kTagLoading), 1u);
    sdk()->showLoadingAd(screen, engine::Vec2(400, 200));
    EXPECT_EQ(placedWithTag(kTagLoading), 1u);
    // The next run starts again from the stored slot (2, past the end: the first entry).
    startRun();
    sdk()->showLoadingAd(screen, engine::Vec2(400, 200));
    EXPECT_EQ(placedWithTag(kTagLoading), 2u);
    EXPECT_EQ(sdk()->m_loading_cur, 0);
}

TEST_F(ViewsTest, LoadingSkipsCachedEntriesWithoutItsPicture) {
    load(apps({{norrim::kKindIcon}, {norrim::kKindLoading}, {norrim::kKindIcon}}));
    // The first run only fills the cache; the loading view draws from the cached table, which is
    // there from the second run on. Slot 0 has no loading picture, so slot 1 is shown and 2 is
    // stored.
    startRun();
    sdk()->showLoadingAd(screen, engine::Vec2(400, 200));
    EXPECT_EQ(sdk()->m_loading_cur, 1);
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("loading_num", -1), 2);
}

TEST_F(ViewsTest, TappingTheLoadingPromotionBeforeTheFreshTableOpensNothing) {
    load(apps({every()}));
    // With the config refused, this run has the cached table but no fresh one. The picture can
    // still be shown, but a tap has no fresh entry to take a link from.
    server.setAnswer(configPath(), HttpAnswer::text(404, "gone"));
    startRun();
    sdk()->showLoadingAd(screen, engine::Vec2(400, 200));
    h->step(1);
    h->tap(engine::Vec2(400, 200));
    EXPECT_TRUE(hostUrls().empty());
}

// ---- exit: "exit_num" ----

TEST_F(ViewsTest, ExitTurnsOverTheFreshTableFromTheStoredSlot) {
    load(apps({every(), every(), every()}));
    const std::vector<LoadingCase> cases = {{0, 0, 1},  {1, 1, 2},  {2, 2, 3},       {3, 0, 1},      {49, 0, 1},
                                            {50, 0, 1}, {-1, 0, 1}, {INT_MAX, 0, 1}, {INT_MIN, 0, 1}};
    for (const LoadingCase& c : cases) {
        // No new run is needed here: the exit view reads its stored slot on every call, so all
        // cases can share one run.
        StageFileUtils::saveIntegerDataToSD("exit_num", c.stored);
        sdk()->showExit(screen);
        EXPECT_EQ(sdk()->m_exit_cur, c.shown) << c.stored;
        EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("exit_num", -99), c.storedAfter) << c.stored;
        // It replaces its own earlier dialog.
        EXPECT_EQ(placedWithTag(kTagExit), 1u);
    }
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());
    EXPECT_EQ(SDK::status, 0);
}

TEST_F(ViewsTest, ExitSkipsEntriesWithoutAnExitPicture) {
    load(apps({{norrim::kKindIcon}, every()}));
    sdk()->showExit(screen);
    EXPECT_EQ(sdk()->m_exit_cur, 1);
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("exit_num", -1), 2);
}

TEST_F(ViewsTest, ExitWithoutPromotionsEndsTheGame) {
    load(apps({{norrim::kKindIcon}}));
    // The only entry has an icon and no exit picture, so there is no dialog to place, and the call
    // ends the game at once without waiting for a tap.
    sdk()->showExit(screen);
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
    // Through the game's one way out, which stores the economy first.
    EXPECT_TRUE(h->logged("LifeSystem"));
}

TEST_F(ViewsTest, ExitDialogButtons) {
    load(apps({every()}));
    sdk()->showExit(screen);
    engine::Node* menu = screen->getChildByTag(kTagExit);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getChildren().size(), 3u);
    // The three children are told apart by position alone: picture, yes, no. Changing the order in
    // which the dialog adds them breaks this test and the last tap below.
    engine::Node* picture = menu->getChildren()[0];
    engine::Node* yes = menu->getChildren()[1];
    engine::Node* no = menu->getChildren()[2];
    // Full width, both buttons 5 points above the picture's lower edge.
    EXPECT_FLOAT_EQ(picture->getBoundingBox().size.width, 800);
    EXPECT_FLOAT_EQ(yes->getBoundingBox().getMinY(), picture->getBoundingBox().getMinY() + 5);
    EXPECT_FLOAT_EQ(no->getBoundingBox().getMinY(), picture->getBoundingBox().getMinY() + 5);
    EXPECT_FLOAT_EQ(no->getPositionX() - yes->getPositionX(), 200);
    h->step(1);

    // 40 points above the middle of the picture, clear of the two buttons near its lower edge. The
    // dialog stays open after this tap, which is why "no" can be tapped next.
    h->tap(worldOf(picture) + engine::Vec2(0, 40));
    EXPECT_EQ(hostUrls(), (std::vector<std::string>{"market://details?id=com.example.a0"}));
    h->tap(worldOf(no));
    EXPECT_EQ(screen->getChildByTag(kTagExit), nullptr);
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());

    sdk()->showExit(screen);
    h->step(1);
    // The earlier `yes` belonged to the dialog that "no" removed, so the button is looked up again
    // in the new one.
    h->tap(worldOf(screen->getChildByTag(kTagExit)->getChildren()[1]));
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
}

// ---- banner ----

TEST_F(ViewsTest, BannerComesOnTheFourthTickThenEveryThirty) {
    load(apps({every(), every()}));
    sdk()->showBanner(screen);
    stepSeconds(3);
    EXPECT_EQ(screen->getChildByTag(kTagBanner), nullptr);
    stepSeconds(1);
    ASSERT_NE(itemUnder(kTagBanner), nullptr);
    EXPECT_EQ(sdk()->m_banner_cur, 0);
    // Full width, on the lower edge.
    engine::Rect box = itemUnder(kTagBanner)->getBoundingBox();
    EXPECT_FLOAT_EQ(box.size.width, 800);
    EXPECT_NEAR(box.getMinY(), 0, 1e-3);

    // The count starts afresh when a banner is placed: 29 more ticks leave slot 0 in place and the
    // 30th brings slot 1. The old node is replaced, so the tag is still found once.
    stepSeconds(29);
    EXPECT_EQ(sdk()->m_banner_cur, 0);
    stepSeconds(1);
    EXPECT_EQ(sdk()->m_banner_cur, 1);
    EXPECT_EQ(placedWithTag(kTagBanner), 1u);

    // Ticks while another view holds the client do not count.
    SDK::status = 1;
    // These ten ticks are lost and not made up for. After the status is back at 0, a full 29 + 1
    // ticks are needed before the banner turns from slot 1 round to 0.
    stepSeconds(10);
    SDK::status = 0;
    stepSeconds(29);
    EXPECT_EQ(sdk()->m_banner_cur, 1);
    stepSeconds(1);
    EXPECT_EQ(sdk()->m_banner_cur, 0);
}

// ---- full screen ----

TEST_F(ViewsTest, FullScreenPromotionIsASceneOfItsOwn) {
    load(apps({every(), every()}));
    engine::Director* director = engine::Director::getInstance();
    // Later counts are compared with this one, so the test does not depend on how many scenes the
    // fixture has already pushed.
    size_t scenes = director->getSceneCount();
    sdk()->showAd();
    h->advance(1);
    EXPECT_EQ(director->getSceneCount(), scenes + 1);
    EXPECT_EQ(sdk()->m_full_cur, 0);

    // The menu key pushes one more; key 7 closes one; the back key does nothing.
    h->key(static_cast<EventKeyboard::KeyCode>(18));
    h->advance(1);
    EXPECT_EQ(director->getSceneCount(), scenes + 2);
    EXPECT_EQ(sdk()->m_full_cur, 1);
    h->key(static_cast<EventKeyboard::KeyCode>(6));
    h->advance(0.5f);
    EXPECT_EQ(director->getSceneCount(), scenes + 2);
    h->key(static_cast<EventKeyboard::KeyCode>(7));
    h->advance(0.5f);
    EXPECT_EQ(director->getSceneCount(), scenes + 1);

    // The picture fills the screen and opens its app; the close button closes.
    h->tap(engine::Vec2(400, 640));
    // The upper scene, showing slot 1, has been closed by key 7. The tap reaches the first scene,
    // which opens its own app a0.
    EXPECT_EQ(hostUrls(), (std::vector<std::string>{"market://details?id=com.example.a0"}));
    h->tap(engine::Vec2(750, 1230));
    h->advance(0.5f);
    EXPECT_EQ(director->getSceneCount(), scenes);
    EXPECT_FALSE(director->isEnded());
}

TEST_F(ViewsTest, AFullTableKeepsEveryRotationGoing) {
    // With all slots in use there is no empty one at the end to stop a search, so the wrap has to
    // come from the slot limit itself.
    std::vector<std::vector<int>> kinds(norrim::kMaxAds, {norrim::kKindExit, norrim::kKindFull, norrim::kKindBanner});
    load(apps(kinds));
    ASSERT_EQ(SDK::ad_length, norrim::kMaxAds);
    engine::Director* director = engine::Director::getInstance();
    size_t scenes = director->getSceneCount();
    // After the last slot the full-screen, exit and banner rotations start again from the first.
    for (int bad : {49, 50, -1, INT_MAX}) {
        sdk()->m_full_next = bad;
        sdk()->showAd();
        h->advance(1);
        EXPECT_EQ(director->getSceneCount(), scenes + 1) << bad;
        // 49 is the last valid slot of a full table and is shown as it is; 50, -1 and INT_MAX lie
        // outside and give 0.
        EXPECT_EQ(sdk()->m_full_cur, bad == 49 ? 49 : 0) << bad;
        // Takes the pushed scene off again, so that `scenes + 1` holds in every round.
        director->popScene();
        h->advance(1);
    }
    // Both the member and the stored counter are set past the end, so the search starts out of
    // range whichever of them it takes.
    sdk()->m_exit_next = 50;
    StageFileUtils::saveIntegerDataToSD("exit_num", 50);
    sdk()->showExit(screen);
    EXPECT_NE(screen->getChildByTag(kTagExit), nullptr);
    EXPECT_EQ(sdk()->m_exit_cur, 0);

    sdk()->showBanner(screen);
    // Set after showBanner but before the fourth tick, because the banner picks its slot when the
    // tick comes and not in the call.
    sdk()->m_banner_next = 50;
    stepSeconds(4);
    EXPECT_EQ(sdk()->m_banner_cur, 0);
    EXPECT_EQ(sdk()->m_banner_next, 1);
    EXPECT_NE(screen->getChildByTag(kTagBanner), nullptr);
    EXPECT_EQ(SDK::status, 0);
}

TEST_F(ViewsTest, ViewsWithAnEmptyTablePlaceNothing) {
    serve(1, {});
    run();
    sdk()->showIconAd(screen, engine::Vec2(1, 1));
    sdk()->showPauseAd(screen, engine::Vec2(1, 1));
    sdk()->showFailAd(screen, engine::Vec2(1, 1));
    sdk()->showLoadingAd(screen, engine::Vec2(1, 1));
    sdk()->showAd();
    sdk()->showBanner(screen);
    // Long enough for the first banner tick at 4 seconds and the repeat at 34, so a late banner
    // would be noticed as well.
    stepSeconds(40);
    EXPECT_TRUE(screen->getChildren().empty());
    EXPECT_TRUE(h->logged("banner not found"));
    EXPECT_TRUE(h->logged("ad not found"));
}

}  // namespace
}  // namespace adtest

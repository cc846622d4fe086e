// Utils: the codec around the data files, node lookup, dates; VisibleRect; CommonFunc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "BaseData.h"
#include "CommonFunc.h"
#include "Utils.h"
#include "VisibleRect.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Node.h"
#include "engine/RenderTexture.h"
#include "engine/testing/Harness.h"

namespace {

using engine::Node;

// The harness supplies the writable folder, and files written by Utils are read back from there
// through the engine's own file layer.
struct UtilsTest : ::testing::Test {
    engine::testkit::Harness harness;
    std::string writable(const std::string& name) { return harness.writablePath() + name; }
    std::string readWritable(const std::string& name) {
        return engine::FileUtils::getInstance()->getStringFromFile(writable(name));
    }
};

// decode must undo BaseData::saveData exactly. A trailing newline is ignored, and empty or foreign
// text gives an empty string, not an error.
TEST_F(UtilsTest, DecodeIsTheDataCodec) {
    std::string json = "{\"levels\":[1,2,3]}";
    std::string text = BaseData::saveData(json.data(), static_cast<unsigned int>(json.size()));
    EXPECT_EQ(Utils::decode(text), json);
    EXPECT_EQ(Utils::decode(text + "\n"), json);
    EXPECT_EQ(Utils::decode(""), "");
    EXPECT_EQ(Utils::decode("{\"plain\": \"json\"}"), "");  // not our encoding: nothing before '{'
}

TEST_F(UtilsTest, EncodeWritesTheEncodingIntoTheWritableFolder) {
    // The explicit length is what carries the zero byte into the string; built from the bare
    // literal, the content would end after the first letter. The byte 0xff checks that values
    // above ASCII survive as well.
    std::string content("a\0b\xff tail", 8);
    Utils::encode(content, "e_x.json");
    EXPECT_TRUE(harness.logged("save file success:" + writable("e_x.json") + "."));
    std::string stored = readWritable("e_x.json");
    // The file must hold the codec's output and nothing more, so anything that reads data files
    // through decode can read it.
    EXPECT_EQ(stored, BaseData::saveData(content.data(), static_cast<unsigned int>(content.size())));
    EXPECT_EQ(Utils::decode(stored), content);
}

// encode does not create folders. The failure shows only in the log, so the test also makes sure
// that success was not reported.
TEST_F(UtilsTest, EncodeIntoAMissingFolderOnlyLogs) {
    Utils::encode("x", "missing/e_x.json");
    EXPECT_TRUE(harness.logged("save file error."));
    EXPECT_FALSE(harness.logged("save file success"));
}

TEST_F(UtilsTest, EncodeFileFindsItsSourceThroughTheLookup) {
    std::string root = harness.writablePath() + "res/";
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->createDirectory(root + "data");
    // The final newline belongs to the content here and must come back after decoding, unlike a
    // newline added after the encoded text, which decode drops.
    files->writeStringToFile("{\"k\":1}\n", root + "data/plain.json");
    files->setDefaultResourceRootPath(root);
    // No bg folder exists under the root, so the lookup has to move on to the second entry to find
    // the file.
    files->setSearchResolutionsOrder({"bg", "data"});
    Utils::encodeFile("plain.json", "e_plain.json");
    EXPECT_EQ(Utils::decode(readWritable("e_plain.json")), "{\"k\":1}\n");

    // A source that is not found must leave no output behind, not even an empty file.
    Utils::encodeFile("absent.json", "e_absent.json");
    EXPECT_TRUE(harness.logged("encodeFile: no file absent.json"));
    EXPECT_FALSE(files->isFileExist(writable("e_absent.json")));
}

TEST_F(UtilsTest, MassupKeepsEveryCharacterOnce) {
    // massup takes its seed from the clock. Holding the clock still keeps the two equal-seed calls
    // below from falling on either side of a second's change.
    engine::setWallClock([] { return static_cast<time_t>(1700000000); });
    for (std::string text :
         {std::string(""), std::string("a"), std::string("hello, world"), std::string("aaabbbccc%s%d")}) {
        std::string mixed = Utils::massup(text);
        // Sorting both strings compares their characters regardless of order, so a lost or doubled
        // character shows up. The text with percent signs also has to pass through the log
        // unharmed, since massup logs its result.
        std::string a = text, b = mixed;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << text;
    }
    // One seed per second: the same text in the same second mixes the same way.
    EXPECT_EQ(Utils::massup("abcdefgh"), Utils::massup("abcdefgh"));
    // The count below must cover this one call, so the lines of the earlier calls are dropped
    // first.
    harness.clearLogs();
    std::string last = Utils::massup("xyz");
    // Three characters mean three picks, and the result line makes four.
    EXPECT_EQ(harness.logs().size(), 4u);  // one line per pick and the result
    EXPECT_EQ(harness.logs().back(), last);
}

// Builds root -> children by name; returns the root (autoreleased).
Node* named(const std::string& name, std::initializer_list<Node*> children = {}) {
    // Nested calls build the tree from the leaves up. The nodes are autoreleased, so a caller that
    // needs them beyond the current frame must hold a reference.
    Node* n = Node::create();
    n->setName(name);
    for (Node* c : children) n->addChild(c);
    return n;
}

TEST_F(UtilsTest, SeekByNameIsDepthFirstPreOrderRootIncluded) {
    Node* c = named("n");
    Node* b = named("n");
    // The search goes root, A, x, c and only then b. Both c and b are called n, and the deeper one
    // wins because its branch comes first; a search level by level would return b.
    Node* root = named("root", {named("A", {named("x", {c})}), b});
    EXPECT_EQ(Utils::seekNodeByName(root, "n"), c);  // inside the earlier sibling wins
    EXPECT_EQ(Utils::seekNodeByName(root, "root"), root);
    EXPECT_EQ(Utils::seekNodeByName(root, "missing"), nullptr);
    EXPECT_EQ(Utils::seekNodeByName(nullptr, "n"), nullptr);

    // The start node is tested before its children, so a match on itself hides an equal name
    // below.
    Node* self = named("n", {named("n")});
    EXPECT_EQ(Utils::seekNodeByName(self, "n"), self);

    // A node without a name has an empty one, so searching for an empty name returns the first
    // unnamed node instead of nothing. Callers must not take an empty name to mean no search.
    Node* unnamed = Node::create();
    Node* parent = named("p", {named("q"), unnamed});
    EXPECT_EQ(Utils::seekNodeByName(parent, ""), unnamed);
}

TEST_F(UtilsTest, SeekByTagFollowsTheChildOrder) {
    Node* root = Node::create();
    Node* late = Node::create();
    Node* early = Node::create();
    late->setTag(7);
    early->setTag(7);
    // Children are visited in z order and not in the order they were added: early comes second
    // here but sits at -1, ahead of late at 5.
    root->addChild(late, 5);
    root->addChild(early, -1);  // drawn first, so found first
    Node* deep = Node::create();
    deep->setTag(9);
    // Tag 9 exists only one level further down, so finding it shows that the search descends.
    early->addChild(deep);
    EXPECT_EQ(Utils::seekNodeByTag(root, 7), early);
    EXPECT_EQ(Utils::seekNodeByTag(root, 9), deep);
    EXPECT_EQ(Utils::seekNodeByTag(root, 8), nullptr);
    EXPECT_EQ(Utils::seekNodeByTag(nullptr, 7), nullptr);
}

TEST_F(UtilsTest, DatesComeFromTheEngineClock) {
    time_t when = engine::testkit::localMoment(2024, 2, 3, 7, 5, 9);
    engine::setWallClock([when] { return when; });
    // Single digits are padded with zeros, giving 07:05:09 from 7, 5 and 9. The month is printed
    // counting from 1.
    EXPECT_EQ(CommonFunc::get_string_date_now(), "2024-02-03 07:05:09");
    struct tm* now = Utils::getDateNow();
    EXPECT_TRUE(harness.logged("Call gettimeofday"));
    EXPECT_EQ(now->tm_hour, 7);
    EXPECT_EQ(now->tm_mday, 3);
    EXPECT_EQ(CommonFunc::get_date_now()->tm_min, 5);
}

struct VisibleCase {
    float frameWidth, frameHeight;
    float scale;
};

// Plain TEST is used because each case needs a harness with its own frame size, which the
// fixture's fixed harness could not give.
TEST(VisibleRectTest, ScaleIsTheVisibleWidthOver800) {
    // The view is 1280 units high and its width follows the frame's shape. A frame of 480x640 is
    // doubled to 960 units wide, and 960 / 800 = 1.2; 400x640 becomes 800 wide and gives 1.0.
    const VisibleCase cases[] = {{720, 1280, 0.9f}, {800, 1280, 1.0f}, {400, 640, 1.0f}, {480, 640, 1.2f}};
    for (const VisibleCase& c : cases) {
        engine::testkit::HarnessOptions o;
        o.frameSize = engine::Size(c.frameWidth, c.frameHeight);
        engine::testkit::Harness harness(o);
        // The rectangle is static and an empty one means not read yet. Without this line each case
        // would reuse the size of the first.
        VisibleRect::s_visibleRect = engine::Rect();
        EXPECT_FLOAT_EQ(VisibleRect::getScale(), c.scale) << c.frameWidth << "x" << c.frameHeight;
    }
    // The cache outlives the harness, so it is emptied for whichever test runs next.
    VisibleRect::s_visibleRect = engine::Rect();
}

TEST(VisibleRectTest, PointsOfTheCachedRectangle) {
    engine::testkit::HarnessOptions o;
    o.frameSize = engine::Size(720, 1280);
    engine::testkit::Harness harness(o);
    VisibleRect::s_visibleRect = engine::Rect();
    engine::Rect r = VisibleRect::getVisibleRect();
    EXPECT_EQ(r.size.width, 720);
    EXPECT_EQ(r.size.height, 1280);
    struct Point {
        engine::Vec2 got, want;
        const char* name;
    };
    // The origin is the lower left corner and y grows upwards, so top lies at 1280 and bottom at
    // 0.
    const Point points[] = {
        {VisibleRect::left(), {0, 640}, "left"},
        {VisibleRect::right(), {720, 640}, "right"},
        {VisibleRect::top(), {360, 1280}, "top"},
        {VisibleRect::bottom(), {360, 0}, "bottom"},
        {VisibleRect::center(), {360, 640}, "center"},
        {VisibleRect::leftTop(), {0, 1280}, "leftTop"},
        {VisibleRect::rightTop(), {720, 1280}, "rightTop"},
        {VisibleRect::leftBottom(), {0, 0}, "leftBottom"},
        {VisibleRect::rightBottom(), {720, 0}, "rightBottom"},
    };
    for (const Point& p : points) {
        EXPECT_EQ(p.got.x, p.want.x) << p.name;
        EXPECT_EQ(p.got.y, p.want.y) << p.name;
    }
    // Read once: a later change of the view is not seen.
    engine::Director::getInstance()->getOpenGLView()->setFrameSize(960, 1280);
    // Still 720 / 800 from the cache. Once the cache is emptied below, the same call gives 960 /
    // 800 = 1.2, so code that resizes the view must clear it.
    EXPECT_FLOAT_EQ(VisibleRect::getScale(), 0.9f);
    VisibleRect::s_visibleRect = engine::Rect();
    EXPECT_FLOAT_EQ(VisibleRect::getScale(), 1.2f);
    VisibleRect::s_visibleRect = engine::Rect();
}

TEST_F(UtilsTest, CleanUpArrayListRemovesAndStopsEveryNode) {
    engine::RefPtr<Node> parent = Node::create();
    std::vector<engine::RefPtr<Node>> list;
    for (int i = 0; i < 3; ++i) {
        Node* n = Node::create();
        parent->addChild(n);
        // A running timer gives the clean-up something to stop; removing a node from its parent
        // and stopping its callbacks are checked separately.
        n->schedule([](float) {}, 1.0f, "tick");
        list.push_back(n);
    }
    // These second references keep the nodes alive once the clean-up has emptied the first list
    // and detached them from the parent. Without them the checks below would touch freed nodes.
    std::vector<engine::RefPtr<Node>> kept = list;
    CommonFunc::cleanUpArrayList(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(parent->getChildrenCount(), 0);
    for (auto& n : kept) {
        EXPECT_EQ(n->getParent(), nullptr);
        EXPECT_FALSE(n->isScheduled("tick"));
    }
}

TEST_F(UtilsTest, ScreenshotIsTheVisibleSize) {
    engine::RefPtr<Node> node = Node::create();
    engine::RefPtr<engine::RenderTexture> shot = CommonFunc::screenshot(node);
    // A missing texture must end the test here, because the next lines dereference it.
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->getTexture()->getPixelsWide(), 800);
    EXPECT_EQ(shot->getTexture()->getPixelsHigh(), 1280);
    // Drawing into the texture has to be closed before it is handed out; left open, later drawing
    // would land in it.
    EXPECT_FALSE(shot->isDrawing());
}

}  // namespace

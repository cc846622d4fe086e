// Scene files: every attribute survives the trip from file to nodes, lookups
// go depth first in child order, and bad files fail with a line that says
// which file, which node and which member.
#include "engine/Sprite.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneFile.h"
#include "engine/ui/UI.h"
#include "ui_support.h"

namespace {

using namespace engine;
using uitest::UiTest;

// Looks a node up by name and casts it to the class the test expects. EXPECT is used because
// ASSERT works only in functions returning void. When the name is absent, dynamic_cast turns the
// null into another null, so both messages appear and the caller gets null. A node of another
// class gives only the second message.
template <typename T>
T* find(Node* root, const std::string& name) {
    Node* n = SceneFile::seekNodeByName(root, name);
    EXPECT_NE(n, nullptr) << name;
    T* t = dynamic_cast<T*>(n);
    EXPECT_NE(t, nullptr) << name << " has the wrong class";
    return t;
}

// Compares tails because the start of a full path depends on where the resource root lies. The
// size check must come first: the sizes are unsigned, so with a tail longer than s the subtraction
// would wrap round. For "fixtures/widgets.csb" and "widgets.csb" it is 20 - 11, so the comparison
// starts at 9.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Adds nothing to UiTest but a suite name. Each test still gets its own harness, the sheet loaded
// and a running scene, so loads and log lines of one test are not seen by the next.
class SceneFileLoad : public UiTest {};

TEST_F(SceneFileLoad, RootAndPlainNodeKeepEveryAttribute) {
    Node* root = SceneFile::createNode("widgets.csb");
    ASSERT_NE(root, nullptr);
    // The root of a loaded file is a SceneFileNode, which carries the path it came from. The
    // static type returned is only Node, hence the cast, and the check for null before the file
    // name is read.
    auto* fileRoot = dynamic_cast<SceneFileNode*>(root);
    ASSERT_NE(fileRoot, nullptr);
    EXPECT_TRUE(endsWith(fileRoot->getFileName(), "fixtures/widgets.csb"));
    EXPECT_EQ(root->getName(), "widgets_root");
    EXPECT_EQ(root->getTag(), 7);
    EXPECT_EQ(root->getContentSize(), Size(800, 1280));
    EXPECT_EQ(root->getAnchorPoint(), Vec2(0, 0));
    EXPECT_TRUE(root->isCascadeColorEnabled());
    EXPECT_TRUE(root->isCascadeOpacityEnabled());

    Node* group = find<Node>(root, "group");
    // The values here differ from the defaults pinned in DefaultsWhenTheFileSaysLittle, so an
    // attribute the loader drops shows up as its default. The pairs also hold two different
    // numbers, 1.5 and 0.5 for the scale for instance, so swapped axes are caught too.
    EXPECT_EQ(group->getPosition(), Vec2(100, 200));
    EXPECT_EQ(group->getAnchorPoint(), Vec2(0.25f, 0.75f));
    EXPECT_EQ(group->getContentSize(), Size(300, 400));
    EXPECT_FLOAT_EQ(group->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(group->getScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(group->getRotation(), 30);
    EXPECT_FALSE(group->isVisible());
    EXPECT_EQ(group->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(group->getOpacity(), 128);
    EXPECT_EQ(group->getLocalZOrder(), 3);
    EXPECT_EQ(group->getTag(), 11);
    EXPECT_FALSE(group->isCascadeColorEnabled());
    EXPECT_FALSE(group->isCascadeOpacityEnabled());
}

// What a screen built from a file will draw, known before: files and frames apart, the
// nested file's and the timeline's frames included, each once in file order.
TEST_F(SceneFileLoad, PicturesListFilesAndFramesOnce) {
    SceneFile::Pictures p = SceneFile::pictures("widgets.csb");
    EXPECT_EQ(p.files, (std::vector<std::string>{"bar.png", "btn_normal.png", "btn_pressed.png", "btn_disabled.png"}));
    // The star sprite and btn_frame both show star.png, yet it is listed once and stays at the
    // place of its first use.
    EXPECT_EQ(p.frames, (std::vector<std::string>{"star.png", "star_big.png", "eye_1.png", "eye_2.png"}));
    // A file that cannot be found gives two empty lists and a log line, so a caller can loop over
    // the result without a check of its own.
    SceneFile::Pictures none = SceneFile::pictures("absent.csb");
    EXPECT_TRUE(none.files.empty() && none.frames.empty());
    EXPECT_TRUE(harness.logged("absent.csb"));
}

TEST_F(SceneFileLoad, SpritesFromFramesFilesAndNothing) {
    Node* root = SceneFile::createNode("widgets.csb");
    ASSERT_NE(root, nullptr);
    auto* star = find<Sprite>(root, "star");
    // Compares with the frame held by the cache, which shows that the sprite took the sheet's
    // frame and not a picture file of the same name.
    EXPECT_TRUE(star->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName("star.png")));
    EXPECT_TRUE(star->isFlippedX());
    EXPECT_TRUE(star->isFlippedY());
    EXPECT_EQ(star->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(star->getContentSize(), Size(16, 16));

    auto* bg = find<Sprite>(root, "bg");
    ASSERT_NE(bg->getTexture(), nullptr);
    EXPECT_TRUE(endsWith(bg->getTexture()->getPath(), "bar.png"));
    EXPECT_EQ(bg->getContentSize(), Size(100, 10));
    // The sprite's own colour. The displayed one below must equal it: with the group's (10, 20,
    // 30) multiplied in, the red of 255 would come out as 10.
    EXPECT_EQ(bg->getColor(), Color3B(255, 128, 0));
    // The group turned cascading off, so its tint does not reach its sprites.
    EXPECT_EQ(bg->getDisplayedColor(), Color3B(255, 128, 0));

    auto* holder = find<Sprite>(root, "holder");
    // A Sprite with neither frame nor file is allowed and simply has no texture. A LoadingBar
    // without a picture is refused, see bar_without_picture.
    EXPECT_EQ(holder->getTexture(), nullptr);
}

TEST_F(SceneFileLoad, WidgetsKeepTheirKindsAttributes) {
    Node* root = SceneFile::createNode("widgets.csb");
    ASSERT_NE(root, nullptr);

    auto* play = find<ui::Button>(root, "btn_play");
    EXPECT_EQ(play->getPosition(), Vec2(400, 640));
    EXPECT_EQ(play->getContentSize(), Size(20, 10));  // from the normal picture
    EXPECT_EQ(play->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(play->getTag(), 5);
    // Each of the three states has a picture of its own, so all three paths are compared; a loader
    // that reused the normal one for the others would fail here.
    EXPECT_TRUE(endsWith(play->getNormalPicture()->getTexture()->getPath(), "btn_normal.png"));
    EXPECT_TRUE(endsWith(play->getPressedPicture()->getTexture()->getPath(), "btn_pressed.png"));
    EXPECT_TRUE(endsWith(play->getDisabledPicture()->getTexture()->getPath(), "btn_disabled.png"));
    // The title is drawn with a bitmap font, so text and font belong together: a title without
    // 'titleFont' fails the load, see title_without_font.
    EXPECT_EQ(play->getTitleText(), "12");
    EXPECT_EQ(play->getTitleFontName(), "digits.fnt");
    EXPECT_EQ(play->getTitleColor(), Color3B(255, 0, 0));
    EXPECT_TRUE(play->isEnabled());
    EXPECT_TRUE(play->isTouchEnabled());

    auto* framed = find<ui::Button>(root, "btn_frame");
    EXPECT_EQ(framed->getNormalPicture(), SpriteFrameCache::getInstance()->getSpriteFrameByName("star.png"));
    // A stated size wins over the picture's: star.png measures 16 by 16, as the star sprite shows,
    // but this button is 40 by 30. btn_play above is the other case and takes its size from its
    // picture.
    EXPECT_EQ(framed->getContentSize(), Size(40, 30));
    EXPECT_FALSE(framed->isEnabled());

    auto* level = find<ui::TextBMFont>(root, "lab_level");
    EXPECT_EQ(level->getString(), "42");
    EXPECT_EQ(level->getFntFile(), "digits.fnt");
    EXPECT_EQ(level->getPosition(), Vec2(10, 20));
    // A text has no size of its own to keep; it follows its renderer. The width check after it is
    // needed because two empty sizes would be equal as well.
    EXPECT_EQ(level->getContentSize(), level->getRenderer()->getContentSize());
    EXPECT_GT(level->getContentSize().width, 0);

    auto* bar = find<ui::LoadingBar>(root, "loading_bar");
    EXPECT_FLOAT_EQ(bar->getPercent(), 35);
    EXPECT_EQ(bar->getDirection(), ui::LoadingBar::Direction::RIGHT);
    EXPECT_EQ(bar->getContentSize(), Size(100, 10));

    auto* scroll = find<ui::ScrollView>(root, "ScrollView");
    EXPECT_EQ(scroll->getContentSize(), Size(200, 100));
    EXPECT_EQ(scroll->getInnerContainerSize(), Size(200, 300));
    EXPECT_EQ(scroll->getDirection(), ui::ScrollView::Direction::VERTICAL);
    EXPECT_EQ(scroll->getAnchorPoint(), Vec2(0, 0));
    // The container is 300 high in a view 100 high, and y grows upwards. To bring the two top
    // edges together its origin must lie at 100 - 300 = -200; at 0 the view would open on the
    // bottom of the list.
    EXPECT_EQ(scroll->getInnerContainerPosition(), Vec2(0, -200));  // top-left at the view's top-left
    auto* ad = find<ui::Button>(root, "btn_ad_1");
    // Children given in the file go into the inner container and not into the view itself,
    // otherwise they would stay put when it scrolls. Their positions are therefore in the
    // container's space: y 250 shows at 250 - 200 = 50 in the view just after loading.
    EXPECT_EQ(ad->getParent(), scroll->getInnerContainer());
    EXPECT_EQ(ad->getPosition(), Vec2(100, 250));

    auto* image = find<ui::ImageView>(root, "image");
    EXPECT_EQ(image->getPicture(), SpriteFrameCache::getInstance()->getSpriteFrameByName("star_big.png"));
    EXPECT_EQ(image->getContentSize(), Size(16, 16));
    // An ImageView takes no touches unless the file says so, unlike a Button; the bare file
    // further down pins both defaults.
    EXPECT_TRUE(image->isTouchEnabled());
    // The negative order is what puts this node first in ChildrenFollowZOrderThenFileOrder.
    EXPECT_EQ(image->getLocalZOrder(), -1);
}

TEST_F(SceneFileLoad, NestedFileIsItsOwnRootWithTheEntrysOverrides) {
    Node* root = SceneFile::createNode("widgets.csb");
    ASSERT_NE(root, nullptr);
    // The nested file's root becomes the child itself, with no wrapper node between. It takes the
    // entry's name, position and scale while keeping its own file name and its own two children.
    auto* mascot = find<SceneFileNode>(root, "mascot");
    EXPECT_TRUE(endsWith(mascot->getFileName(), "fixtures/mascot.csb"));
    EXPECT_EQ(mascot->getPosition(), Vec2(50, 60));
    EXPECT_FLOAT_EQ(mascot->getScaleX(), 2);
    EXPECT_FLOAT_EQ(mascot->getScaleY(), 2);
    EXPECT_EQ(mascot->getChildrenCount(), 2);
    EXPECT_EQ(find<Node>(mascot, "arm")->getPosition(), Vec2(5, 5));
    // Its own timeline finds its nodes.
    ActionTimeline* tl = SceneFile::createTimeline("mascot.csb");
    ASSERT_NE(tl, nullptr);
    mascot->runAction(tl);
    // The pose is applied at once: no engine step runs between this call and the check, and the
    // arm must already have moved from (5, 5) to its place at frame 60. The timeline has to run on
    // the mascot first, as that is the tree it finds the arm in.
    tl->gotoFrameAndPause(60);
    EXPECT_EQ(find<Node>(mascot, "arm")->getPosition(), Vec2(120, -60));
}

TEST_F(SceneFileLoad, ChildrenFollowZOrderThenFileOrder) {
    Node* root = SceneFile::createNode("widgets.csb");
    ASSERT_NE(root, nullptr);
    std::vector<std::string> names;
    // Reads the children straight after loading, with no step or visit in between, so the list
    // must already be sorted when createNode returns. "image" leads with z order -1 and "group"
    // comes last with 3.
    for (Node* c : root->getChildren()) names.push_back(c->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"image", "btn_play", "btn_frame", "lab_level", "loading_bar",
                                               "ScrollView", "mascot", "group"}));
}

TEST_F(SceneFileLoad, LookupsGoDepthFirstInChildOrder) {
    Node* root = SceneFile::createNode("lookup.csb");
    ASSERT_NE(root, nullptr);
    // The root itself matches first.
    EXPECT_EQ(SceneFile::seekNodeByName(root, "n"), root);
    EXPECT_EQ(SceneFile::seekNodeByTag(root, 1), root);
    // A match inside an earlier child beats a later sibling that is higher up.
    Node* inner = SceneFile::seekNodeByName(root, "n2");
    // Stops the test here when nothing was found, since the next line reads the node's parent.
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getParent()->getName(), "a");
    EXPECT_EQ(SceneFile::seekNodeByTag(root, 2), inner);
    // Child order is z order: "early" (z -5) is searched before "a".
    Node* byTag3 = SceneFile::seekNodeByTag(root, 3);
    ASSERT_NE(byTag3, nullptr);
    EXPECT_EQ(byTag3->getName(), "first");
    Node* deep = SceneFile::seekNodeByName(root, "deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->getTag(), 3);  // under "a", before the one under "late" (z 5)
    // A search without a match gives null and so does a search from a null root, so the result of
    // a failed load can be passed straight in.
    EXPECT_EQ(SceneFile::seekNodeByName(root, "missing"), nullptr);
    EXPECT_EQ(SceneFile::seekNodeByTag(root, 99), nullptr);
    EXPECT_EQ(SceneFile::seekNodeByName(nullptr, "n"), nullptr);
}

TEST_F(SceneFileLoad, DefaultsWhenTheFileSaysLittle) {
    // The content is JSON text whatever the extension says. The path handed back is a full one, so
    // this also loads a file from outside the resource root.
    std::string path = writeFile("bare.csb", R"({ "root": { "children": [
        { "name": "plain" }, { "kind": "Button", "name": "b" }, { "kind": "ImageView", "name": "i", "file": "bar.png" } ] } })");
    Node* root = SceneFile::createNode(path);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "");
    Node* plain = find<Node>(root, "plain");
    EXPECT_EQ(plain->getPosition(), Vec2::ZERO);
    EXPECT_EQ(plain->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(plain->getContentSize(), Size::ZERO);
    EXPECT_FLOAT_EQ(plain->getScaleX(), 1);
    EXPECT_FLOAT_EQ(plain->getRotation(), 0);
    EXPECT_TRUE(plain->isVisible());
    EXPECT_EQ(plain->getColor(), Color3B::WHITE);
    EXPECT_EQ(plain->getOpacity(), 255);
    EXPECT_EQ(plain->getTag(), Node::INVALID_TAG);
    EXPECT_TRUE(plain->isCascadeColorEnabled());
    EXPECT_TRUE(plain->isCascadeOpacityEnabled());
    auto* b = find<ui::Button>(root, "b");
    // A Button without pictures still loads and still takes touches; only a picture that is named
    // but cannot be loaded is an error.
    EXPECT_EQ(b->getNormalPicture(), nullptr);
    EXPECT_TRUE(b->isTouchEnabled());
    auto* i = find<ui::ImageView>(root, "i");
    EXPECT_EQ(i->getContentSize(), Size(100, 10));
    EXPECT_FALSE(i->isTouchEnabled());
    // Tinting a loaded group reaches its contents.
    root->setColor(Color3B(166, 166, 166));
    // Both root and image cascade by default and the image's own colour is white, so the tint
    // arrives unchanged: 255 * 166 / 255 = 166.
    EXPECT_EQ(i->getDisplayedColor(), Color3B(166, 166, 166));
}

TEST_F(SceneFileLoad, EveryLoadIsANewTree) {
    Node* a = SceneFile::createNode("widgets.csb");
    Node* b = SceneFile::createNode("widgets.csb");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // Changes one tree and reads the other, which would show a node shared between two loads even
    // though the roots differ.
    find<ui::TextBMFont>(a, "lab_level")->setString("7");
    EXPECT_EQ(find<ui::TextBMFont>(b, "lab_level")->getString(), "42");
}

TEST_F(SceneFileLoad, MissingFileIsNullAndLogged) {
    EXPECT_EQ(SceneFile::createNode("nowhere.csb"), nullptr);
    EXPECT_TRUE(harness.logged("SceneFile 'nowhere.csb': file not found"));
    EXPECT_EQ(SceneFile::createTimeline("nowhere.csb"), nullptr);
    // The count runs over the whole test: one line from createNode and one from createTimeline.
    // The path in it is the one the caller gave, not the place where it was looked for.
    EXPECT_EQ(harness.countLogged("SceneFile 'nowhere.csb': file not found"), 2u);
}

struct BadCase {
    // Becomes part of the test's name through the generator below, so it must be unique in the
    // table and hold only letters, digits and underscores, or the suite is not accepted.
    const char* title;
    const char* content;
    const char* expected;  // after "SceneFile '<path>': "
};

class SceneFileBad : public UiTest, public ::testing::WithParamInterface<BadCase> {};

// Runs once for each row of kBadCases. A load that fails must give null and no partial tree, along
// with the line that tells where the trouble lies.
TEST_P(SceneFileBad, IsNullWithALineNamingFileAndPlace) {
    const BadCase& c = GetParam();
    std::string path = writeFile("bad.csb", c.content);
    // Drops the lines of the set-up, so that only what createNode logs can satisfy the check or
    // appear in the failure message.
    harness.clearLogs();
    EXPECT_EQ(SceneFile::createNode(path), nullptr);
    std::string line = "SceneFile '" + path + "': " + c.expected;
    EXPECT_TRUE(harness.logged(line)) << "wanted: " << line
                                      << "\nlogged: " << (harness.logs().empty() ? "(nothing)" : harness.logs().back());
}

const BadCase kBadCases[] = {
    {"broken_json", "{\n  \"root\": {\n    \"name\": \"a\"\n    \"tag\": 1\n  }\n}", "line 4, column 5: "},
    {"empty_file", "", "line 1, column 1: "},
    {"not_an_object", "[1, 2]", "the file must hold one JSON object"},
    {"no_root", "{ \"animations\": [] }", "member 'root' is missing"},
    {"unknown_top_member", "{ \"root\": {}, \"roots\": {} }", "unknown member 'roots'"},
    {"root_not_plain", "{ \"root\": { \"kind\": \"Sprite\" } }", "(root): a scene file's root is a plain node"},
    {"unknown_member", R"({ "root": { "children": [{ "name": "x", "postion": [1, 2] }] } })",
     "(root)/x: unknown member 'postion' for a Node"},
    {"unknown_kind", R"({ "root": { "children": [{ "name": "x", "kind": "Slider" }] } })",
     "(root)/x: member 'kind': unknown kind 'Slider'"},
    {"wrong_type", R"({ "root": { "name": "top", "children": [{ "name": "x", "scale": "big" }] } })",
     "top/x: member 'scale': must be [x, y]"},
    {"opacity_range", R"({ "root": { "children": [{ "opacity": 300 }] } })",
     "(root)/[0]: member 'opacity': must lie between 0 and 255"},
    {"unnamed_path", R"({ "root": { "children": [{ "name": "a" }, { "tag": "one" }] } })",
     "(root)/[1]: member 'tag': must be a whole number"},
    {"missing_frame", R"({ "root": { "children": [{ "kind": "Sprite", "name": "s", "frame": "nope.png" }] } })",
     "(root)/s: member 'frame': no sprite frame named 'nope.png'"},
    {"missing_button_picture",
     R"({ "root": { "children": [{ "kind": "Button", "name": "b", "normal": { "file": "nope.png" } }] } })",
     "(root)/b: member 'normal': cannot load the picture 'nope.png'"},
    {"missing_pressed_frame",
     R"({ "root": { "children": [{ "kind": "Button", "name": "b", "normal": "star.png", "pressed": "gone.png" }] } })",
     "(root)/b: member 'pressed': no sprite frame named 'gone.png'"},
    {"missing_font", R"({ "root": { "children": [{ "kind": "TextBMFont", "name": "t", "font": "nope.fnt" }] } })",
     "(root)/t: member 'font': cannot load the font 'nope.fnt'"},
    {"text_without_font", R"({ "root": { "children": [{ "kind": "TextBMFont", "name": "t" }] } })",
     "(root)/t: a TextBMFont needs 'font'"},
    {"title_without_font", R"({ "root": { "children": [{ "kind": "Button", "name": "b", "title": "Go" }] } })",
     "(root)/b: member 'title': a title needs 'titleFont'"},
    {"sprite_size", R"({ "root": { "children": [{ "kind": "Sprite", "name": "s", "size": [1, 2] }] } })",
     "(root)/s: a Sprite takes its size from its content; use 'scale'"},
    {"bar_without_picture", R"({ "root": { "children": [{ "kind": "LoadingBar", "name": "l" }] } })",
     "(root)/l: a LoadingBar needs a picture"},
    {"bar_direction", R"({ "root": { "children": [{ "kind": "LoadingBar", "file": "bar.png", "direction": "up" }] } })",
     "(root)/[0]: member 'direction': must be \"left\" or \"right\""},
    {"scroll_without_size", R"({ "root": { "children": [{ "kind": "ScrollView", "name": "s" }] } })",
     "(root)/s: a ScrollView needs 'size'"},
    {"frame_and_file", R"({ "root": { "children": [{ "kind": "Sprite", "frame": "star.png", "file": "bar.png" }] } })",
     "(root)/[0]: give either 'frame' or 'file', not both"},
    {"nested_missing", R"({ "root": { "children": [{ "kind": "SceneFile", "name": "m", "file": "nope.csb" }] } })",
     "(root)/m: member 'file': the nested scene file 'nope.csb' did not load"},
    {"nested_children",
     R"({ "root": { "children": [{ "kind": "SceneFile", "file": "mascot.csb", "children": [] }] } })",
     "(root)/[0]: unknown member 'children' for a SceneFile"},
    {"keys_not_rising",
     R"({ "root": { "children": [{ "name": "n", "timeline": { "rotation": [[5, 0], [5, 90]] } }] } })",
     "(root)/n: member 'timeline.rotation[1]': key frames must come in rising frame order"},
    {"frame_track_on_node",
     R"({ "root": { "children": [{ "name": "n", "timeline": { "frame": [[0, "star.png"]] } }] } })",
     "(root)/n: member 'timeline.frame': only a Sprite has sprite frames"},
    {"unknown_track", R"({ "root": { "children": [{ "name": "n", "timeline": { "colour": [[0, 1]] } }] } })",
     "(root)/n: unknown track 'colour'"},
    {"key_arity", R"({ "root": { "children": [{ "name": "n", "timeline": { "position": [[0, 1]] } }] } })",
     "(root)/n: member 'timeline.position[0]': wrong number of values for this track"},
    {"animation_backwards", R"({ "root": {}, "animations": [{ "name": "a", "start": 9, "end": 3 }] })",
     "animations[0]: member 'end': ends before it starts"},
    {"animation_twice",
     R"({ "root": {}, "animations": [{ "name": "a", "start": 0, "end": 3 }, { "name": "a", "start": 4, "end": 5 }] })",
     "animations[1]: member 'name': 'a' is named twice"},
};

// The last argument names each case after its title instead of its index, so a failing row can be
// found and run by name.
INSTANTIATE_TEST_SUITE_P(Cases, SceneFileBad, ::testing::ValuesIn(kBadCases),
                         [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.title); });

TEST_F(SceneFileLoad, NestedFailureLogsBothFiles) {
    std::string path = writeFile(
        "outer.csb", R"({ "root": { "children": [{ "kind": "SceneFile", "name": "m", "file": "nope.csb" }] } })");
    EXPECT_EQ(SceneFile::createNode(path), nullptr);
    // The inner file reports its own reason first and the outer one then adds where it is nested,
    // so the pair leads from the symptom to the cause.
    EXPECT_TRUE(harness.logged("SceneFile 'nope.csb': file not found"));
    EXPECT_TRUE(harness.logged("SceneFile '" + path + "': (root)/m: member 'file'"));
}

TEST_F(SceneFileLoad, FileThatNestsItselfFails) {
    // The two files name each other, so one path has to be known before its file exists. It is put
    // together by hand the way writeFile does it, and a.csb is written last, once b's path is
    // known.
    std::string a = harness.writablePath() + "a.csb";
    std::string b =
        writeFile("b.csb", R"({ "root": { "children": [{ "kind": "SceneFile", "file": ")" + a + R"(" }] } })");
    writeFile("a.csb", R"({ "root": { "children": [{ "kind": "SceneFile", "file": ")" + b + R"(" }] } })");
    EXPECT_EQ(SceneFile::createNode(a), nullptr);
    // Loading goes from a to b and back to a. The line names the file met for the second time,
    // which here is also the one the test asked for.
    EXPECT_TRUE(harness.logged("SceneFile '" + a + "': the file nests itself"));
}

TEST_F(SceneFileLoad, NodesNestedTooDeepAreRefusedNotRecursedInto) {
    std::string text = "{ \"root\": ";
    // Opens 500 nodes, each the only child of the one before, puts an empty node in the middle and
    // closes them again. That is far beyond the limit of 64, and since the text is valid JSON the
    // refusal must come from the depth alone.
    for (int i = 0; i < 500; ++i) text += "{ \"children\": [";
    text += "{}";
    for (int i = 0; i < 500; ++i) text += "] }";
    text += " }";
    std::string path = writeFile("deep.csb", text);
    EXPECT_EQ(SceneFile::createNode(path), nullptr);
    EXPECT_TRUE(harness.logged("nodes nested deeper than 64"));
}

// Wrongly shaped tracks already fail createNode, as keys_not_rising shows, but a key's sprite
// frame is looked up when the timeline is built. The first key is good and the second is not, so
// the message must name frame 4, and one bad key is enough to refuse the whole timeline.
TEST_F(SceneFileLoad, TimelineOfABadFileIsNull) {
    std::string path = writeFile("t.csb", R"({ "root": { "children": [
        { "kind": "Sprite", "name": "s", "frame": "star.png", "timeline": { "frame": [[0, "star.png"], [4, "gone.png"]] } } ] } })");
    EXPECT_NE(SceneFile::createNode(path), nullptr);  // the tree itself is fine
    EXPECT_EQ(SceneFile::createTimeline(path), nullptr);
    EXPECT_TRUE(harness.logged("SceneFile '" + path +
                               "': (root)/s: member 'timeline.frame': no sprite frame named 'gone.png' (at frame 4)"));
}

}  // namespace

// Widgets: who gets a tap, when a click happens, what each widget draws.
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/scenefile/SceneFile.h"
#include "engine/ui/UI.h"
#include "ui_support.h"

namespace {

using namespace engine;
using uitest::UiTest;

using TouchType = ui::Widget::TouchEventType;

class Widgets : public UiTest {
protected:
    // Builds a 20 x 10 button centred on the given point that counts its clicks through the
    // pointer, so the counter must live as long as the button can be tapped. The listener also
    // checks that the sender is the button itself.
    ui::Button* button(Node* parent, const Vec2& at, int* clicks) {
        ui::Button* b = ui::Button::create("btn_normal.png", "btn_pressed.png", "btn_disabled.png");
        EXPECT_NE(b, nullptr);
        b->setPosition(at);
        b->addClickEventListener([clicks, b](Ref* sender) {
            EXPECT_EQ(sender, b);
            ++*clicks;
        });
        parent->addChild(b);
        return b;
    }

    // A missing frame gives an empty path, so the callers' search for a file name fails as a
    // check, not as a crash. They search because the path may have a folder in front.
    std::string textureOf(SpriteFrame* frame) { return frame ? frame->getTexture()->getPath() : ""; }
};

TEST_F(Widgets, ButtonInHiddenParentIgnoresTapWhileItsVisibleTwinTakesIt) {
    // The twins overlap; "cover" is drawn later, so its button is on top and asked first.
    std::string path = writeFile("twins.csb", R"({ "root": { "children": [
        { "name": "shown", "children": [
            { "kind": "Button", "name": "btn", "tag": 1, "normal": { "file": "btn_normal.png" }, "position": [100, 100] } ] },
        { "name": "cover", "visible": false, "children": [
            { "name": "inner", "children": [
                { "kind": "Button", "name": "btn", "tag": 2, "normal": { "file": "btn_normal.png" }, "position": [100, 100] } ] } ] } ] } })");
    Node* root = SceneFile::createNode(path);
    ASSERT_NE(root, nullptr);
    scene->addChild(root);
    // Tags are recorded in click order, so the vector shows which twin took a tap and that the
    // other one got nothing from it.
    std::vector<int> clicked;
    for (int tag : {1, 2}) {
        auto* b = dynamic_cast<ui::Button*>(SceneFile::seekNodeByTag(root, tag));
        ASSERT_NE(b, nullptr);
        b->addClickEventListener([&clicked, b](Ref* sender) {
            EXPECT_EQ(sender, b);
            clicked.push_back(b->getTag());
        });
    }

    // Button 2 is visible by its own flag; its grandparent "cover" is what hides it. A test of the
    // button's own flag alone would let it take this tap.
    harness.tap(Vec2(100, 100));
    EXPECT_EQ(clicked, std::vector<int>{1});

    SceneFile::seekNodeByName(root, "cover")->setVisible(true);  // now the top one takes it and swallows it
    harness.tap(Vec2(100, 100));
    EXPECT_EQ(clicked, (std::vector<int>{1, 2}));

    // This time the direct parent is hidden while "cover" stays visible, so the check has to walk
    // up through every level.
    SceneFile::seekNodeByName(root, "inner")->setVisible(false);  // any hidden ancestor will do
    harness.tap(Vec2(100, 100));
    EXPECT_EQ(clicked, (std::vector<int>{1, 2, 1}));
}

TEST_F(Widgets, ButtonSwallowsOnlyTouchesOnItself) {
    int clicks = 0, below = 0;
    Node* ground = Node::create();
    scene->addChild(ground);
    auto* listener = EventListenerTouchOneByOne::create();
    // The listener claims a touch anywhere on the screen and counts it, so it notices whatever the
    // button lets through. Its node was added before the button, so the button is drawn later and
    // asked first.
    listener->onTouchBegan = [&below](Touch*, Event*) {
        ++below;
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, ground);
    button(scene, Vec2(100, 100), &clicks);

    // The button spans x 90 to 110 and y 95 to 105. This point is one pixel inside on both axes,
    // and the next tap is one pixel past the right edge.
    harness.tap(Vec2(109, 104));  // inside the 20x10 button centred on (100, 100)
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(below, 0);
    harness.tap(Vec2(111, 100));  // just outside
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(below, 1);
}

TEST_F(Widgets, ClickNeedsTheFingerToEndOnTheButton) {
    int clicks = 0;
    ui::Button* b = button(scene, Vec2(100, 100), &clicks);
    std::vector<TouchType> events;
    b->addTouchEventListener([&events, b](Ref* sender, TouchType t) {
        EXPECT_EQ(sender, b);
        events.push_back(t);
    });

    // The button keeps the touch after the finger leaves it: it still gets MOVED, drops its
    // highlight, and learns at the release that it was cancelled.
    harness.touchDown(Vec2(100, 100));
    EXPECT_TRUE(b->isHighlighted());
    harness.touchMove(Vec2(300, 300));
    EXPECT_FALSE(b->isHighlighted());
    harness.touchUp(Vec2(300, 300));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(events, (std::vector<TouchType>{TouchType::BEGAN, TouchType::MOVED, TouchType::CANCELED}));

    // Leaving the button does not end its claim on the touch. What decides is where the finger is
    // lifted, so coming back gives ENDED and a click.
    events.clear();
    harness.touchDown(Vec2(100, 100));
    harness.touchMove(Vec2(300, 300));
    harness.touchMove(Vec2(101, 101));  // back on it
    harness.touchUp(Vec2(101, 101));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events, (std::vector<TouchType>{TouchType::BEGAN, TouchType::MOVED, TouchType::MOVED, TouchType::ENDED}));
}

TEST_F(Widgets, DisabledButtonIgnoresTouchesAndNotBrightOnlyLooksIt) {
    int clicks = 0;
    ui::Button* b = button(scene, Vec2(100, 100), &clicks);
    b->setEnabled(false);
    harness.tap(Vec2(100, 100));
    EXPECT_EQ(clicks, 0);
    EXPECT_NE(textureOf(b->getShownPicture()).find("btn_disabled.png"), std::string::npos);

    // Enabling again first makes the second half depend on brightness alone: the disabled picture
    // shows, yet the tap still counts. setEnabled(false) had changed both the look and the touch.
    b->setEnabled(true);
    b->setBright(false);
    harness.tap(Vec2(100, 100));
    EXPECT_EQ(clicks, 1);
    EXPECT_NE(textureOf(b->getShownPicture()).find("btn_disabled.png"), std::string::npos);
}

TEST_F(Widgets, PressedPictureShowsWhileTheFingerIsDown) {
    int clicks = 0;
    ui::Button* b = button(scene, Vec2(100, 100), &clicks);
    EXPECT_NE(textureOf(b->getShownPicture()).find("btn_normal.png"), std::string::npos);
    harness.touchDown(Vec2(100, 100));
    // The picture has to change on the press itself, as no step is made between the touch and the
    // check.
    EXPECT_NE(textureOf(b->getShownPicture()).find("btn_pressed.png"), std::string::npos);
    harness.touchUp(Vec2(100, 100));
    EXPECT_NE(textureOf(b->getShownPicture()).find("btn_normal.png"), std::string::npos);
}

TEST_F(Widgets, ButtonDisabledOrHiddenDuringATouchDoesNotClick) {
    int clicks = 0;
    ui::Button* b = button(scene, Vec2(100, 100), &clicks);
    harness.touchDown(Vec2(100, 100));
    // The touch has begun on a working button, so the state must be looked at again on release and
    // not just at the start.
    b->setEnabled(false);
    harness.touchUp(Vec2(100, 100));
    // Without this the second touch would not be taken at all, and hiding the button in the middle
    // of it would prove nothing. The one check at the end covers both touches.
    b->setEnabled(true);
    harness.touchDown(Vec2(100, 100));
    b->setVisible(false);
    harness.touchUp(Vec2(100, 100));
    EXPECT_EQ(clicks, 0);
}

TEST_F(Widgets, ButtonMayRemoveItselfInItsClick) {
    ui::Button* b = ui::Button::create("btn_normal.png");
    ASSERT_NE(b, nullptr);
    b->setPosition(Vec2(100, 100));
    int clicks = 0;
    // Removal happens while the button is still handling the touch, so the engine has to keep it
    // alive until the callback has returned. The handler reaches the button through sender and
    // captures just the counter.
    b->addClickEventListener([&clicks](Ref* sender) {
        ++clicks;
        static_cast<Node*>(sender)->removeFromParent();
    });
    scene->addChild(b);
    harness.tap(Vec2(100, 100));
    harness.step();
    // The button has left the scene, so this tap must find nothing and the count stays at 1.
    harness.tap(Vec2(100, 100));
    EXPECT_EQ(clicks, 1);
}

TEST_F(Widgets, ButtonStretchesItsPictureAndCentresItsTitle) {
    ui::Button* b = ui::Button::create("btn_normal.png");
    ASSERT_NE(b, nullptr);
    b->setContentSize(Size(40, 30));
    // With the anchor at zero the widget's lower-left corner is the origin, so the expected
    // rectangles need no offset.
    b->setAnchorPoint(Vec2::ZERO);
    ASSERT_TRUE(b->setTitleFontName("digits.fnt"));
    b->setTitleText("12");
    auto quads = drawn(b);
    ASSERT_EQ(quads.size(), 3u);  // picture, then two glyphs
    EXPECT_EQ(quads[0].quad, Rect(0, 0, 40, 30));
    // The texture part is still the whole 20 x 10 picture while the quad is 40 x 30: it is
    // stretched, not tiled or cropped.
    EXPECT_EQ(quads[0].texRect, Rect(0, 0, 20, 10));
    const Size& text = b->getTitleRenderer()->getContentSize();
    // The x is the left edge of the centred text: a title 16 wide would start at (40 - 16) / 2 =
    // 12.
    EXPECT_FLOAT_EQ(b->getTitleRenderer()->getPositionX(), (40 - text.width) / 2);
}

TEST_F(Widgets, MissingPicturesAreRefusedAndLogged) {
    EXPECT_EQ(ui::Button::create("gone.png"), nullptr);
    EXPECT_TRUE(harness.logged("Button: cannot load picture 'gone.png'"));
    ui::ImageView* view = ui::ImageView::create("bar.png");
    ASSERT_NE(view, nullptr);
    // Kept to show that a failed load leaves the old picture in place. A widget that already
    // exists reports failure by returning false, while create gives null.
    SpriteFrame* before = view->getPicture();
    EXPECT_FALSE(view->loadTexture("nope.png", ui::TextureResType::PLIST));
    EXPECT_TRUE(harness.logged("ImageView: no sprite frame named 'nope.png'"));
    EXPECT_EQ(view->getPicture(), before);
    EXPECT_EQ(ui::LoadingBar::create("gone.png"), nullptr);
}

TEST_F(Widgets, ImageViewShowsWhatItLoads) {
    ui::ImageView* view = ui::ImageView::create();
    // PLIST makes the name a sprite frame to look up in the cache, not a file. The view, created
    // without a picture, takes its size from the frame, and the texture part is the frame's place
    // in the sheet.
    ASSERT_TRUE(view->loadTexture("star_big.png", ui::TextureResType::PLIST));
    EXPECT_EQ(view->getContentSize(), Size(16, 16));
    view->setAnchorPoint(Vec2::ZERO);
    auto quads = drawn(view);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].texRect, Rect(16, 0, 16, 16));
    EXPECT_EQ(quads[0].quad, Rect(0, 0, 16, 16));
}

// One bar setting and what it should draw. With draws false the two rectangles are not looked at.
struct BarCase {
    const char* title;
    float percent;
    ui::LoadingBar::Direction direction;
    bool draws;
    Rect quad;     // in the bar's 100x10 box
    Rect texRect;  // in bar.png
};

class LoadingBarDrawing : public UiTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(LoadingBarDrawing, KeepsThePercentAndDrawsItClamped) {
    const BarCase& c = GetParam();
    ui::LoadingBar* bar = ui::LoadingBar::create("bar.png");
    ASSERT_NE(bar, nullptr);
    bar->setAnchorPoint(Vec2::ZERO);
    bar->setDirection(c.direction);
    bar->setPercent(c.percent);
    EXPECT_FLOAT_EQ(bar->getPercent(), c.percent);  // as given, even out of range
    auto quads = drawn(bar);
    ASSERT_EQ(quads.size(), c.draws ? 1u : 0u);
    // An empty bar has no quad at all, so there is nothing at index 0 to compare.
    if (!c.draws) return;
    EXPECT_EQ(quads[0].quad, c.quad);
    EXPECT_EQ(quads[0].texRect, c.texRect);
}

using Dir = ui::LoadingBar::Direction;
// The bar is 100 pixels wide, so percent and pixels agree. 35 from the right starts at 100 - 35 =
// 65 in both the quad and the texture, so the picture is cut and not squeezed. 101 draws as 100,
// and -20 draws nothing, like 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadingBarDrawing,
    ::testing::Values(BarCase{"part_from_left", 35, Dir::LEFT, true, Rect(0, 0, 35, 10), Rect(0, 0, 35, 10)},
                      BarCase{"part_from_right", 35, Dir::RIGHT, true, Rect(65, 0, 35, 10), Rect(65, 0, 35, 10)},
                      BarCase{"over_full", 101, Dir::LEFT, true, Rect(0, 0, 100, 10), Rect(0, 0, 100, 10)},
                      BarCase{"full_from_right", 100, Dir::RIGHT, true, Rect(0, 0, 100, 10), Rect(0, 0, 100, 10)},
                      BarCase{"empty", 0, Dir::LEFT, false, Rect(), Rect()},
                      BarCase{"below_empty", -20, Dir::RIGHT, false, Rect(), Rect()}),
    [](const ::testing::TestParamInfo<BarCase>& info) { return std::string(info.param.title); });

TEST_F(Widgets, LoadingBarOfATurnedFrameCutsAlongTheTextureRows) {
    // A 40x10 picture stored turned in a sheet: it covers 10x40 texture pixels at (0, 0).
    auto* texture = Director::getInstance()->getTextureCache()->addImage("sheet.png");
    ASSERT_NE(texture, nullptr);
    // The rectangle gives the upright size of 40 x 10, and the flag says that the picture is
    // stored turned.
    SpriteFrameCache::getInstance()->addSpriteFrame(
        SpriteFrame::createWithTexture(texture, Rect(0, 0, 40, 10), true, Vec2::ZERO, Size(40, 10)), "turned.png");
    ui::LoadingBar* bar = ui::LoadingBar::create("turned.png", ui::TextureResType::PLIST, 25);
    ASSERT_NE(bar, nullptr);
    bar->setAnchorPoint(Vec2::ZERO);
    auto quads = drawn(bar);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_TRUE(quads[0].rotated);
    EXPECT_EQ(quads[0].quad, Rect(0, 0, 10, 10));
    // In a turned frame the picture's width runs along the texture's rows. 25 percent of 40 is 10
    // pixels across on screen, which is 10 rows of the texture.
    EXPECT_EQ(quads[0].texRect, Rect(0, 0, 10, 10));
    bar->setDirection(ui::LoadingBar::Direction::RIGHT);
    quads = drawn(bar);
    ASSERT_EQ(quads.size(), 1u);
    // Filled from the right, the visible quarter is the end of the picture, so it starts at row 40
    // - 10 = 30.
    EXPECT_EQ(quads[0].texRect, Rect(0, 30, 10, 10));
}

TEST_F(Widgets, TextBMFontFollowsItsString) {
    ui::TextBMFont* t = ui::TextBMFont::create("1", "digits.fnt");
    ASSERT_NE(t, nullptr);
    float one = t->getContentSize().width;
    t->setString("1234");
    EXPECT_EQ(t->getString(), "1234");
    EXPECT_GT(t->getContentSize().width, one);
    // The widget has to take over its renderer's size when the string changes; otherwise its touch
    // area and layout would still be those of the old text.
    EXPECT_EQ(t->getContentSize(), t->getRenderer()->getContentSize());
    t->setColor(Color3B(255, 0, 0));
    t->setOpacity(100);
    auto quads = drawn(t);
    ASSERT_EQ(quads.size(), 4u);
    // Colour and opacity are set on the widget but have to reach the glyphs it draws, joined into
    // one colour.
    EXPECT_EQ(quads[0].color, Color4B(255, 0, 0, 100));
    EXPECT_EQ(ui::TextBMFont::create("1", "missing.fnt"), nullptr);
}

// A window 100 high over a container 300 high. The container's y runs from 100 - 300 = -200, with
// the top showing, up to 0, with the bottom showing, and it starts at -200. A child's world
// position is the window's plus the container's plus its own: for inside, y is 100 - 200 + 250 =
// 150.
class Scrolling : public UiTest {
protected:
    Scrolling() {
        view = ui::ScrollView::create();
        view->setContentSize(Size(200, 100));
        view->setInnerContainerSize(Size(200, 300));
        view->setPosition(Vec2(100, 100));  // the window covers x 100..300, y 100..200
        scene->addChild(view);
        inside = ui::Button::create("btn_normal.png");
        inside->setPosition(Vec2(100, 250));  // world (200, 150) at first
        inside->addClickEventListener([this](Ref*) { ++clicks; });
        view->addChild(inside);
        below = ui::Button::create("btn_normal.png");
        below->setPosition(Vec2(100, 20));  // world (200, -80): outside the window
        below->addClickEventListener([this](Ref*) { ++belowClicks; });
        view->addChild(below);
    }
    float innerY() const { return view->getInnerContainerPosition().y; }

    ui::ScrollView* view = nullptr;
    ui::Button* inside = nullptr;
    ui::Button* below = nullptr;
    int clicks = 0, belowClicks = 0;
};

TEST_F(Scrolling, DragMovesTheContainerWithinItsBounds) {
    EXPECT_FLOAT_EQ(innerY(), -200);
    harness.drag(Vec2(150, 120), Vec2(180, 170));  // up 50; sideways ignored when vertical
    EXPECT_FLOAT_EQ(innerY(), -150);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, 0);
    // Two drags of 80 ask for 160 where 150 are left, so the last one has to be held at 0.
    harness.drag(Vec2(150, 110), Vec2(150, 190));
    harness.drag(Vec2(150, 110), Vec2(150, 190));
    EXPECT_FLOAT_EQ(innerY(), 0);  // the container's bottom reached the window's bottom
    // Three drags of 80 down ask for 240 where the whole range is 200, so the stop at the other
    // end is tested too.
    harness.drag(Vec2(150, 190), Vec2(150, 110), 4);
    harness.drag(Vec2(150, 190), Vec2(150, 110), 4);
    harness.drag(Vec2(150, 190), Vec2(150, 110), 4);
    EXPECT_FLOAT_EQ(innerY(), -200);  // and its top the window's top
}

TEST_F(Scrolling, DirectionDecidesTheAxes) {
    // The wider container can move by 200 - 400 = -200 along x as well. The same drag of (-50, 40)
    // is then repeated: HORIZONTAL takes the -50, BOTH takes both parts, and NONE takes neither.
    view->setInnerContainerSize(Size(400, 300));
    view->setDirection(ui::ScrollView::Direction::HORIZONTAL);
    harness.drag(Vec2(250, 150), Vec2(200, 190));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(-50, -200));
    view->setDirection(ui::ScrollView::Direction::BOTH);
    harness.drag(Vec2(250, 150), Vec2(200, 190));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(-100, -160));
    view->setDirection(ui::ScrollView::Direction::NONE);
    harness.drag(Vec2(250, 150), Vec2(200, 190));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(-100, -160));
}

TEST_F(Scrolling, TapOnAButtonInsideClicksButADragScrollsInstead) {
    harness.tap(Vec2(200, 150));
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(innerY(), -200);

    harness.touchDown(Vec2(200, 150));
    // The button has the touch at first and the view watches it. Five pixels leave it with the
    // button, while twelve make the view take it over, which also ends the highlight.
    harness.touchMove(Vec2(200, 155));  // under the threshold: still the button's
    EXPECT_TRUE(inside->isHighlighted());
    EXPECT_FLOAT_EQ(innerY(), -200);
    harness.touchMove(Vec2(200, 162));  // past it: the view scrolls by the whole way
    EXPECT_FALSE(inside->isHighlighted());
    // The scroll counts from where the finger went down, not from where the threshold was passed:
    // -200 + 12 = -188.
    EXPECT_FLOAT_EQ(innerY(), -188);
    // The finger is now 1 pixel above its start, so the container is at -199 and the button at
    // world y 151, right under the finger. Once the view has taken the touch, the button does not
    // get it back.
    harness.touchMove(Vec2(200, 151));
    harness.touchUp(Vec2(200, 151));  // back over where the button is now: no click all the same
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(innerY(), -199);
}

TEST_F(Scrolling, ButtonsOutsideTheWindowCannotBeTapped) {
    // The button really lies at this point, but the window ends at y 100. A test against the
    // button's own box alone would let the tap through.
    harness.tap(Vec2(200, -80));
    EXPECT_EQ(belowClicks, 0);
    view->setInnerContainerPosition(Vec2(0, 0));  // scrolled to the bottom: it is at world y 120 now
    harness.tap(Vec2(200, 120));
    EXPECT_EQ(belowClicks, 1);
}

// addChild, removeChild and removeAllChildren on the view act on its inner container, so the
// container itself stays the view's one child even after everything is removed.
TEST_F(Scrolling, ChildrenGoIntoTheInnerContainer) {
    EXPECT_EQ(inside->getParent(), view->getInnerContainer());
    EXPECT_EQ(view->getChildrenCount(), 1);  // only the container
    // Holds the button past its removal, so that its parent can still be asked for.
    RefPtr<ui::Button> kept(inside);
    view->removeChild(inside);
    EXPECT_EQ(kept->getParent(), nullptr);
    view->removeAllChildren();
    EXPECT_EQ(view->getInnerContainer()->getChildrenCount(), 0);
    EXPECT_EQ(view->getInnerContainer()->getParent(), view);
}

}  // namespace

/*
 * Checks how a tree of nodes behaves: sibling order and drawing order, boxes and coordinate
 * conversions, colour and opacity passed down, and when nodes are freed, entered and left. The
 * tests build small trees and compare names, numbers or reference counts. Those that depend on the
 * frame loop, such as drawing, draining the autorelease pool or entering a scene, advance it
 * through the harness. A freshly created node is held by the pool until the frame ends, so
 * whatever is read after a step needs a parent or a RefPtr to keep it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

// GoogleTest builds a new fixture for each test, so the harness is constructed before a test body
// and destroyed after it.
struct NodeTest : ::testing::Test {
    testkit::Harness h;
};

// Goes by getChildren() alone, so a comparison with it checks the stored order of the children and
// not merely which ones are there.
std::vector<std::string> names(const Node* parent) {
    std::vector<std::string> out;
    for (const Node* c : parent->getChildren()) out.push_back(c->getName());
    return out;
}

// The result is not retained here: the caller must hand it to a parent or a RefPtr before the next
// frame ends.
Node* named(const std::string& name) {
    Node* n = Node::create();
    n->setName(name);
    return n;
}

// Records the order of what is drawn.
struct OrderRenderer : Renderer {
    std::vector<Color4B> colors;
    void drawQuad(const QuadCommand&) override {}
    void drawSolidRect(const Rect&, const AffineTransform&, const Color4B& c) override { colors.push_back(c); }
};

TEST_F(NodeTest, ChildrenStayOrderedByZThenInsertion) {
    RefPtr<Node> p(Node::create());
    p->addChild(named("a"), 1);
    p->addChild(named("b"), 0);
    p->addChild(named("c"), 1);
    p->addChild(named("d"), -1);
    p->addChild(named("e"), 0);
    // Sorted by z first, -1, 0, 0, 1, 1, and within equal z by time of adding: b before e, a
    // before c.
    EXPECT_EQ(names(p.get()), (std::vector<std::string>{"d", "b", "e", "a", "c"}));
    p->getChildByName("b")->setLocalZOrder(1);  // goes after the ones already at 1
    EXPECT_EQ(names(p.get()), (std::vector<std::string>{"d", "e", "a", "c", "b"}));
    // A lower z moves a child forwards as well: c leaves the group at 1 and, at -5, comes before d
    // at -1.
    p->reorderChild(p->getChildByName("c"), -5);
    EXPECT_EQ(names(p.get()), (std::vector<std::string>{"c", "d", "e", "a", "b"}));
}

TEST_F(NodeTest, RemovalFindsTheChildAmongThoseOfItsZ) {
    RefPtr<Node> p(Node::create());
    // The letters give three groups: a and b at 0, c to e at 1, f at 2. Removing d therefore has
    // to pick the middle one of several children with equal z.
    for (const char* n : {"a", "b", "c", "d", "e", "f"}) p->addChild(named(n), n[0] < 'c' ? 0 : n[0] < 'f' ? 1 : 2);
    p->removeChild(p->getChildByName("d"));
    EXPECT_EQ(names(p.get()), (std::vector<std::string>{"a", "b", "c", "e", "f"}));
    p->getChildByName("a")->setLocalZOrder(1);  // now last of the ones at 1
    p->getChildByName("f")->removeFromParent();
    EXPECT_EQ(names(p.get()), (std::vector<std::string>{"b", "c", "e", "a"}));
    p->removeChild(p->getChildByName("a"));
    EXPECT_EQ(names(p.get()), (std::vector<std::string>{"b", "c", "e"}));
    RefPtr<Node> stranger(named("x"));
    // Gives the stranger the z that c and e have, so a search by z arrives at a group that exists
    // and must still tell that the node is not in it.
    stranger->setLocalZOrder(1);
    // Taken before the call, so that a release done for a node that was never a child would show
    // as a lower count.
    unsigned int held = stranger->getReferenceCount();
    p->removeChild(stranger);  // not a child: nothing changes
    EXPECT_EQ(names(p.get()), (std::vector<std::string>{"b", "c", "e"}));
    EXPECT_EQ(stranger->getReferenceCount(), held);
}

TEST_F(NodeTest, SearchFollowsTheOrder) {
    RefPtr<Node> p(Node::create());
    p->addChild(named("x"), 5, 7);
    p->addChild(named("y"), 2, 7);
    // Both children carry tag 7. The search returns the first in z order, y at 2, although x was
    // added earlier.
    EXPECT_EQ(p->getChildByTag(7)->getName(), "y");
    EXPECT_EQ(p->getChildByName("x")->getTag(), 7);
    EXPECT_EQ(p->getChildByTag(8), nullptr);
    EXPECT_EQ(p->getChildByName("z"), nullptr);
}

TEST_F(NodeTest, DrawingFollowsZWithNegativeChildrenBelowTheParent) {
    auto renderer = std::make_shared<OrderRenderer>();
    Director::getInstance()->setRenderer(renderer);
    Scene* scene = Scene::create();
    // The red component serves as a label from 1 to 5, which is later read back from the recorded
    // colours to tell which layer was drawn when.
    LayerColor* parent = LayerColor::create(Color4B(1, 0, 0, 255), 10, 10);
    parent->addChild(LayerColor::create(Color4B(2, 0, 0, 255), 1, 1), 1);
    parent->addChild(LayerColor::create(Color4B(3, 0, 0, 255), 1, 1), -1);
    parent->addChild(LayerColor::create(Color4B(4, 0, 0, 255), 1, 1), 1);
    LayerColor* hidden = LayerColor::create(Color4B(5, 0, 0, 255), 1, 1);
    hidden->setVisible(false);
    // At z 0 it would be drawn between the parent and the children at 1. Label 5 must be missing
    // from the result because the layer is invisible.
    parent->addChild(hidden, 0);
    scene->addChild(parent);
    Director::getInstance()->runWithScene(scene);
    h.step(1);
    std::vector<int> order;
    for (const Color4B& c : renderer->colors) order.push_back(c.r);
    // Layer 3 has z -1 and comes before its parent 1. Layers 2 and 4 share z 1 and keep the order
    // in which they were added.
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2, 4}));
}

// One placement of a 40 by 20 node at (100, 50), with the box its parent should see. The anchor is
// the point that lands on the position and about which scale and rotation act.
struct BoxCase {
    const char* what;
    Vec2 anchor;
    float scaleX, scaleY, rotation;
    Rect expected;
};

TEST_F(NodeTest, BoundingBoxUnderRotationAndScale) {
    // Worked through for the turn about the corner: the node spans x 0 to 40 and y 0 to 20 from
    // its anchor. A clockwise quarter turn sends (x, y) to (y, -x), giving x 0 to 20 and y -40 to
    // 0. Moved by (100, 50), the box starts at (100, 10) and measures 20 by 40. The mirrored case
    // spans x -40 to 0, so it starts at 60 and its width stays positive.
    const BoxCase cases[] = {
        {"plain", {0, 0}, 1, 1, 0, Rect(100, 50, 40, 20)},
        {"centred", {0.5f, 0.5f}, 1, 1, 0, Rect(80, 40, 40, 20)},
        {"scaled about the anchor", {0.5f, 0.5f}, 2, 0.5f, 0, Rect(60, 45, 80, 10)},
        {"quarter turn", {0.5f, 0.5f}, 1, 1, 90, Rect(90, 30, 20, 40)},
        {"quarter turn about the corner", {0, 0}, 1, 1, 90, Rect(100, 10, 20, 40)},
        {"mirrored", {0, 0}, -1, 1, 0, Rect(60, 50, 40, 20)},
    };
    for (const BoxCase& c : cases) {
        RefPtr<Node> n(Node::create());
        n->setContentSize(Size(40, 20));
        n->setAnchorPoint(c.anchor);
        n->setPosition(100, 50);
        n->setScale(c.scaleX, c.scaleY);
        n->setRotation(c.rotation);
        Rect box = n->getBoundingBox();
        // Compared with a tolerance, since the sine and cosine of a quarter turn are not exact in
        // floating point.
        EXPECT_NEAR(box.getMinX(), c.expected.getMinX(), 1e-3) << c.what;
        EXPECT_NEAR(box.getMinY(), c.expected.getMinY(), 1e-3) << c.what;
        EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-3) << c.what;
        EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-3) << c.what;
    }
}

TEST_F(NodeTest, RotationIsClockwise) {
    RefPtr<Node> n(Node::create());
    n->setRotation(90);
    Vec2 p = n->convertToWorldSpace(Vec2(10, 0));  // a point to the right ends up below
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, -10, 1e-4);
}

TEST_F(NodeTest, NodeAndWorldConversionsRoundTrip) {
    RefPtr<Node> root(Node::create());
    root->setPosition(100, 200);
    root->setScale(2);
    Node* child = Node::create();
    child->setContentSize(Size(50, 30));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 20);
    child->setRotation(30);
    root->addChild(child);
    // The anchor lands on the child's position whatever the rotation, so the 30 degrees drop out:
    // (10, 20) doubled by the root's scale is (20, 40), and the root's position makes it (120,
    // 240).
    Vec2 world = child->convertToWorldSpace(Vec2(25, 15));  // the anchor
    EXPECT_NEAR(world.x, 120, 1e-3);
    EXPECT_NEAR(world.y, 240, 1e-3);
    // Any point will do, even one far outside the node: converting there and back must cancel
    // position, scale and rotation at both levels.
    Vec2 back = child->convertToNodeSpace(Vec2(321, -45));
    Vec2 again = child->convertToWorldSpace(back);
    EXPECT_NEAR(again.x, 321, 1e-3);
    EXPECT_NEAR(again.y, -45, 1e-3);
    // The AR variants measure from the anchor instead of the lower left corner, so the anchor's
    // world point becomes zero here and zero becomes that point again below.
    EXPECT_NEAR(child->convertToNodeSpaceAR(world).x, 0, 1e-3);
    EXPECT_NEAR(child->convertToWorldSpaceAR(Vec2::ZERO).y, 240, 1e-3);
}

TEST_F(NodeTest, LayersAndScenesFillTheWindowFromTheOrigin) {
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(800, 1280));
    EXPECT_EQ(layer->getBoundingBox(), Rect(0, 0, 800, 1280));
    layer->setScale(0.5f);  // about its centre
    // Half of 800 by 1280 is 400 by 640. Shrinking about the centre leaves half of the lost size
    // on each side, 200 and 320.
    EXPECT_EQ(layer->getBoundingBox(), Rect(200, 320, 400, 640));
}

TEST_F(NodeTest, CascadingColourAndOpacity) {
    RefPtr<Node> parent(Node::create());
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    parent->setColor(Color3B(100, 200, 255));
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);  // no cascading by default
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    // 128 * 128 / 255 is about 64.3, kept as 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(100, 200, 255));
    // Cascading changes only the displayed value; what was set on the child itself can still be
    // read back.
    EXPECT_EQ(child->getOpacity(), 128);
}

// The displayed values are kept between changes; every change above a node reaches it.
TEST_F(NodeTest, DisplayedColourAndOpacityFollowEveryChangeAbove) {
    RefPtr<Node> root(Node::create());
    RefPtr<Node> other(Node::create());
    Node* middle = Node::create();
    Node* leaf = Node::create();
    root->addChild(middle);
    middle->addChild(leaf);
    // A change at the root reaches the leaf only if both levels pass it on, so the switches are
    // set on the middle node too.
    for (Node* n : {root.get(), middle}) {
        n->setCascadeOpacityEnabled(true);
        n->setCascadeColorEnabled(true);
    }
    leaf->setOpacity(200);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 200);  // worked out and kept
    root->setOpacity(51);                         // two levels up
    // 200 * 51 / 255 = 40. The value read just before must not be returned again.
    EXPECT_EQ(leaf->getDisplayedOpacity(), 40);
    root->setColor(Color3B(255, 0, 128));
    EXPECT_EQ(leaf->getDisplayedColor(), Color3B(255, 0, 128));
    middle->setCascadeColorEnabled(false);
    // The middle node stops passing colour on but still takes it from the root, so the leaf falls
    // back to its own white while the middle one keeps the tint.
    EXPECT_EQ(leaf->getDisplayedColor(), Color3B::WHITE);
    EXPECT_EQ(middle->getDisplayedColor(), Color3B(255, 0, 128));
    // a new parent: the old one's opacity no longer counts
    RefPtr<Node> keep(leaf);
    leaf->removeFromParent();
    EXPECT_EQ(leaf->getDisplayedOpacity(), 200);
    other->setCascadeOpacityEnabled(true);
    other->setOpacity(102);
    other->addChild(leaf);
    // Under the new parent the product is 200 * 102 / 255 = 80, with nothing left of the former
    // root's 51.
    EXPECT_EQ(leaf->getDisplayedOpacity(), 80);
    leaf->setOpacity(255);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 102);
}

TEST_F(NodeTest, AutoreleasePoolDrainsAtTheEndOfTheFrame) {
    // Reports its own destruction. The destructor writes through the pointer without testing it,
    // so gone must be set before the object can die, and the flag must outlive it.
    struct Watched : Node {
        bool* gone = nullptr;
        ~Watched() override { *gone = true; }
    };
    bool keptGone = false, droppedGone = false;
    auto* kept = createObject<Watched>();
    auto* dropped = createObject<Watched>();
    kept->gone = &keptGone;
    dropped->gone = &droppedGone;
    // The second reference to kept, beside the pool's. The frame's end takes the pool's away,
    // which leaves one here and none for dropped.
    RefPtr<Node> holder(kept);
    h.step(1);
    EXPECT_TRUE(droppedGone);
    EXPECT_FALSE(keptGone);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    // Letting go of the last reference destroys the object at once, without waiting for another
    // frame.
    holder = nullptr;
    EXPECT_TRUE(keptGone);
}

TEST_F(NodeTest, AParentRetainsItsChildren) {
    RefPtr<Node> parent(Node::create());
    Node* child = Node::create();
    parent->addChild(child);
    h.step(1);
    EXPECT_EQ(child->getReferenceCount(), 1u);
    EXPECT_EQ(child->getParent(), parent.get());
    // Without this reference the parent's would be the last one, and the lines after the removal
    // would read a destroyed node.
    RefPtr<Node> keep(child);
    parent->removeChild(child);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getReferenceCount(), 1u);
}

TEST_F(NodeTest, AChildWithAParentIsNotAddedTwice) {
    RefPtr<Node> a(Node::create()), b(Node::create());
    Node* child = Node::create();
    a->addChild(child);
    // The second parent refuses the child and logs it, so the first link stays. Adding null next
    // must leave the tree as it is.
    b->addChild(child);
    a->addChild(nullptr);
    EXPECT_EQ(child->getParent(), a.get());
    EXPECT_EQ(b->getChildrenCount(), 0);
    EXPECT_TRUE(h.logged("already has a parent"));
}

TEST_F(NodeTest, EnterAndExitReachTheWholeSubtree) {
    Scene* scene = Scene::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    mid->addChild(leaf);
    scene->addChild(mid);
    Director::getInstance()->runWithScene(scene);
    // Setting the scene only queues it: nodes start running when the next frame brings it in.
    EXPECT_FALSE(leaf->isRunning());
    h.step(1);
    EXPECT_TRUE(leaf->isRunning());
    Node* late = Node::create();
    leaf->addChild(late);
    // A child added to a running node enters immediately, with no frame in between.
    EXPECT_TRUE(late->isRunning());
    RefPtr<Node> keep(mid);
    // Passing false skips the cleanup, yet the exit still has to reach both levels below.
    mid->removeFromParentAndCleanup(false);
    EXPECT_FALSE(leaf->isRunning());
    EXPECT_FALSE(late->isRunning());
}

}  // namespace

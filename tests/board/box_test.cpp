// Pieces: codes and frames, which types line up, spawn draws, badges and the fall.
#include <cstring>
#include <map>
#include <set>

#include "BoardFixture.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"

using namespace engine;
using namespace board_test;

namespace {

class BoxTest : public BoardTest {};

// The buffer starts zeroed, so a type without a name reads as an empty string. The longest names
// in the table below have 18 characters and fit with their terminator.
std::string frameName(int type) {
    char buffer[32] = {};
    Box::GetBoxSpName(type, buffer);
    return buffer;
}

}  // namespace

TEST_F(BoxTest, EveryCodeHasItsFrame) {
    // The bomb pictures are numbered in the level data's colour order, not by type: the red bomb,
    // type 24, shows fruit_bomb_4 and the purple one, type 25, shows fruit_bomb_3. An empty name
    // marks a code that must give no piece, among them the codes just outside the range, 0 and 35.
    const std::vector<std::pair<int, const char*>> table = {
        {1, "blue_0.png"},
        {2, "green_0.png"},
        {3, "red_0.png"},
        {4, "purple_0.png"},
        {5, "yellow_0.png"},
        {6, "color.png"},
        {7, "egg.png"},
        {8, "null.png"},
        {9, "blue_2.png"},
        {10, "green_2.png"},
        {11, "red_2.png"},
        {12, "purple_2.png"},
        {13, "yellow_2.png"},
        {14, "broken_egg.png"},
        {15, "little_chick.png"},
        {16, "seed_status_3.png"},
        {17, "fruit_status_1.png"},
        {18, "fruit_status_1.png"},
        {19, "fruit_status_1.png"},
        {20, "fruit_status_1.png"},
        {21, "fruit_status_1.png"},
        {22, "fruit_bomb_1.png"},
        {23, "fruit_bomb_2.png"},
        {24, "fruit_bomb_4.png"},
        {25, "fruit_bomb_3.png"},
        {26, "fruit_bomb_5.png"},
        {27, ""},
        {28, ""},
        {29, ""},
        {30, "potion.png"},
        {31, "stone.png"},
        {32, "dragon_fruit.png"},
        {33, "rabbit_ear_1_3.png"},
        {34, "rabbit_bad.png"},
        {0, ""},
        {35, ""},
    };
    for (const auto& row : table) {
        EXPECT_EQ(frameName(row.first), row.second) << "type " << row.first;
        Box* box = Box::createBox(2, 3, row.first);
        if (row.second[0] == '\0') {
            EXPECT_EQ(box, nullptr) << "type " << row.first;
            continue;
        }
        ASSERT_NE(box, nullptr) << "type " << row.first;
        EXPECT_EQ(box->getRow(), 2);
        EXPECT_EQ(box->getCol(), 3);
        EXPECT_EQ(box->getBoxType(), row.first);
        EXPECT_EQ(box->getActionType(), BOX_ACTION_NONE);
        EXPECT_EQ(box->getBonus(), 0);
        EXPECT_FALSE(box->getIgnore() || box->getEffectClear() || box->getGreenLandBonus() || box->getClearUpgrade());
        EXPECT_EQ(box->getBonusSprite(), nullptr);
        EXPECT_EQ(box->getBonusLabel(), nullptr);
        // the potion shows the empty frame with its own picture on top
        SpriteFrame* expected =
            SpriteFrameCache::getInstance()->getSpriteFrameByName(row.first == 30 ? "null.png" : row.second);
        EXPECT_TRUE(box->isFrameDisplayed(expected)) << "type " << row.first;
        EXPECT_EQ(box->getChildrenCount(), row.first == 30 ? 1 : 0);
    }
}

TEST_F(BoxTest, PotionCarriesItsPictureAtSixTenths) {
    Box* potion = Box::createBox(0, 0, BOX_TYPE_POTION);
    ASSERT_EQ(potion->getChildrenCount(), 1);
    Node* picture = potion->getChildren()[0];
    EXPECT_FLOAT_EQ(picture->getScale(), 0.6f);
    // Half of the 78 pixel cell each way, so the smaller picture sits in the middle of the piece.
    EXPECT_EQ(picture->getPosition(), Vec2(39, 39));
}

TEST_F(BoxTest, MissingFrameGivesNoPiece) {
    // The gap lasts for this test alone, since SetUp registers all the frames again.
    SpriteFrameCache::getInstance()->removeSpriteFrameByName("red_0.png");
    EXPECT_EQ(Box::createBox(0, 0, 3), nullptr);
    EXPECT_TRUE(harness->logged("red_0.png"));
}

// Plain, spoiled and bomb pieces of one colour line up with each other: 3, 11 and 24 are all red.
// Stone and dragon fruit do not match even their own kind, and an egg does not match a broken egg
// although each matches itself.
TEST_F(BoxTest, WhichTypesLineUp) {
    struct Case {
        int a, b;
        bool match;
    };
    const Case cases[] = {
        {1, 1, true},   {31, 31, false}, {32, 32, false}, {24, 11, true}, {9, 22, true},  {34, 33, true},
        {6, 1, false},  {6, 6, true},    {7, 7, true},    {7, 14, false}, {14, 14, true}, {15, 15, true},
        {8, 8, true},   {1, 2, false},   {3, 24, true},   {4, 25, true},  {4, 24, false}, {5, 13, true},
        {26, 13, true}, {2, 23, true},   {12, 25, true},  {33, 33, true}, {1, 33, false}, {22, 23, false},
    };
    for (const Case& c : cases) {
        // Each pair is tried both ways round, since a run of pieces may be compared from either
        // end.
        EXPECT_EQ(Box::canMatch(c.a, c.b), c.match) << c.a << " with " << c.b;
        EXPECT_EQ(Box::canMatch(c.b, c.a), c.match) << c.b << " with " << c.a;
    }
}

TEST_F(BoxTest, RandomDrawFollowsTheWeights) {
    _Show even[] = {{1, 50}, {2, 50}};
    srand48(11);
    int ones = 0;
    for (int i = 0; i < 2000; ++i) {
        Box* box = Box::createRandomBox(0, 0, even, 2);
        ASSERT_NE(box, nullptr);
        ones += box->getBoxType() == BOX_TYPE_BLUE;
    }
    // For 2000 even draws the standard deviation is about 22, so a margin of 100 is wide. The
    // fixed seed makes the count the same on each run anyway.
    EXPECT_NEAR(ones, 1000, 100);

    // A weight of 1 fills a single slot, and the draw is taken modulo the filled slots, so the
    // other 99 cannot produce an empty result.
    _Show single[] = {{4, 1}};
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Box::createRandomBox(0, 0, single, 1)->getBoxType(), BOX_TYPE_PURPLE);
}

TEST_F(BoxTest, RandomDrawIsTheSameForTheSameSeed) {
    _Show show[] = {{1, 20}, {2, 30}, {3, 10}, {5, 40}};
    auto draw = [&] {
        std::string seq;
        for (int i = 0; i < 30; ++i) seq += letterOf(Box::createRandomBox(0, 0, show, 4)->getBoxType());
        return seq;
    };
    srand48(99);
    std::string first = draw();
    srand48(99);
    EXPECT_EQ(draw(), first);
    // one lrand48 draw per piece, slot = value mod the filled slots
    srand48(99);
    // Seeding again makes this the same number that the first piece of the sequence was drawn
    // with.
    long v = lrand48();
    int slot = static_cast<int>(v % 100);
    // The weights fill the slots in table order: 0 to 19 hold type 1, 20 to 49 type 2, 50 to 59
    // type 3 and 60 to 99 type 5. A draw ending in 57, for example, gives type 3.
    int expected = slot < 20 ? 1 : slot < 50 ? 2 : slot < 60 ? 3 : 5;
    EXPECT_EQ(first[0], letterOf(expected));
}

TEST_F(BoxTest, DrawWithNothingToDrawGivesNoPiece) {
    // Zero and negative weights fill no slot. The draw has to stop there, because a value modulo
    // zero slots is undefined.
    _Show none[] = {{1, 0}, {2, -3}};
    EXPECT_EQ(Box::createRandomBox(0, 0, none, 2), nullptr);
    EXPECT_EQ(Box::createRandomBox(0, 0, nullptr, 0), nullptr);
}

TEST_F(BoxTest, WeightsOverAHundredStopAtTheTable) {
    // the draw table has 100 slots: weights beyond them are cut, never written past it
    _Show heavy[] = {{1, 90}, {2, 90}, {3, 90}};
    srand48(5);
    // Type 1 takes 90 slots, type 2 the 10 that remain and type 3 none. About 40 of the 400 draws
    // should be type 2, so missing it altogether is practically impossible.
    bool sawThree = false, sawTwo = false;
    for (int i = 0; i < 400; ++i) {
        int t = Box::createRandomBox(0, 0, heavy, 3)->getBoxType();
        sawTwo |= t == 2;
        sawThree |= t == 3;
    }
    EXPECT_TRUE(sawTwo);
    EXPECT_FALSE(sawThree);
}

// The overlay belongs to the random draw: the same type made directly by createBox has no child.
// Code that turns a piece spoiled through createBox therefore cannot count on one.
TEST_F(BoxTest, DrawnSpoiledPiecesCarryAnOverlay) {
    for (int type : {9, 10, 11, 12, 13, 34}) {
        _Show one[] = {{type, 1}};
        Box* drawn = Box::createRandomBox(0, 0, one, 1);
        ASSERT_EQ(drawn->getChildrenCount(), 1) << type;
        EXPECT_EQ(drawn->getChildren()[0]->getLocalZOrder(), 1);
        EXPECT_EQ(Box::createBox(0, 0, type)->getChildrenCount(), 0) << type;
    }
    _Show plain[] = {{1, 1}};
    EXPECT_EQ(Box::createRandomBox(0, 0, plain, 1)->getChildrenCount(), 0);
}

TEST_F(BoxTest, BonusBadgeShowsOneMore) {
    Box* box = Box::createBox(0, 0, 1);
    // The badge takes its depth from the piece, 10 giving 11 for the sprite and 12 for the label,
    // so the order is set before the bonus.
    box->setLocalZOrder(10);
    box->setBonus(1);
    ASSERT_NE(box->getBonusSprite(), nullptr);
    ASSERT_NE(box->getBonusLabel(), nullptr);
    EXPECT_EQ(box->getBonusLabel()->getString(), "2");
    EXPECT_EQ(box->getBonusSprite()->getPosition(), Vec2(60, 16));
    EXPECT_EQ(box->getBonusSprite()->getLocalZOrder(), 11);
    EXPECT_EQ(box->getBonusLabel()->getLocalZOrder(), 12);
    EXPECT_FLOAT_EQ(box->getBonusLabel()->getScale(), 0.4f);
    // Kept to show that a change of bonus reuses the same sprite and only rewrites the text, while
    // a bonus of 0 takes both children away.
    Sprite* badge = box->getBonusSprite();
    box->setBonus(3);
    EXPECT_EQ(box->getBonusSprite(), badge);
    EXPECT_EQ(box->getBonusLabel()->getString(), "4");
    EXPECT_EQ(box->getChildrenCount(), 2);
    box->setBonus(0);
    EXPECT_EQ(box->getBonusSprite(), nullptr);
    EXPECT_EQ(box->getBonusLabel(), nullptr);
    EXPECT_EQ(box->getChildrenCount(), 0);
    EXPECT_EQ(box->getBonus(), 0);
}

TEST_F(BoxTest, BadgeRemovedWithTheChildrenIsMadeAgain) {
    Box* box = Box::createBox(0, 0, 1);
    box->setBonus(2);
    // This removes the badge without going through setBonus. The piece has to forget its sprite
    // and label at that moment, or the next setBonus would write to nodes that are no longer its
    // children.
    box->removeAllChildren();
    EXPECT_EQ(box->getBonusSprite(), nullptr);
    box->setBonus(1);
    EXPECT_EQ(box->getChildrenCount(), 2);
    EXPECT_EQ(box->getBonusLabel()->getString(), "2");
}

TEST_F(BoxTest, BombCounterPulsesOnce) {
    Box* bomb = Box::createBox(0, 0, 24);
    // The piece joins the scene so that the label's pulse advances with the frames.
    host->addChild(bomb);
    bomb->setBombLeftMoves(8);
    ASSERT_NE(bomb->getBonusLabel(), nullptr);
    EXPECT_EQ(bomb->getBonusLabel()->getString(), "9");
    EXPECT_EQ(bomb->getBonusSprite(), nullptr);
    EXPECT_EQ(bomb->getBonusLabel()->getPosition(), Vec2(39, 39));
    EXPECT_EQ(bomb->getBonusLabel()->getNumberOfRunningActions(), 1);
    // Six frames are 0.1 s, the top of the pulse; seven more bring the label back to its size and
    // end the action.
    step(6);
    EXPECT_FLOAT_EQ(bomb->getBonusLabel()->getScale(), 1.3f);
    step(7);
    EXPECT_FLOAT_EQ(bomb->getBonusLabel()->getScale(), 1.0f);
    EXPECT_EQ(bomb->getBonusLabel()->getNumberOfRunningActions(), 0);
    // Only the first count pulses. Later ones change the text, which again shows one more than the
    // stored number.
    bomb->setBombLeftMoves(7);
    EXPECT_EQ(bomb->getBonusLabel()->getString(), "8");
    EXPECT_EQ(bomb->getBonusLabel()->getNumberOfRunningActions(), 0);
    EXPECT_EQ(bomb->getBombLeftMoves(), 7);
}

TEST_F(BoxTest, FallFollowsTheMovePointsThenSquashes) {
    Box* box = Box::createBox(2, 1, 1);
    host->addChild(box);
    box->setPosition(100, 400);
    // A move point is a row step followed by a column step, so the first number moves the piece
    // along y and the second along x. These three add up to three cells down and one to the right.
    box->addMovePoint({-1, 0});
    box->addMovePoint({-1, 0});
    box->addMovePoint({-1, 1});
    EXPECT_EQ(box->getMovePointsSize(), 3);
    bool done = false;
    box->move([&] { done = true; });
    // The points are used up as soon as the move starts, before the piece has gone anywhere.
    EXPECT_EQ(box->getMovePointsSize(), 0);
    // 0.1 s wait, three moves of 2 * 0.0024 + 0.06 s, squash 0.37 s
    float moveTime = 2 * 0.003f * 0.8f + 0.06f;
    // Row 2 gives 0.0648 s a move, so the third ends at 0.2944 s. This stops at 0.3144 s, just
    // inside the squash.
    advance(0.1f + 3 * moveTime + 0.02f);
    EXPECT_NEAR(box->getPositionX(), 100 + 78, 0.01);
    // 400 - 234 - 38 = 128: the anchor is on the bottom edge for the squash and the position is
    // lowered to go with it.
    EXPECT_NEAR(box->getPositionY(), 400 - 3 * 78 - 38, 0.01);  // standing on its base for the squash
    EXPECT_EQ(box->getAnchorPoint(), Vec2(0.5f, 0.f));
    EXPECT_FALSE(done);
    // The whole fall takes 0.6644 s, so by 0.7144 s the callback must have come and the anchor,
    // position and scale must be restored.
    advance(0.4f);
    EXPECT_TRUE(done);
    EXPECT_NEAR(box->getPositionY(), 400 - 3 * 78, 0.01);
    EXPECT_EQ(box->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(box->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(box->getScaleY(), 1.f);
}

// The fall as the sequence of small actions it stands for, built on another piece: both
// must be where the other is on every frame, a push from outside included.
TEST_F(BoxTest, FallStepsAsItsSequenceOfMovesAndSquashes) {
    // The row sets the pace: a move takes 0.06 s from row 0, 0.072 s from row 5 and 0.1056 s from
    // row 19. The slowest fall lasts 0.8924 s, under 54 frames, so the 60 stepped below see each
    // one to its end.
    for (int row : {0, 5, 19}) {
        Box* fall = Box::createBox(row, 2, 1);
        Box* ref = Box::createBox(row, 2, 1);
        host->addChild(fall);
        host->addChild(ref);
        const std::vector<std::pair<float, float>> points = {{-1, 0}, {-1, 0}, {-1, -1}, {-1, 1}};
        std::vector<std::string> calls;
        for (const auto& p : points) fall->addMovePoint(p);
        fall->setPosition(100, 900);
        fall->move([&] { calls.push_back("fall"); });

        ref->setPosition(100, 900);
        float duration = static_cast<float>(row) * 0.003f * 0.8f + 0.06f;
        std::vector<FiniteTimeAction*> steps = {DelayTime::create(0.1f),
                                                CallFunc::create([ref] { ref->setScale(0.8f, 1.2f); })};
        for (const auto& p : points) steps.push_back(MoveBy::create(duration, Vec2(p.second * 78.f, p.first * 78.f)));
        // With the anchor on the bottom edge the scaling squashes towards the base. The 38 taken
        // off here is added back when the anchor returns to the middle, so the squash leaves no
        // offset behind.
        steps.push_back(CallFunc::create([ref] {
            ref->setAnchorPoint(Vec2(0.5f, 0.f));
            ref->setPosition(ref->getPosition() + Vec2(0, -38));
        }));
        // The four scalings take 0.12 + 0.1 + 0.1 + 0.05 = 0.37 s.
        steps.push_back(ScaleTo::create(0.12f, 1.3f, 0.7f));
        steps.push_back(ScaleTo::create(0.1f, 0.8f, 1.2f));
        steps.push_back(ScaleTo::create(0.1f, 1.2f, 0.8f));
        steps.push_back(ScaleTo::create(0.05f, 1.0f, 1.0f));
        steps.push_back(CallFunc::create([ref] {
            ref->setAnchorPoint(Vec2(0.5f, 0.5f));
            ref->setPosition(ref->getPosition() + Vec2(0, 38));
        }));
        steps.push_back(CallFunc::create([&] { calls.push_back("ref"); }));
        ref->runAction(Sequence::create(steps));

        for (int frame = 0; frame < 60; ++frame) {
            // Nine frames are 0.15 s, past the 0.1 s wait and within the first move for all three
            // rows. MoveBy carries an outside shift along, so the fall must also build on the
            // current position; a path worked out from the starting point would drop the shift.
            if (frame == 9) {
                // something else nudges both while they fall
                fall->setPosition(fall->getPosition() + Vec2(3, 5));
                ref->setPosition(ref->getPosition() + Vec2(3, 5));
            }
            step();
            ASSERT_EQ(fall->getPosition(), ref->getPosition()) << "row " << row << " frame " << frame;
            ASSERT_EQ(fall->getScaleX(), ref->getScaleX()) << "row " << row << " frame " << frame;
            ASSERT_EQ(fall->getScaleY(), ref->getScaleY()) << "row " << row << " frame " << frame;
            ASSERT_EQ(fall->getAnchorPoint(), ref->getAnchorPoint()) << "row " << row << " frame " << frame;
            ASSERT_EQ(fall->getNumberOfRunningActions(), ref->getNumberOfRunningActions()) << frame;
            ASSERT_EQ(calls.size() % 2, 0u) << "the callbacks come on the same frame, row " << row;
        }
        // The fall was started first, so its callback comes first within the shared frame.
        EXPECT_EQ(calls, (std::vector<std::string>{"fall", "ref"}));
        EXPECT_EQ(fall->getNumberOfRunningActions(), 0);
        fall->removeFromParent();
        ref->removeFromParent();
    }
}

TEST_F(BoxTest, AFrameReplacedUnderItsNameIsUsedByTheNextPiece) {
    auto* cache = SpriteFrameCache::getInstance();
    EXPECT_EQ(Box::createBox(0, 0, 1)->getSpriteFrame(), cache->getSpriteFrameByName("blue_0.png"));
    // The test holds its own reference, so the frame can still be compared after the cache has let
    // go of it.
    RefPtr<SpriteFrame> fresh = SpriteFrame::createWithTexture(Texture2D::create(78, 78), Rect(0, 0, 78, 78));
    cache->addSpriteFrame(fresh.get(), "blue_0.png");
    EXPECT_EQ(Box::createBox(0, 0, 1)->getSpriteFrame(), fresh.get());
    cache->removeSpriteFrameByName("blue_0.png");
    // The removed name must give no piece, even though pieces were made from it a moment ago; a
    // frame remembered from an earlier call must not be used. The other names keep working.
    EXPECT_EQ(Box::createBox(0, 0, 1), nullptr);
    EXPECT_NE(Box::createBox(0, 0, 2), nullptr);
}

TEST_F(BoxTest, FallWithoutPointsDoesNothing) {
    Box* box = Box::createBox(0, 0, 1);
    host->addChild(box);
    bool called = false;
    // Without points the callback is never called, so a caller must not wait for it. The 60 frames
    // outlast the 0.47 s that the wait and the squash alone would take.
    box->move([&] { called = true; });
    step(60);
    EXPECT_FALSE(called);
    EXPECT_EQ(box->getNumberOfRunningActions(), 0);
}

TEST_F(BoxTest, RectIsTheCellAroundThePosition) {
    Box* box = Box::createBox(0, 0, 1);
    box->setPosition(10, 20);
    // The position is the middle of the cell, so the corner lies 39 lower on both axes: 10 - 39 =
    // -29 and 20 - 39 = -19.
    EXPECT_EQ(box->getBoxRect(), Rect(-29, -19, 78, 78));
}

TEST_F(BoxTest, ClearAnimationByType) {
    struct Case {
        int type;
        size_t frames;
    };
    // A type without clearing pictures still gives an animation, one with no frames, so callers
    // get a non-null result for each type listed here.
    for (const Case& c : {Case{1, 6}, Case{13, 6}, Case{34, 6}, Case{31, 4}, Case{7, 0}, Case{6, 0}, Case{32, 0}}) {
        Box* box = Box::createBox(0, 0, c.type);
        Animate* anim = box->getClearBox();
        ASSERT_NE(anim, nullptr);
        EXPECT_EQ(anim->getAnimation()->getFrameCount(), c.frames) << c.type;
    }
    EXPECT_TRUE(Box::createBox(0, 0, 1)->canClear());
    EXPECT_FALSE(Box::createBox(0, 0, 7)->canClear());
}

TEST(PieceTypes, EachRangeHoldsExactlyItsCodes) {
    struct Range {
        const char* name;
        bool (*holds)(int);
        std::set<int> codes;
    };
    // The rabbits, 33 and 34, lie apart from the colour codes. They count as a plain and a spoiled
    // piece but not as colours, which is the difference between the paired ranges.
    const Range ranges[] = {
        {"plain colour", isPlainColour, {1, 2, 3, 4, 5}},
        {"plain piece", isPlainPiece, {1, 2, 3, 4, 5, 33}},
        {"spoiled colour", isSpoiledColour, {9, 10, 11, 12, 13}},
        {"spoiled", isSpoiled, {9, 10, 11, 12, 13, 34}},
        {"bomb fruit", isBombFruit, {22, 23, 24, 25, 26}},
        {"fruit", isFruit, {17, 18, 19, 20, 21}},
        {"egg or chick", isEggOrChick, {7, 14, 15}},
    };
    // The sweep runs from -1 to 36, past both ends of the codes, so a range that is one too wide
    // shows up as well as one too narrow.
    for (const Range& range : ranges)
        for (int type = -1; type <= 36; ++type)
            EXPECT_EQ(range.holds(type), range.codes.count(type) == 1) << range.name << ", type " << type;
}

TEST(PieceTypes, SpoiledPiecesTurnBackIntoTheirPlainOnes) {
    // A spoiled colour lies 8 above its plain one, but the bad rabbit only 1 above the rabbit, so
    // a single subtraction does not cover them all. Any other type comes back unchanged.
    const std::map<int, int> back = {{9, 1}, {10, 2}, {11, 3}, {12, 4}, {13, 5}, {34, 33}};
    for (int type = -1; type <= 36; ++type) {
        auto it = back.find(type);
        EXPECT_EQ(unspoiledOf(type), it == back.end() ? type : it->second) << type;
    }
}

TEST(PieceTypes, SpecialsPendingArmedAndFiringAlongLines) {
    for (int effect = 1000; effect <= 1016; ++effect) {
        // Arming adds 10, so 1002 becomes 1012. The sweep includes the neighbours 1001, 1006, 1011
        // and 1016, which belong to neither group, and armedOf is checked for pending effects
        // alone.
        bool pending = effect >= 1002 && effect <= 1005, armed = effect >= 1012 && effect <= 1015;
        EXPECT_EQ(isPendingSpecial(effect), pending) << effect;
        EXPECT_EQ(isArmedSpecial(effect), armed) << effect;
        EXPECT_EQ(isArmedLine(effect), armed && effect != 1015) << effect;  // the colour special fires by colour
        if (pending) {
            EXPECT_EQ(armedOf(effect), effect + 10);
        }
    }
}

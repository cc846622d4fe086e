// Every shipped board whole on screen, and every tutorial tip clear of the counters and of
// the cells it points at, at the two visible widths the game meets: 720 (a 9:16 phone) and
// 800 (the desktop's 400 x 640 window).
#include <algorithm>
#include <cmath>
#include <sstream>

#include <rapidjson/document.h>

#include "NodeTags.h"
#include "Utils.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Widget.h"
#include "play_fixture.h"

using namespace engine;
using namespace playtest;

namespace {

// Tolerance in world units for rounding in the transforms; edges may differ by half a unit before
// a check fails.
constexpr float kSlack = 0.5f;

std::string describe(const Rect& r) {
    std::ostringstream out;
    out << "x " << std::lround(r.getMinX()) << ".." << std::lround(r.getMaxX()) << ", y " << std::lround(r.getMinY())
        << ".." << std::lround(r.getMaxY());
    return out.str();
}

Rect unite(const Rect& a, const Rect& b) {
    // A rectangle with no width and no height counts as nothing, so an accumulator can start as an
    // empty Rect without pulling the union towards the origin.
    if (b.size.width <= 0 && b.size.height <= 0) return a;
    if (a.size.width <= 0 && a.size.height <= 0) return b;
    float x0 = std::min(a.getMinX(), b.getMinX()), y0 = std::min(a.getMinY(), b.getMinY());
    float x1 = std::max(a.getMaxX(), b.getMaxX()), y1 = std::max(a.getMaxY(), b.getMaxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// A node's own content rectangle in world space.
Rect worldBox(Node* node) {
    Size s = node->getContentSize();
    // The node's full transform includes the scale of its parents, so a child of a shrunk board
    // yields its shrunk box.
    return node->getNodeToWorldTransform().apply(Rect(0, 0, s.width, s.height));
}

// What a node and everything under it draws (pictures, text, buttons), in world space;
// hidden nodes count too, since the round shows them at times.
Rect drawnExtent(Node* node) {
    Rect out;
    // Plain container nodes add no box of their own, because their content size may exceed what is
    // seen; their children are still walked.
    bool draws = dynamic_cast<Sprite*>(node) || dynamic_cast<ui::Widget*>(node) || dynamic_cast<Label*>(node);
    if (draws && node->getContentSize().width > 0 && node->getContentSize().height > 0) out = worldBox(node);
    for (Node* child : node->getChildren()) {
        out = unite(out, drawnExtent(child));
    }
    return out;
}

bool overlaps(const Rect& a, const Rect& b) {
    // The boxes must share more than kSlack on both axes: spans 0..100 and 99.7..200 share 0.3 and
    // do not count as overlapping.
    return a.getMinX() < b.getMaxX() - kSlack && b.getMinX() < a.getMaxX() - kSlack &&
           a.getMinY() < b.getMaxY() - kSlack && b.getMinY() < a.getMaxY() - kSlack;
}

class PlayLayoutTest : public PlayScreenTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // The frame is set first because the base SetUp copies it into the harness options; a
        // parameter of 720 gives 360 x 640.
        frame = Size(GetParam() / 2.0f, 640);
        PlayScreenTest::SetUp();
    }
    float width() const { return static_cast<float>(GetParam()); }
    // A cell's square in world space.
    Rect cellBox(int row, int col) const {
        Vec2 p = board->getPoint(row, col);
        float h = KernelGame::kTile / 2;
        // Opposite corners go through the board's transform, so the square shrinks with the
        // board's scale.
        Vec2 a = board->convertToWorldSpace(p - Vec2(h, h));
        Vec2 b = board->convertToWorldSpace(p + Vec2(h, h));
        return Rect(a.x, a.y, b.x - a.x, b.y - a.y);
    }
    bool playable(int row, int col) const { return !board->isFull(row, col); }
};

// Levels that teach, from the shipped tutorial file.
std::vector<int> tutorialLevels() {
    std::string text = Utils::decode(
        FileUtils::getInstance()->getStringFromFile(FileUtils::getInstance()->fullPathForFilename("e_t.json")));
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    std::vector<int> out;
    // Text that does not parse to an object gives an empty list, which the tips test rejects with
    // its ASSERT_FALSE.
    if (!doc.IsObject()) return out;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        // The first five characters of a key are skipped and the number after them counts from 0:
        // an 11 there stands for level 12.
        out.push_back(std::atoi(it->name.GetString() + 5) + 1);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST_P(PlayLayoutTest, EveryCellOfEveryLevelLiesOnScreenBetweenTheDisplayAndTheBoosterBar) {
    // Faults are gathered over the levels and reported together, so one run names each board that
    // does not fit.
    std::vector<std::string> faults;
    for (int level = 1; level <= 100; ++level) {
        openLevel(level);
        // An ASSERT inside openLevel returns from that helper alone; without this check the loop
        // would go on with pointers that may be null.
        if (HasFatalFailure()) return;
        // The room for the board lies between the display's lowest drawn edge and the booster
        // bar's highest one.
        float top = drawnExtent(hud("top_group")).getMinY();
        float bottom = drawnExtent(hud("bottom_group")).getMaxY();
        ASSERT_GT(top, bottom) << "level " << level;
        Rect all;
        for (int r = 0; r < board->getRow(); ++r) {
            for (int c = 0; c < board->getCol(); ++c) {
                // Cells for which isFull() holds are left out, so they may reach beyond the room.
                if (playable(r, c)) all = unite(all, cellBox(r, c));
            }
        }
        bool whole = all.getMinX() >= -kSlack && all.getMaxX() <= width() + kSlack &&
                     all.getMinY() >= bottom - kSlack && all.getMaxY() <= top + kSlack;
        if (!whole) {
            std::ostringstream why;
            why << "level " << level << ": cells " << describe(all) << ", room x 0.." << width() << ", y "
                << std::lround(bottom) << ".." << std::lround(top);
            faults.push_back(why.str());
        }
    }
    std::ostringstream list;
    for (const std::string& f : faults) list << "\n  " << f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " boards are not whole at width " << width() << ":" << list.str();
}

TEST_P(PlayLayoutTest, ABoardThatFitsKeepsItsSizeAndTouchesFollowAScaledOne) {
    // Level 9 fits at full size and level 46 does not, so the two openings cover both outcomes of
    // the scaling.
    openLevel(9);
    EXPECT_FLOAT_EQ(board->getScale(), 1.0f);
    openLevel(46);
    ASSERT_LT(board->getScale(), 1.0f);
    ASSERT_TRUE(waitForTurn());
    // a touch on a cell's drawn centre selects that cell's piece
    int row = static_cast<int>(board->getRow()) - 1, col = 3;
    harness->touchDown(cellPoint(row, col));
    ASSERT_TRUE(screen->m_select_cell.has_value());
    EXPECT_EQ(screen->m_select_cell->row, row);
    EXPECT_EQ(screen->m_select_cell->col, col);
    harness->touchUp(cellPoint(row, col));
}

TEST_P(PlayLayoutTest, ACollectedPieceOfASmallerBoardFliesFromWhereItIsDrawn) {
    openLevel(46);  // green pears are a target
    ASSERT_LT(board->getScale(), 1.0f);
    ASSERT_TRUE(waitForTurn());
    int row = static_cast<int>(board->getRow()) - 1, col = 8;
    put(row, col, BOX_TYPE_GREEN);
    // No frame is stepped after the clear, so the copy is still at its starting point when it is
    // measured.
    board->clearBox(row, col);
    std::vector<Node*> copies;
    for (Node* n : top->getChildren())
        if (n->getLocalZOrder() == zorder::kFlyingCopy) copies.push_back(n);
    ASSERT_EQ(copies.size(), 1u);
    // The copy belongs to top and the cell to board, two coordinate systems, so both points are
    // compared in world space.
    Vec2 from = top->convertToWorldSpace(copies[0]->getPosition());
    Vec2 drawn = cellPoint(row, col);
    EXPECT_NEAR(from.x, drawn.x, kSlack);
    EXPECT_NEAR(from.y, drawn.y, kSlack);
}

TEST_P(PlayLayoutTest, TheTutorialsDarkLayerCoversTheScreenOverASmallerBoard) {
    openLevel(46);
    ASSERT_LT(board->getScale(), 1.0f);
    board->initHelpRole(0);
    ASSERT_NE(board->m_help_layer, nullptr);
    // A layer of screen size that took on the board's scale would fall short: at width 800 the
    // scale is 390 / 429, and 800 units would shrink to about 727.
    Rect dark = worldBox(board->m_help_layer.get());
    EXPECT_NEAR(dark.getMinX(), 0, kSlack);
    EXPECT_NEAR(dark.getMinY(), 0, kSlack);
    EXPECT_NEAR(dark.getMaxX(), width(), kSlack);
    EXPECT_NEAR(dark.getMaxY(), 1280, kSlack);
    board->clearHelp();
}

TEST_P(PlayLayoutTest, TutorialTipsCoverNeitherTheCountersNorTheCellsTheyPointAt) {
    std::vector<int> levels = tutorialLevels();
    ASSERT_FALSE(levels.empty());
    std::vector<std::string> faults;
    int tips = 0;
    for (int level : levels) {
        openLevel(level);
        if (HasFatalFailure()) return;
        advance(4.3f);  // the overview has gone and the first step is up
        std::vector<std::pair<std::string, Rect>> counters;
        for (const char* name :
             {"lab_moves", "lab_moves_title", "lab_score", "lab_score_title", "lab_level", "lab_level_title"}) {
            counters.emplace_back(name, drawnExtent(hud(name)));
        }
        // Targets beyond kSlots have no place in the display, so both limits apply.
        for (int i = 0; i < TopGame::m_target_num && i < TopGame::kSlots; ++i) {
            if (TopGame::m_target_sp[i]) counters.emplace_back("target icon", drawnExtent(TopGame::m_target_sp[i]));
            if (TopGame::m_target_lab[i]) counters.emplace_back("target count", drawnExtent(TopGame::m_target_lab[i]));
        }
        // clearHelp() and help() at the end of the pass move to the next step; the loop depends on
        // m_help_step going past 8 to finish.
        while (board->m_help_step <= 8) {
            if (board->m_help_role && !board->m_help_role->getChildren().empty()) {
                ++tips;
                // the chick hops: its box over one loop of its animation
                Rect tip;
                // Ten samples, four frames apart, are united into the area the tip sweeps over 40
                // frames.
                for (int f = 0; f < 40; f += 4) {
                    for (Node* part : board->m_help_role->getChildren()) tip = unite(tip, drawnExtent(part));
                    step(4);
                }
                std::string where = "level " + std::to_string(level) + " step " + std::to_string(board->m_help_step) +
                                    ": tip " + describe(tip);
                for (const auto& [name, box] : counters) {
                    if (overlaps(tip, box)) faults.push_back(where + " covers " + name + " " + describe(box));
                }
                int z = board->getH1BgZorder();
                for (int r = 0; r < board->getRow(); ++r) {
                    for (int c = 0; c < board->getCol(); ++c) {
                        Box* piece = at(r, c);
                        // Pieces the tutorial points at are raised above the order getH1BgZorder()
                        // gives; those at or below it may be covered.
                        if (!piece || piece->getLocalZOrder() <= z) continue;
                        if (overlaps(tip, cellBox(r, c))) {
                            faults.push_back(where + " covers the cell it points at (" + std::to_string(r) + ", " +
                                             std::to_string(c) + ")");
                        }
                    }
                }
                if (tip.getMinX() < -kSlack || tip.getMaxX() > width() + kSlack || tip.getMinY() < -kSlack ||
                    tip.getMaxY() > 1280 + kSlack)
                    faults.push_back(where + " leaves the screen");
            }
            board->clearHelp();
            board->help();
        }
    }
    // Demands at least one tip per level on average, so the test cannot pass by finding no tips to
    // check.
    EXPECT_GT(tips, static_cast<int>(levels.size()) - 1);
    std::ostringstream list;
    for (const std::string& f : faults) list << "\n  " << f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults at width " << width() << ":" << list.str();
}

INSTANTIATE_TEST_SUITE_P(Widths, PlayLayoutTest, ::testing::Values(720, 800),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Width" + std::to_string(info.param);
                         });

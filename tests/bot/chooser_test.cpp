// The bot's choice of a swap on small boards: what stands, what it prefers, and that
// looking changes nothing. Holes ('#') fill the boards so only the drawn pieces count.
#include <tuple>

#include "SwapChooser.h"
#include "board/BoardFixture.h"

using namespace board_test;
using quillbot::SwapChoice;

namespace {

// A board position counted from the bottom: row 0 is the last string of a drawn board, row 1 the
// one above it.
struct Cell {
    int row = 0, col = 0;
};

// One drawn board and the swap the bot must pick on it. Fields left out keep their defaults: no
// legend, no targets, a swap that stands and a plain line.
struct PickCase {
    const char* name;
    std::vector<std::string> rows;  // top row first
    Legend legend = {};
    std::vector<_Target> targets = {};
    bool stands = true;  // some swap stands
    // The lower or left cell goes in from and its upper or right neighbour in to, as the bot lists
    // a swap. The reverse order names the same move but fails the comparison. Both stay unused
    // when stands is false.
    Cell from = {}, to = {};
    const char* kind = "";  // "five", "cross", "four" or "" for a plain line
};

const Legend kLayers = {
    {'I', {26, 38}},  // ice over a red fruit
    {'J', {26, 36}},  // ice over a green fruit
};

// In most cases a rival swap lies in row 0, so a choice by board order alone would take it and
// fail. In the first case swapping (2,2) with (3,2) makes y y y y y in row 2, while (0,2) with
// (1,2) would make only r r r r in row 0. Some boards appear twice with different targets, so that
// the targets alone decide: two red lines at equal odds go to row 2 when red is wanted and to row
// 0 when it isn't.
const std::vector<PickCase> kCases = {
    {.name = "a five beats a four that comes first",
     .rows = {"# # # # # # #", "# # y # # # #", "y y b y y # #", "# # r # # # #", "r r g r # # #"},
     .from = {2, 2},
     .to = {3, 2},
     .kind = "five"},
    {.name = "a cross beats a four",
     .rows = {"# # r # # #", "# # r # # #", "r r g r # #", "# # b # # #", "b b y b # #"},
     .from = {2, 2},
     .to = {2, 3},
     .kind = "cross"},
    {.name = "a four beats a line of target pieces",
     .rows = {"r r g r # #", "# # # # # #", "# # b # # #", "b b y b # #"},
     .targets = {{BOX_TYPE_RED, 10}},
     .from = {0, 2},
     .to = {1, 2},
     .kind = "four"},
    {.name = "a line of target pieces beats a lower plain line",
     .rows = {"# # # # #", "r r g r #", "# # # # #", "b b g b #"},
     .targets = {{BOX_TYPE_RED, 10}},
     .from = {2, 2},
     .to = {2, 3}},
    {.name = "without targets the lower line goes first",
     .rows = {"# # # # #", "r r g r #", "# # # # #", "b b g b #"},
     .from = {0, 2},
     .to = {0, 3}},
    {.name = "equal swaps go by board order",
     .rows = {"# # # # # # # # #", "b b g b # r r g r"},
     .from = {0, 2},
     .to = {0, 3}},
    {.name = "a line through target ice beats a lower line",
     .rows = {"# # # # #", "r I g r #", "# # # # #", "b b g b #"},
     .legend = kLayers,
     .targets = {{BOX_TYPE_ICE, 5}},
     .from = {2, 2},
     .to = {2, 3}},
    {.name = "a line beside a target stone beats a lower line",
     .rows = {"# o # # #", "r r g r #", "# # # # #", "b b g b #"},
     .targets = {{BOX_TYPE_STONE, 5}},
     .from = {2, 2},
     .to = {2, 3}},
    {.name = "a line beside a target sunflower beats a lower line",
     .rows = {"# s # # #", "r r g r #", "# # # # #", "b b g b #"},
     .targets = {{BOX_TYPE_SUNFLOWER, 2}},
     .from = {2, 2},
     .to = {2, 3}},
    {.name = "a line that clears a bomb fruit beats a lower line",
     .rows = {"# # # # #", "r 3 g r #", "# # # # #", "b b g b #"},
     .from = {2, 2},
     .to = {2, 3}},
    {.name = "a spoiled piece in the line earns no target credit",
     .rows = {"# # # # #", "r R g r #", "# # # # #", "b b g b #"},
     .targets = {{BOX_TYPE_RED, 10}},
     .from = {0, 2},
     .to = {0, 3}},
    {.name = "a target that is already met counts no more",
     .rows = {"# # # # #", "r r g r #", "# # # # #", "b b g b #"},
     .targets = {{BOX_TYPE_RED, 0}},
     .from = {0, 2},
     .to = {0, 3}},
    {.name = "nothing lines up", .rows = {"r g # b y", "g r # y b"}, .stands = false},
    {.name = "iced cells and holes do not move",
     .rows = {"# # r # #", "r r J r #", "# # # # #", "y y # y #"},
     .legend = kLayers,
     .stands = false},
};

// Every piece is in the cell it says it is in.
bool consistent(KernelGame* board) {
    // A piece keeps its own row and column beside its place in the board's table. A trial swap
    // undone on one side only would leave the two disagreeing. Cells without a piece pass.
    for (int r = 0; r < board->getRow(); ++r)
        for (int c = 0; c < board->getCol(); ++c) {
            Box* b = board->getItem(r, c);
            if (b && (b->getRow() != r || b->getCol() != c)) return false;
        }
    return true;
}

// The order matters when a swap has more than one effect: five hides cross, and cross hides four.
// A potion swap without these gets the empty string, like a plain line.
const char* kindOf(const SwapChoice& s) {
    return s.effects.five ? "five" : s.effects.cross ? "cross" : s.effects.four ? "four" : "";
}

class ChooserTest : public BoardTest {};

}  // namespace

// Runs each case on a freshly loaded board: list the swaps, check that listing left the board
// alone, then compare the pick.
TEST_F(ChooserTest, PicksBySpecialThenTargetsThenHeight) {
    for (const PickCase& c : kCases) {
        SCOPED_TRACE(c.name);
        BoardSketch plan;
        plan.rows = c.rows;
        plan.legend = c.legend;
        plan.targets = c.targets;
        load(plan);
        settle();
        // Taken after settling, so that a difference later can come only from the listing and not
        // from pieces still on their way.
        std::string before = picture();
        std::vector<SwapChoice> swaps = quillbot::standingSwaps(board);
        // Serves the failure messages only: it shows what the bot had to choose from.
        std::string listed;
        for (const SwapChoice& s : swaps) listed += quillbot::describe(s) + "\n";
        EXPECT_EQ(picture(), before);
        EXPECT_TRUE(consistent(board));
        const SwapChoice* pick = quillbot::pickSwap(swaps);
        // A null pick is the right answer here, and the checks below would dereference it.
        if (!c.stands) {
            EXPECT_EQ(pick, nullptr) << listed;
            continue;
        }
        ASSERT_NE(pick, nullptr);
        EXPECT_EQ(std::make_tuple(pick->row, pick->col, pick->toRow, pick->toCol),
                  std::make_tuple(c.from.row, c.from.col, c.to.row, c.to.col))
            << listed;
        // Compares the characters; a plain equality check would compare two pointers.
        EXPECT_STREQ(kindOf(*pick), c.kind) << listed;
    }
}

// The potion stands above the red piece at (0,0), and swapping those two lines nothing up. The red
// line comes from (0,2) with (0,3). The two other neighbouring pairs, (0,0) with (0,1) and (0,1)
// with (0,2), leave no three reds together.
TEST_F(ChooserTest, APotionSwapStandsAndIsPreferred) {
    load({"y # # #", "r r g r"});
    settle();
    put(1, 0, BOX_TYPE_POTION);
    std::vector<SwapChoice> swaps = quillbot::standingSwaps(board);
    const SwapChoice* pick = quillbot::pickSwap(swaps);
    ASSERT_NE(pick, nullptr);
    EXPECT_TRUE(pick->effects.potion);
    EXPECT_EQ(std::make_tuple(pick->row, pick->col, pick->toRow, pick->toCol), std::make_tuple(0, 0, 1, 0));
    EXPECT_EQ(swaps.size(), 2u);  // the potion's and the red line's
}

// The listed swaps are exactly those the board lets stand, on a filled board with ice and holes.
TEST_F(ChooserTest, ListsExactlyTheSwapsTheBoardLetsStand) {
    BoardSketch plan;
    plan.rows = {". . . . . . .", ". . J . . . .", ". . . . # . .", ". . . . . . .", ". I . . . . .", ". . . . . . ."};
    plan.legend = kLayers;
    // Seeding right before the load makes every reload deal the same pieces, so the list taken
    // once below stays valid for the whole test.
    auto fresh = [&] {
        srand48(11);
        load(plan);
        settle();
    };
    fresh();
    std::vector<SwapChoice> listed = quillbot::standingSwaps(board);
    // An empty list would leave only refusals to compare.
    ASSERT_FALSE(listed.empty());
    int rows = static_cast<int>(board->getRow()), cols = static_cast<int>(board->getCol());
    int stood = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Looking right (d = 0) and up (d = 1) from every cell meets each neighbouring pair
            // once. From (0,0) the partners are (0,1) and (1,0).
            for (int d = 0; d < 2; ++d) {
                int tr = r + (d == 1), tc = c + (d == 0);
                // Fetched anew in every pass, since a reload replaces the pieces and old pointers
                // must not be kept across it.
                Box* a = at(r, c);
                Box* b = tr < rows && tc < cols ? at(tr, tc) : nullptr;
                if (!a || !b || a->getBoxType() == BOX_TYPE_NULL || b->getBoxType() == BOX_TYPE_NULL) continue;
                bool isListed = false;
                for (const SwapChoice& s : listed)
                    if (s.row == r && s.col == c && s.toRow == tr && s.toCol == tc) isListed = true;
                // This makes the swap for real, so the board has to be restored or at rest again
                // before the next pair.
                bool stands = board->swapBoxPos(a, b);
                EXPECT_EQ(isListed, stands) << r << "," << c << " with " << tr << "," << tc;
                if (stands) {
                    ++stood;
                    fresh();  // the swap changed the board
                } else {
                    settle(1.0f);  // the pieces go there and back, then squash
                }
            }
        }
    }
    // Catches what the loops can't: a swap listed twice, listed in the reverse order, or listed
    // for a pair they skip would make the list longer than the count.
    EXPECT_EQ(stood, static_cast<int>(listed.size()));
}

/*
 * Turns boards drawn as text into running rounds and reads them back as text. A sketch becomes a
 * TMX map, is written under a fresh level number in the harness's writable folder, and is then
 * opened either as a bare board or inside the full game screen. The round's settings travel
 * through static fields of TopGame, several of which point into vectors owned by the fixture.
 * SetUp must therefore run before a round is written, and the round must be written before its
 * board or screen is created. TearDown clears those pointers again before the vectors go away.
 */
#include "BoardFixture.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "GameScene.h"
#include "Level.h"
#include "RoundState.h"
#include "StageFileUtils.h"
#include "Utils.h"
#include "content/needs_list.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/scenefile/ActionTimeline.h"
#include "purchase/EconomyState.h"
#include "purchase/purchaseAPI.h"

using namespace engine;

namespace board_test {

// Raised before each use, so the first sketched round is level 901. Being static, it keeps
// counting from test to test, and no two sketched rounds in one process share a map file name.
int BoardTest::s_level = 900;

std::vector<std::string> resourceFolders() {
    return {"altas/", "bg/", "data/", "font/", "map/", "mp3/", "scenes/", "ui_small2/"};
}

// Returns void because ASSERT_FALSE leaves a function with a plain return. It needs a live
// harness, since the frames go into the engine's shared cache.
void addStandInFrames() {
    const std::vector<std::string> names = needs::names(needs::Kind::Frame);
    ASSERT_FALSE(names.empty()) << "no frame names in the needs list";
    // one texture; each frame its own rectangle, so a test can tell which frame a sprite shows
    RefPtr<Texture2D> texture = Texture2D::create(1024, 78);
    int index = 0;
    for (const std::string& name : names) {
        // The rectangles overlap but start one point apart: the first name gets x 0, the second x
        // 1. The left edge alone identifies the frame.
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(static_cast<float>(index++), 0, 78, 78));
        SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
    }
}

// Works backwards from the frame range being played to a name. Both ends must match, and if two
// animations share a range the first listed wins. A null timeline or an unlisted range gives an
// empty string.
std::string animationShown(const ActionTimeline* timeline) {
    if (!timeline) return "";
    for (const AnimationInfo& info : timeline->getAnimationInfos()) {
        if (info.startIndex == timeline->getStartFrame() && info.endIndex == timeline->getEndFrame()) return info.name;
    }
    return "";
}

// Shares its letters with codesOf, so a picture can be compared with the sketch it came from. '*',
// 'v', 'x' and 'X' have no default code there, so a sketch using them needs a legend entry.
char letterOf(int type) {
    switch (type) {
        case BOX_TYPE_BLUE: return 'b';
        case BOX_TYPE_GREEN: return 'g';
        case BOX_TYPE_RED: return 'r';
        case BOX_TYPE_PURPLE: return 'p';
        case BOX_TYPE_YELLOW: return 'y';
        case BOX_TYPE_COLOR: return '*';
        case BOX_TYPE_EGG: return 'e';
        case BOX_TYPE_NULL: return '#';
        case BOX_TYPE_BAD_BLUE: return 'B';
        case BOX_TYPE_BAD_GREEN: return 'G';
        case BOX_TYPE_BAD_RED: return 'R';
        case BOX_TYPE_BAD_PURPLE: return 'P';
        case BOX_TYPE_BAD_YELLOW: return 'Y';
        case BOX_TYPE_BROKEN_EGG: return 'k';
        case BOX_TYPE_CHICK: return 'c';
        case BOX_TYPE_BOMB_BLUE: return '1';
        case BOX_TYPE_BOMB_GREEN: return '2';
        case BOX_TYPE_BOMB_RED: return '3';
        case BOX_TYPE_BOMB_PURPLE: return '4';
        case BOX_TYPE_BOMB_YELLOW: return '5';
        case BOX_TYPE_POTION: return 'v';
        case BOX_TYPE_STONE: return 'o';
        case BOX_TYPE_DRAGON_FRUIT: return 'd';
        case BOX_TYPE_RABBIT: return 'x';
        case BOX_TYPE_BAD_RABBIT: return 'X';
        default: return '?';
    }
}

namespace {

// The legend is asked first and can override a default letter. It may give several codes for one
// cell, which mapText then writes as several objects at the same point.
std::vector<int> codesOf(char ch, const Legend& legend) {
    auto it = legend.find(ch);
    if (it != legend.end()) return it->second;
    // the level data orders the colours blue, green, purple, red, yellow
    switch (ch) {
        case 'b': return {MAP_BLUE};
        case 'g': return {MAP_BLUE + 1};
        case 'p': return {MAP_BLUE + 2};
        case 'r': return {MAP_BLUE + 3};
        case 'y': return {MAP_BLUE + 4};
        case 'B': return {MAP_BAD_BLUE};
        case 'G': return {MAP_BAD_BLUE + 1};
        case 'P': return {MAP_BAD_BLUE + 2};
        case 'R': return {MAP_BAD_BLUE + 3};
        case 'Y': return {MAP_BAD_BLUE + 4};
        case '1': return {MAP_BOMB_BLUE};
        case '2': return {MAP_BOMB_BLUE + 1};
        // The digits follow letterOf, where 3 is red and 4 is purple, so these two offsets are
        // crossed.
        case '3': return {MAP_BOMB_BLUE + 3};  // red bomb: the level data's colour order
        case '4': return {MAP_BOMB_BLUE + 2};
        case '5': return {MAP_BOMB_YELLOW};
        case 'e': return {MAP_EGG};
        case 'k': return {MAP_BROKEN_EGG};
        case 'c': return {MAP_CHICK};
        case 'o': return {MAP_STONE};
        case 'd': return {MAP_DRAGON_FRUIT};
        case '#': return {MAP_HOLE_BLOCK};
        case '_': return {MAP_HOLE_PASS};
        case 's': return {MAP_SUNFLOWER};
        case 'C': return {MAP_CAT};
        case 'w': return {MAP_WORM};
        // An unlisted character, such as '.', yields no object; its cell still gets a board tile.
        default: return {};
    }
}

// Spaces only separate cells: "b g r" and "bgr" are the same row. An empty cell therefore can't be
// drawn as a space.
std::vector<std::string> cellsOf(const std::vector<std::string>& rows) {
    std::vector<std::string> out;
    for (const std::string& row : rows) {
        std::string cells;
        for (char ch : row)
            if (ch != ' ') cells += ch;
        out.push_back(cells);
    }
    return out;
}

}  // namespace

std::string mapText(const std::vector<std::string>& picture, const Legend& legend, int* outRows, int* outCols) {
    std::vector<std::string> rows = cellsOf(picture);
    int nRows = static_cast<int>(rows.size());
    // The first row sets the width, and the object loop indexes every row up to it, so all rows
    // need the same number of cells. An empty picture gives 0 columns.
    int nCols = nRows ? static_cast<int>(rows[0].size()) : 0;
    // A border one tile wide surrounds the board, so 3 rows of 4 cells make a map 6 wide and 5
    // high.
    int w = nCols + 2, h = nRows + 2;
    std::ostringstream tmx;
    tmx << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<map version=\"1.2\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" << w << "\" height=\""
        << h << "\" tilewidth=\"78\" tileheight=\"78\" infinite=\"0\">\n"
        << " <tileset firstgid=\"1\" name=\"board_tiles\" tilewidth=\"78\" tileheight=\"78\" tilecount=\"4\" "
           "columns=\"4\">\n  <image source=\"board_tiles.png\" width=\"312\" height=\"78\"/>\n </tileset>\n"
        << " <layer id=\"1\" name=\"board\" width=\"" << w << "\" height=\"" << h << "\">\n  <data encoding=\"csv\">\n";
    for (int y = 0; y < h; ++y) {
        // Border cells get tile 3 and inner cells tile 1. Only the very first cell lacks a leading
        // comma, which keeps the list unbroken across line ends.
        for (int x = 0; x < w; ++x)
            tmx << (x || y ? "," : "") << (x == 0 || y == 0 || x == w - 1 || y == h - 1 ? 3 : 1);
        tmx << "\n";
    }
    tmx << "</data>\n </layer>\n <objectgroup id=\"2\" name=\"object\">\n";
    int id = 1;
    // board order: rows from the bottom, columns from the left
    for (int row = 0; row < nRows; ++row) {
        // The sketch is drawn top row first while board row 0 is the bottom one, so with 3 rows,
        // row 0 reads rows[2].
        const std::string& line = rows[nRows - 1 - row];
        for (int col = 0; col < nCols; ++col) {
            for (int code : codesOf(line[col], legend)) {
                // Adding 1 skips the border and 39 reaches the middle of a 78-unit tile, so column
                // 0 lies at x 117.
                int x = (col + 1) * 78 + 39;
                // TMX measures y downwards from the top. With 3 rows h is 5, and row 0 lands at
                // 390 - 117 = 273, the middle of the fourth tile row.
                int y = h * 78 - ((row + 1) * 78 + 39);
                tmx << "  <object id=\"" << id++ << "\" name=\"" << code << "\" x=\"" << x << "\" y=\"" << y
                    << "\">\n   <point/>\n  </object>\n";
            }
        }
    }
    tmx << " </objectgroup>\n</map>\n";
    if (outRows) *outRows = nRows;
    if (outCols) *outCols = nCols;
    return tmx.str();
}

void BoardTest::SetUp() {
    testkit::HarnessOptions options;
    options.resourceRoot = engine::testkit::Harness::resourcesDir();
    options.resolutionOrder = resourceFolders();
    harness = std::make_unique<testkit::Harness>(options);
    std::string maps = harness->writablePath() + "maps/";
    ::mkdir(maps.c_str(), 0755);
    // Replaces the search paths with two entries, the folder of written maps ahead of the shared
    // resources.
    FileUtils::getInstance()->setSearchPaths({maps, engine::testkit::Harness::resourcesDir()});
    addStandInFrames();
    // These fields are static and outlive a test, so each is set again here; otherwise a round
    // would start with what the previous test left.
    KernelGame::sound_on = true;
    KernelGame::music_on = true;
    GameScene::m_tool_index = 0;
    TopGame::m_battle = false;
    TopGame::win = false;
    TopGame::m_targets = nullptr;
    TopGame::m_target_num = 0;
    TopGame::m_scores = nullptr;
    TopGame::m_show = nullptr;
    TopGame::m_show_num = 0;
    TopGame::m_moves = 20;
    TopGame::m_init_moves = 20;
    TopGame::m_star = 0;
    TopGame::m_game_score_sum = 0;
    for (int& t : TopGame::m_init_tool) t = 0;
    // The fixed seed makes the drand48 family give the same sequence in every test.
    srand48(7);
    Scene* scene = Scene::create();
    host = scene;
    Director::getInstance()->runWithScene(scene);
    harness->step();
}

// The harness goes first, while the fixture's vectors still exist, so TopGame's pointers remain
// valid during its destruction. They are cleared afterwards because the vectors die with the
// fixture.
void BoardTest::TearDown() {
    board = nullptr;
    host = nullptr;
    harness.reset();
    TopGame::m_targets = nullptr;
    TopGame::m_scores = nullptr;
    TopGame::m_show = nullptr;
    TopGame::m_target_num = 0;
    TopGame::m_show_num = 0;
}

// Shows the callback the board with each candidate pair already exchanged, then puts the pair
// back. The callback must leave both boxes alive and in their cells, since the same two pointers
// are used to undo the swap.
void trySwaps(KernelGame* board, const std::function<void(Box* a, Box* b)>& look) {
    auto movable = [](Box* b) {
        BoxContainer* cell = KernelGame::cellAt(b->getRow(), b->getCol());
        return cell && cell->canMove();
    };
    for (int r = 0; r < board->getRow(); ++r)
        for (int c = 0; c < board->getCol(); ++c) {
            Box* a = KernelGame::boxAt(r, c);
            // Cells without a box and blocked cells can't start a swap.
            if (!a || a->getBoxType() == BOX_TYPE_NULL) continue;
            for (char d : {'w', 'd'}) {
                Box* b = board->getBox2ByDirection(a, d);
                if (!b || !movable(a) || !movable(b)) continue;
                KernelGame::exchange(a, b);
                look(a, b);
                KernelGame::exchange(a, b);
            }
        }
}

// Copies the plan's lists into the fixture because TopGame keeps only pointers to them, and the
// plan may be a local of the caller, as in the second load.
void BoardTest::writeRound(const BoardSketch& plan, const std::string& map) {
    spawn = plan.spawn;
    targets = plan.targets;
    // The extra slot keeps the buffer non-empty even without targets: 2 targets give 3 zeros, none
    // gives 1.
    scores.assign(targets.size() + 1, 0);
    TopGame::m_show = spawn.data();
    TopGame::m_show_num = static_cast<int>(spawn.size());
    TopGame::m_targets = targets.empty() ? nullptr : targets.data();
    TopGame::m_target_num = static_cast<int>(targets.size());
    TopGame::m_scores = scores.data();
    TopGame::m_level = ++s_level;
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before a board is created for the level.
    std::ofstream(harness->writablePath() + "maps/level" + std::to_string(TopGame::m_level) + ".tmx") << map;
}

KernelGame* BoardTest::load(const BoardSketch& plan) {
    writeRound(plan, mapText(plan.rows, plan.legend));
    // An earlier board leaves the scene before its successor is made, so a test may load several
    // boards in turn.
    if (board) board->removeFromParent();
    board = KernelGame::create();
    // The new board is registered as the current one before it joins the scene and starts.
    KernelGame::setKernelGame(board);
    host->addChild(board);
    board->start();
    return board;
}

KernelGame* BoardTest::load(const std::vector<std::string>& rows, const Legend& legend) {
    BoardSketch plan;
    plan.rows = rows;
    plan.legend = legend;
    return load(plan);
}

void BoardTest::settle(float seconds) { harness->advance(seconds); }

// Writes the top row first, as in a sketch, with no line end after the last row. A cell without a
// box becomes a space, which cellsOf would drop, so a picture with gaps can't be loaded back as it
// stands.
std::string BoardTest::picture() const {
    std::string out;
    int rows = static_cast<int>(board->getRow()), cols = static_cast<int>(board->getCol());
    for (int r = rows - 1; r >= 0; --r) {
        for (int c = 0; c < cols; ++c) {
            Box* box = KernelGame::boxAt(r, c);
            out += box ? letterOf(box->getBoxType()) : ' ';
        }
        if (r > 0) out += '\n';
    }
    return out;
}

Box* putPiece(KernelGame* board, int row, int col, int type) {
    Box* old = KernelGame::boxAt(row, col);
    if (old) old->removeFromParent();
    Box* box = Box::createBox(row, col, type);
    box->setPosition(board->getPoint(row, col));
    board->addChild(box, 500);
    // boxAt gives access to the slot itself, so this assignment makes the new box the board's
    // piece there. Without it the slot would still hold the removed one.
    KernelGame::boxAt(row, col) = box;
    return box;
}

// Drops the pointers to the screen and its controller before the base class destroys the harness
// they live in.
void PlayTest::TearDown() {
    top = nullptr;
    screen = nullptr;
    BoardTest::TearDown();
}

void EconomyPlayTest::SetUp() {
    PlayTest::SetUp();
    // Purchase state is cleared before it is initialised, so nothing carries over from an earlier
    // test; the base SetUp has to come first to provide the harness.
    purchase::resetEconomyState();
    purchaseAPI::initPurchaseSystem("e_c.json", "default1.png");
}

void EconomyPlayTest::TearDown() {
    PlayTest::TearDown();
    purchase::resetEconomyState();
}

GameScene* PlayTest::open(const BoardSketch& plan, int moves) {
    return openMap(plan, mapText(plan.rows, plan.legend), moves);
}

GameScene* PlayTest::openMap(const BoardSketch& plan, const std::string& map, int moves) {
    writeRound(plan, map);
    // Both counters are set before the screen is created, replacing the 20 moves from SetUp.
    TopGame::m_moves = TopGame::m_init_moves = moves;
    screen = GameScene::create();
    host->addChild(screen);
    // No board is created here, unlike in load. The current board and controller are fetched once
    // the screen has joined the scene.
    board = KernelGame::getKernelGame();
    top = TopGame::getTopGame();
    return screen;
}

// Opens level n from the round data that fillRoundState supplies instead of a sketch. If that
// fails, the function returns with the previous screen still in place.
void PlayTest::openLevel(int n) {
    ASSERT_TRUE(fillRoundState(n));
    // the tests read the credits through the fixture's own buffer
    scores.assign(static_cast<size_t>(TopGame::m_target_num) + 1, 0);
    TopGame::m_scores = scores.data();
    if (screen) screen->removeFromParent();
    screen = GameScene::create();
    host->addChild(screen);
    board = KernelGame::getKernelGame();
    top = TopGame::getTopGame();
}

// True only when the round is being played and no busy, clearing or move-resolving flag is set. It
// dereferences the board, so a round must be open.
bool PlayTest::idle() const {
    return KernelGame::status == GAME_STATUS_PLAYING && !KernelGame::m_busy && !KernelGame::m_clear &&
           KernelGame::do_clear_status == 0 && !board->isBusy() && !board->isMoveResolving();
}

bool PlayTest::waitForTurn(float limit) {
    // Counts 60 passes for each second, so a limit of 2 allows 120. A pass can step up to three
    // frames, so the time simulated may exceed the limit.
    for (int frames = 0; frames < limit * 60; ++frames) {
        if (KernelGame::status != GAME_STATUS_PLAYING) return false;
        // with no move left the round controller decides at its next tick
        if (idle() && TopGame::m_moves > 0) {
            // One idle frame may be just a gap between two steps of a move, so the state must hold
            // after two more frames.
            step(2);  // the per-frame flags settle
            if (idle()) return true;
        }
        step();
    }
    return false;
}

Node* PlayTest::hud(const std::string& name) const { return Utils::seekNodeByName(GameScene::rootNode, name); }

// A missing node also counts as not shown, so false doesn't tell a hidden node from an absent one.
bool PlayTest::shown(const std::string& name) const {
    Node* n = hud(name);
    return n && n->isVisible();
}

}  // namespace board_test

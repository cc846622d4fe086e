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

int BoardTest::s_level = 900;

std::vector<std::string> resourceFolders() {
    return {"altas/", "bg/", "data/", "font/", "map/", "mp3/", "scenes/", "ui_small2/"};
}

void addStandInFrames() {
    std::ifstream in(testkit::Harness::sourceDir() + "content/art/frames-wanted.txt");
    ASSERT_TRUE(in.good()) << "content/art/frames-wanted.txt";
    // one texture; each frame its own rectangle, so a test can tell which frame a sprite shows
    RefPtr<Texture2D> texture = Texture2D::create(1024, 78);
    std::string line;
    int index = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(static_cast<float>(index++), 0, 78, 78));
        SpriteFrameCache::getInstance()->addSpriteFrame(frame, line);
    }
}

std::string animationShown(const ActionTimeline* timeline) {
    if (!timeline) return "";
    for (const AnimationInfo& info : timeline->getAnimationInfos()) {
        if (info.startIndex == timeline->getStartFrame() && info.endIndex == timeline->getEndFrame()) return info.name;
    }
    return "";
}

char letterOf(int type) {
    switch (type) {
    case 1: return 'b';
    case 2: return 'g';
    case 3: return 'r';
    case 4: return 'p';
    case 5: return 'y';
    case 6: return '*';
    case 7: return 'e';
    case 8: return '#';
    case 9: return 'B';
    case 10: return 'G';
    case 11: return 'R';
    case 12: return 'P';
    case 13: return 'Y';
    case 14: return 'k';
    case 15: return 'c';
    case 22: return '1';
    case 23: return '2';
    case 24: return '3';
    case 25: return '4';
    case 26: return '5';
    case 30: return 'v';
    case 31: return 'o';
    case 32: return 'd';
    case 33: return 'x';
    case 34: return 'X';
    default: return '?';
    }
}

namespace {

std::vector<int> codesOf(char ch, const Legend& legend) {
    auto it = legend.find(ch);
    if (it != legend.end()) return it->second;
    switch (ch) {
    case 'b': return {35};
    case 'g': return {36};
    case 'p': return {37};
    case 'r': return {38};
    case 'y': return {39};
    case 'B': return {40};
    case 'G': return {41};
    case 'P': return {42};
    case 'R': return {43};
    case 'Y': return {44};
    case '1': return {45};
    case '2': return {46};
    case '3': return {48};  // red bomb: code 48 (the level data's colour order)
    case '4': return {47};
    case '5': return {49};
    case 'e': return {8};
    case 'k': return {9};
    case 'c': return {10};
    case 'o': return {50};
    case 'd': return {52};
    case '#': return {7};
    case '_': return {6};
    case 's': return {20};
    case 'C': return {29};
    case 'w': return {30};
    default: return {};
    }
}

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
    int nCols = nRows ? static_cast<int>(rows[0].size()) : 0;
    int w = nCols + 2, h = nRows + 2;
    std::ostringstream tmx;
    tmx << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<map version=\"1.2\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" << w << "\" height=\""
        << h << "\" tilewidth=\"78\" tileheight=\"78\" infinite=\"0\">\n"
        << " <tileset firstgid=\"1\" name=\"board_tiles\" tilewidth=\"78\" tileheight=\"78\" tilecount=\"4\" "
           "columns=\"4\">\n  <image source=\"board_tiles.png\" width=\"312\" height=\"78\"/>\n </tileset>\n"
        << " <layer id=\"1\" name=\"board\" width=\"" << w << "\" height=\"" << h << "\">\n  <data encoding=\"csv\">\n";
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) tmx << (x || y ? "," : "") << (x == 0 || y == 0 || x == w - 1 || y == h - 1 ? 3 : 1);
        tmx << "\n";
    }
    tmx << "</data>\n </layer>\n <objectgroup id=\"2\" name=\"object\">\n";
    int id = 1;
    // board order: rows from the bottom, columns from the left
    for (int row = 0; row < nRows; ++row) {
        const std::string& line = rows[nRows - 1 - row];
        for (int col = 0; col < nCols; ++col) {
            for (int code : codesOf(line[col], legend)) {
                int x = (col + 1) * 78 + 39;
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
    FileUtils::getInstance()->setSearchPaths({maps, engine::testkit::Harness::resourcesDir()});
    addStandInFrames();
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
    srand48(7);
    Scene* scene = Scene::create();
    host = scene;
    Director::getInstance()->runWithScene(scene);
    harness->step();
}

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

void BoardTest::exchange(Box* a, Box* b) {
    int ar = a->getRow(), ac = a->getCol(), br = b->getRow(), bc = b->getCol();
    RefPtr<Box> keep = a;
    KernelGame::m_boxArr[ar * 20 + ac] = b;
    KernelGame::m_boxArr[br * 20 + bc] = keep;
    a->setRow(br);
    a->setCol(bc);
    b->setRow(ar);
    b->setCol(ac);
}

void BoardTest::trySwaps(const std::function<void(Box* a, Box* b)>& look) {
    for (int r = 0; r < board->getRow(); ++r)
        for (int c = 0; c < board->getCol(); ++c) {
            Box* a = at(r, c);
            if (!a || a->getBoxType() == BOX_TYPE_NULL) continue;
            for (char d : {'w', 'd'}) {
                Box* b = board->getBox2ByDirection(a, d);
                if (!b || !cell(r, c)->canMove() || !cell(b->getRow(), b->getCol())->canMove()) continue;
                exchange(a, b);
                look(a, b);
                exchange(a, b);
            }
        }
}

void BoardTest::writeRound(const BoardSketch& plan, const std::string& map) {
    spawn = plan.spawn;
    targets = plan.targets;
    scores.assign(targets.size() + 1, 0);
    TopGame::m_show = spawn.data();
    TopGame::m_show_num = static_cast<int>(spawn.size());
    TopGame::m_targets = targets.empty() ? nullptr : targets.data();
    TopGame::m_target_num = static_cast<int>(targets.size());
    TopGame::m_scores = scores.data();
    TopGame::m_level = ++s_level;
    std::ofstream(harness->writablePath() + "maps/level" + std::to_string(TopGame::m_level) + ".tmx") << map;
}

KernelGame* BoardTest::load(const BoardSketch& plan) {
    writeRound(plan, mapText(plan.rows, plan.legend));
    if (board) board->removeFromParent();
    board = KernelGame::create();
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

std::string BoardTest::picture() const {
    std::string out;
    int rows = static_cast<int>(board->getRow()), cols = static_cast<int>(board->getCol());
    for (int r = rows - 1; r >= 0; --r) {
        for (int c = 0; c < cols; ++c) {
            Box* box = KernelGame::m_boxArr[r * 20 + c];
            out += box ? letterOf(box->getBoxType()) : ' ';
        }
        if (r > 0) out += '\n';
    }
    return out;
}

Box* BoardTest::put(int row, int col, int type) {
    Box* old = KernelGame::m_boxArr[row * 20 + col];
    if (old) old->removeFromParent();
    Box* box = Box::createBox(row, col, type);
    box->setPosition(board->getPoint(row, col));
    board->addChild(box, 500);
    KernelGame::m_boxArr[row * 20 + col] = box;
    return box;
}

void PlayTest::TearDown() {
    top = nullptr;
    screen = nullptr;
    BoardTest::TearDown();
}

void EconomyPlayTest::SetUp() {
    PlayTest::SetUp();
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
    TopGame::m_moves = TopGame::m_init_moves = moves;
    screen = GameScene::create();
    host->addChild(screen);
    board = KernelGame::getKernelGame();
    top = TopGame::getTopGame();
    return screen;
}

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

bool PlayTest::idle() const {
    return KernelGame::status == GAME_STATUS_PLAYING && !KernelGame::m_busy && !KernelGame::m_clear &&
           KernelGame::do_clear_status == 0 && !board->isBusy() && !board->isMoveResolving();
}

bool PlayTest::waitForTurn(float limit) {
    for (int frames = 0; frames < limit * 60; ++frames) {
        if (KernelGame::status != GAME_STATUS_PLAYING) return false;
        // with no move left the round controller decides at its next tick
        if (idle() && TopGame::m_moves > 0) {
            step(2);  // the per-frame flags settle
            if (idle()) return true;
        }
        step();
    }
    return false;
}

Node* PlayTest::hud(const std::string& name) const { return Utils::seekNodeByName(GameScene::rootNode, name); }

bool PlayTest::shown(const std::string& name) const {
    Node* n = hud(name);
    return n && n->isVisible();
}

}  // namespace board_test

// The board engine's state, geometry and lookups.
#include "KernelGame.h"

#include "DialogKit.h"
#include "TopGame.h"

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/tilemap/TMXTiledMap.h"

using namespace engine;

KernelGame* KernelGame::game = nullptr;
RefPtr<Box> KernelGame::m_boxArr[KernelGame::kCells];
// Unlike the pieces, which are held by RefPtr, the cells are plain pointers owned by this array
// and deleted in clearBoardState.
BoxContainer* KernelGame::m_obsArr[KernelGame::kCells] = {};
int KernelGame::status = GAME_STATUS_PLAYING;
int KernelGame::do_clear_status = 0;
bool KernelGame::m_busy = false;
bool KernelGame::m_clear = false;
int KernelGame::tip_time = 0;
int KernelGame::powerbar_score_cnt = 0;
std::vector<RefPtr<Box>> KernelGame::m_bonus_box;
RefPtr<Box> KernelGame::m_last_select_box;
std::vector<RefPtr<Sprite>> KernelGame::m_selected_sp;
bool KernelGame::sound_on = true;
bool KernelGame::music_on = true;

KernelGame::KernelGame() = default;

// The statics are emptied only by the board that is still registered. If another board has taken
// over game, its pieces and cells stay as they are.
KernelGame::~KernelGame() {
    // Nothing of this board may be used once it is gone: not its pieces and cells
    // in the statics, not its registration, not the input lock it may have set.
    if (game == this) {
        clearBoardState();
        game = nullptr;
    }
    if (m_screen_locked) Director::getInstance()->getEventDispatcher()->setEnabled(true);
}

bool KernelGame::init() { return Node::init(); }

void KernelGame::onExit() {
    // A covered or removed board must not keep every screen's input switched off.
    if (m_screen_locked) {
        Director::getInstance()->getEventDispatcher()->setEnabled(true);
        // Lowered so that the destructor does not switch input on a second time, when another
        // screen may have locked it.
        m_screen_locked = false;
    }
    Node::onExit();
}

void KernelGame::clearBoardState() {
    for (int i = 0; i < kCells; ++i) {
        m_boxArr[i] = nullptr;
        delete m_obsArr[i];
        m_obsArr[i] = nullptr;
    }
    m_bonus_box.clear();
    m_last_select_box = nullptr;
    for (auto& sp : m_selected_sp) {
        // The sprite's parent holds it too, so dropping the reference alone would leave it drawn.
        if (sp) sp->removeFromParent();
    }
    m_selected_sp.clear();
}

// The extra height lifts this one node only: with the counter at 5, nextZ(3) gives 8 and a
// following nextZ() gives 6.
int KernelGame::nextZ(int plus) {
    int z = static_cast<int>(ZZorder) + plus;
    ZZorder += 1;
    return z;
}

void KernelGame::playEffect(const char* file) const { DialogKit::playEffect(file); }

void KernelGame::markUnplayable(const char* reason) {
    log("KernelGame: the board of level %d is unplayable: %s", TopGame::m_level, reason);
    m_unplayable = true;
}

// Gives the cell's centre measured from the map's centre, with one tile of margin before the first
// cell. Column 0 lies 78 + 39 = 117 from the left edge, so on a map 780 wide its x is 117 - 390 =
// -273.
Vec2 KernelGame::getPoint(int row, int col) const {
    Size size = m_map ? m_map->getContentSize() : Size();
    return Vec2(((col + 1) * kTile + 39) - size.width / 2, ((row + 1) * kTile + 39) - size.height / 2);
}

// True means that no piece can stand here: the position is off the board, or it holds a
// BOX_TYPE_NULL piece without an existing cell object. A slot with no piece at all gives false.
bool KernelGame::isFull(int row, int col) const {
    if (!inBoard(row, col)) return true;
    Box* box = boxAt(row, col);
    BoxContainer* cell = cellAt(row, col);
    return box && box->getBoxType() == BOX_TYPE_NULL && !(cell && cell->isExist());
}

void KernelGame::initFrame() {
    // Positions off the board count as not filled, so the neighbour checks below need no range
    // test and the outer border gets its edges.
    auto filled = [this](int r, int c) { return !isFull(r, c); };
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            if (!filled(r, c)) continue;
            Vec2 p = getPoint(r, c);
            struct Side {
                int dr, dc;
                float rot;
                Vec2 off;
            };
            // Row 0 is at the bottom, so a row step of -1 is the lower side. The offset of 39 is
            // half a tile, which puts the edge on the cell's border.
            const Side sides[] = {{-1, 0, 0, Vec2(0, -39)},
                                  {1, 0, 180, Vec2(0, 39)},
                                  {0, -1, 90, Vec2(-39, 0)},
                                  {0, 1, 270, Vec2(39, 0)}};
            for (const Side& s : sides) {
                if (filled(r + s.dr, c + s.dc)) continue;
                if (Sprite* edge = Sprite::createWithSpriteFrameName("x.png")) {
                    edge->setRotation(s.rot);
                    edge->setPosition(p + s.off);
                    addChild(edge, nextZ());
                }
            }
        }
    }
    // Corners: where one or three of the four positions around a grid point are filled.
    for (int r = -1; r < Row; ++r) {
        // Both loops start at -1 to reach the grid points on the lower and left borders.
        for (int c = -1; c < Col; ++c) {
            bool bl = filled(r, c), br = filled(r, c + 1), tl = filled(r + 1, c), tr = filled(r + 1, c + 1);
            int n = bl + br + tl + tr;
            if (n != 1 && n != 3) continue;
            // With three filled and only tr empty, n is 3 and odd is false, so the search finds tr
            // and the rotation is 180.
            bool odd = n == 1;  // the lone filled one, or the lone empty one
            float rot = 0;
            if (bl == odd) rot = 0;
            else if (tl == odd) rot = 90;
            else if (tr == odd) rot = 180;
            else rot = 270;
            if (Sprite* corner = Sprite::createWithSpriteFrameName("o.png")) {
                corner->setRotation(rot);
                corner->setPosition(getPoint(r, c) + Vec2(39, 39));
                addChild(corner, nextZ());
            }
        }
    }
}

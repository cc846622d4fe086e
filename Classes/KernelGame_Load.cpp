// Board set-up: the level's tile map becomes cells, layers and pieces.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "KernelGame.h"
#include "Level.h"
#include "MyAnimation.h"
#include "TopGame.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/tilemap/TMXTiledMap.h"

using namespace engine;

namespace {

// Bounds the drawing for one cell, so a spawn list that can only produce matches ends in an
// unplayable board instead of an endless loop.
constexpr int kMaxRedraws = 1000;

// A layer's picture; an empty sprite stands in for a missing frame (logged), so
// the cell keeps its layer and the board its rules.
Sprite* layerSprite(const char* frame) {
    Sprite* sp = Sprite::createWithSpriteFrameName(frame);
    return sp ? sp : Sprite::create();
}

}  // namespace

// Serves a first start and a restart alike: timers stop, nodes and board state go, the map is
// loaded, and only then do the timers run again. Every early value set here is one that initUI or
// the timers may read, so new per-game state belongs before the map is loaded.
void KernelGame::start() {
    status = GAME_STATUS_PLAYING;
    tip_time = 0;
    m_busy = false;
    m_clear = false;
    do_clear_status = 0;
    powerbar_score_cnt = 0;

    unscheduleUpdate();
    unschedule("KernelGame::updateIsRestart");
    unschedule("KernelGame::updateTip");

    ZZorder = 300;
    m_help_step = 0;
    m_help_role = nullptr;
    m_help_layer = nullptr;
    m_help_finger = nullptr;
    m_revalidate = true;

    // Takes away everything the previous board added to this node, its tile map included, which is
    // why m_map is nulled below before a new map is tried.
    removeAllChildren();
    clearBoardState();
    m_hit_worms.clear();
    m_worm_targets.clear();
    m_fruit_targets.clear();
    m_worm_candidates.clear();
    m_flying_fruit = 0;
    m_tool_effects = 0;
    for (bool& b : m_spawn_blocked) b = false;
    m_unplayable = false;
    m_map = nullptr;
    // Both stay 0 unless a map passes the checks below, so on an unplayable level each loop over
    // the board runs zero times.
    Row = 0;
    Col = 0;

    char file[32];
    std::snprintf(file, sizeof file, "level%d.tmx", TopGame::m_level);
    TMXTiledMap* map = TMXTiledMap::create(file);
    if (!map) {
        markUnplayable("its tile map is missing or broken");
    } else if (map->getMapSize().width - 2 > kMaxSide || map->getMapSize().height - 2 > kMaxSide ||
               map->getMapSize().width < 3 || map->getMapSize().height < 3) {
        // the board state holds at most 20 x 20 cells
        markUnplayable("its tile map is not 1 to 20 cells on each side plus the border");
    } else {
        m_map = map;
        m_map->setAnchorPoint(Vec2(0.5f, 0.5f));
        m_map->setPosition(0, 0);
        // The map carries a border one tile wide that is not part of the board: a map 11 tiles
        // wide gives Col = 9. The size check above must come first, because the match code writes
        // runs into arrays of kMaxSide entries.
        Col = map->getMapSize().width - 2;
        Row = map->getMapSize().height - 2;
        addChild(m_map, 0);
        // Must follow the assignments above: loadObjects reads m_map, and all the set-up loops run
        // on Row and Col.
        initUI();
    }

    // The timers start for an unplayable board too, so their callbacks must cope with a null m_map
    // and a board of zero rows.
    scheduleUpdate();
    schedule([this](float dt) { updateIsRestart(dt); }, 3.0f, "KernelGame::updateIsRestart");
    schedule([this](float dt) { updateTip(dt); }, 1.0f, "KernelGame::updateTip");
}

// Reads the map's objects and sorts each by its number code into a layer of a cell or a piece on
// the board. Nothing is positioned or added to the scene yet; placeLayers does that for layers and
// initUI for pieces. Without a map or an "object" group the board simply starts with no fixed
// content.
void KernelGame::loadObjects() {
    TMXObjectGroup* group = m_map ? m_map->getObjectGroup("object") : nullptr;
    if (!group) return;
    for (const Value& v : group->getObjects()) {
        const ValueMap& object = v.asValueMap();
        // Looks a key up without inserting it; an absent key gives a default Value, so an
        // incomplete object does not stop the loading.
        auto field = [&object](const char* key) {
            auto it = object.find(key);
            return it == object.end() ? Value() : it->second;
        };
        float x = field("x").asFloat();
        float y = field("y").asFloat();
        int code = static_cast<int>(field("name").asFloat());
        // Turns map units into cells and skips the border tile: an x of 2.5 tiles gives 2.5 - 1 =
        // 1.5, cut to column 1.
        int col = static_cast<int>(std::trunc(x / kTile - 1));
        int row = static_cast<int>(std::trunc(y / kTile - 1));
        if (!inBoard(row, col)) {
            log("KernelGame: level %d: object %d at (%g, %g) lies outside the board; left out", TopGame::m_level, code,
                x, y);
            continue;
        }
        // The first object at a position creates the cell and later ones reuse it, so several
        // layers can share a cell. For pieces there is one slot, and the last object read wins.
        if (!cellAt(row, col)) {
            cellAt(row, col) = new BoxContainer();
            cellAt(row, col)->setRow(row);
            cellAt(row, col)->setCol(col);
        }
        BoxContainer* cell = cellAt(row, col);
        char frame[40];
        if (code == MAP_HOLE_PASS || code == MAP_HOLE_BLOCK) {
            // Both hole codes use the same picture; they differ only in the pass flag.
            cell->setNone(layerSprite("null.png"));
            cell->setCanPass(code == MAP_HOLE_PASS);
        } else if (code == MAP_EGG || code == MAP_BROKEN_EGG || code == MAP_CHICK) {
            // Indexed by the distance from MAP_EGG, so the three map codes must stay consecutive
            // and in this order: MAP_EGG reads entry 0, MAP_CHICK entry 2.
            static const int types[] = {BOX_TYPE_EGG, BOX_TYPE_BROKEN_EGG, BOX_TYPE_CHICK};
            boxAt(row, col) = Box::createBox(row, col, types[code - MAP_EGG]);
        } else if (code == MAP_SUNFLOWER) {
            cell->setSunFlower(layerSprite("seed_status_1.png"));
            cell->setSunFlowerStatus(SUNFLOWER_SEED);
        } else if (code >= MAP_SEEDLING_1 && code <= MAP_SEEDLING_5) {
            // Relies on consecutive codes: the third seedling code gives fruit 3 and the frame
            // fruit_3_status_1.png. hitSeedling builds its later frames from the same number.
            int fruit = code - MAP_SEEDLING_1 + 1;  // seedling fruits 1..5
            std::snprintf(frame, sizeof frame, "fruit_%d_status_1.png", fruit);
            cell->setSeedLing(layerSprite(frame));
            cell->setSeedLingType(fruit);
            cell->setSeedLingStatus(SEEDLING_0);
        } else if (code == MAP_ICE) {
            cell->setIce(layerSprite("ice_block.png"));
        } else if (code == MAP_GREENLAND_CLOSED || code == MAP_GREENLAND_OPEN) {
            cell->setGreenLand(layerSprite("green_land.png"));
            cell->setGreenlandStatus(code == MAP_GREENLAND_OPEN ? GREENLAND_OPEN : GREENLAND_CLOSED);
        } else if (code == MAP_CAT) {
            cell->setCat(layerSprite("dog_status1_01.png"));
            cell->setCatAnim(layerSprite("dog_status1_eye_01.png"));
            cell->setCatStatus(CAT_0);
        } else if (code == MAP_WORM) {
            cell->setWorm(layerSprite("worm.png"));
            cell->setWormStatus(WORM_IDLE);
        } else if (code >= MAP_BLUE && code < MAP_BOMB_BLUE) {
            // The test's upper bound leaves out MAP_BOMB_BLUE, so bomb codes fall through to the
            // next branch, where they also receive their move count.
            boxAt(row, col) = Box::createBox(row, col, Level::TranslateType(code));
        } else if (code >= MAP_BOMB_BLUE && code <= MAP_BOMB_YELLOW) {
            Box* bomb = Box::createBox(row, col, Level::TranslateType(code));
            // A bomb starts with 8 moves left; the check covers a failed creation, which leaves
            // the slot empty for the later fill.
            if (bomb) bomb->setBombLeftMoves(8);
            boxAt(row, col) = bomb;
        } else if (code == MAP_STONE) {
            boxAt(row, col) = Box::createBox(row, col, BOX_TYPE_STONE);
        } else if (code == MAP_EGG_MARKER) {
            // This is a layer on the cell, unlike MAP_EGG above, which makes a piece.
            cell->setEgg(layerSprite("egg_v2.png"));
        } else if (code == MAP_DRAGON_FRUIT) {
            boxAt(row, col) = Box::createBox(row, col, BOX_TYPE_DRAGON_FRUIT);
        }
    }
}

// Gives every position a cell and puts the loaded layers on screen. Afterwards no cell on the
// board is null, which initUI relies on when it asks for a cell's ice without a check.
void KernelGame::placeLayers() {
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            if (!cellAt(r, c)) {
                cellAt(r, c) = new BoxContainer();
                cellAt(r, c)->setRow(r);
                cellAt(r, c)->setCol(c);
            } else {
                BoxContainer* cell = cellAt(r, c);
                Vec2 p = getPoint(r, c);
                auto place = [&](Sprite* sp, int z) {
                    if (!sp) return;
                    sp->setPosition(p);
                    addChild(sp, z);
                };
                if (cell->getSunFlower()) place(cell->getSunFlower(), nextZ());
                if (cell->getSeedLing()) place(cell->getSeedLing(), nextZ());
                if (cell->getIce()) place(cell->getIce(), nextZ());
                if (Sprite* land = cell->getGreenLand()) {
                    // Green land lies at depth 1, just above the tile map at 0, instead of taking
                    // a running depth. A closed one is in the scene but hidden until openGreenLand
                    // shows it.
                    place(land, 1);
                    land->setVisible(cell->getGreenlandStatus() != GREENLAND_CLOSED);
                }
                if (cell->getCat()) place(cell->getCat(), nextZ());
                if (Sprite* eyes = cell->getCatAnim()) {
                    place(eyes, nextZ());
                    eyes->runAction(RepeatForever::create(
                        Sequence::create(DelayTime::create(3.0f), MyAnimation::getAnim(ANIM_DOG_STATUS1_EYE))));
                }
                if (cell->getWorm()) place(cell->getWorm(), nextZ());
                if (Sprite* egg = cell->getEgg()) {
                    // The egg hangs 65 units below the cell's point and bobs 5 units high on the
                    // spot every half second.
                    egg->setPosition(p + Vec2(0, -65));
                    addChild(egg, nextZ());
                    egg->runAction(RepeatForever::create(JumpBy::create(0.5f, Vec2(0, 0), 5, 1)));
                }
            }
            // A cell that cannot hold a piece gets a placeholder, replacing any piece loaded
            // there. Being non-null, it keeps the potion and the random fill out; dropPlaceholder
            // takes it away once an obstacle is gone.
            if (!cellAt(r, c)->canExist()) boxAt(r, c) = Box::createBox(r, c, BOX_TYPE_NULL);
        }
    }
}

// Draws random pieces for one cell until one makes no match. The result may be null when no piece
// can be created, and the board is then marked unplayable. The text in where serves only the log.
Box* KernelGame::drawFreshBox(int row, int col, const char* where) {
    BoxContainer* cell = cellAt(row, col);
    Box* box = nullptr;
    for (int draws = 1;; ++draws) {
        box = Box::createRandomBox(row, col, TopGame::m_show, TopGame::m_show_num);
        // The piece must be on the board before the test, since validationItem reads it from
        // there.
        boxAt(row, col) = box;
        if (!box) {
            markUnplayable("no piece could be drawn from its spawn list");
            break;
        }
        // validationItem answers false for stones, so a stone under ice needs its own condition to
        // be drawn again.
        if (!(validationItem(row, col, false) || (cell && cell->getIce() && box->getBoxType() == BOX_TYPE_STONE)))
            break;
        // On the last allowed draw the matching piece stays in place, so the caller still gets a
        // piece.
        if (draws >= kMaxRedraws) {
            log("KernelGame: %s at row %d, column %d keeps a match", where, row, col);
            markUnplayable("its spawn list cannot avoid a match");
            break;
        }
    }
    return box;
}

// Builds the board in a fixed order: loaded content, potion, random fill, positions, then nodes
// with their entrance. The potion has to precede the fill, which leaves no free cell behind.
void KernelGame::initUI() {
    loadObjects();
    placeLayers();

    if (TopGame::m_init_tool[0] == INIT_TOOL_POTION && Row > 0 && Col > 0) {
        // The search below draws cells until it meets an empty one, so it would never end without
        // this check that one exists.
        bool room = false;
        for (int r = 0; r < Row && !room; ++r)
            for (int c = 0; c < Col && !room; ++c)
                if (!boxAt(r, c)) room = true;
        if (!room) {
            log("KernelGame: no free cell for the potion");
        } else {
            int rows = static_cast<int>(Row), cols = static_cast<int>(Col);
            for (;;) {
                int r = static_cast<int>(lrand48() % rows);
                int c = static_cast<int>(lrand48() % cols);
                if (boxAt(r, c)) continue;
                boxAt(r, c) = Box::createBox(r, c, BOX_TYPE_POTION);
                break;
            }
        }
    }

    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            if (!boxAt(r, c)) drawFreshBox(r, c, "the board's fill");
        }
    }
    // Pieces need their position before harmless-looking later steps such as gathering or flying,
    // which read it from the piece itself.
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            if (Box* box = boxAt(r, c)) box->setPosition(getPoint(r, c));
        }
    }

    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            Box* p = boxAt(r, c);
            if (!p) continue;
            p->setOpacity(0);
            addChild(p, nextZ());
            // The ice got its depth before the piece existed; a fresh one, taken after the
            // piece's, puts it in front again.
            if (Sprite* ice = cellAt(r, c)->getIce()) ice->setLocalZOrder(nextZ());
            p->setScale(0.1f);
            // Pieces of one type appear together: a type with remainder 3 takes 3 * 0.2 = 0.6
            // seconds, and the longest wait is 1.2. Each grows to 1.2 times its size, then settles
            // to 1.0.
            float d = static_cast<float>(p->getBoxType() % 7) * 0.2f;
            p->runAction(FadeIn::create(d));
            p->runAction(Sequence::create(EaseIn::create(ScaleTo::create(d, 1.2f), 2), ScaleTo::create(0.1f, 1.0f)));
        }
    }

    checkGreedLand(false);

    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            BoxContainer* cell = cellAt(r, c);
            Box* box = boxAt(r, c);
            if (!box || !cell || !cell->getGreenLand() || cell->getGreenlandStatus() != GREENLAND_OPEN) continue;
            const int type = box->getBoxType();
            // Visits every target entry that asks for this type, adding 2 for each, so a type
            // listed twice earns 4.
            for (int t = targetAsking(type); t >= 0; t = targetAsking(type, t + 1)) {
                box->setBonus(box->getBonus() + 2);
                box->setGreenLandBonus(true);
            }
        }
    }

    for (int& tool : TopGame::m_init_tool) {
        if (tool == INIT_TOOL_ADD_MOVES) useAdd2Moves();
    }
    // The chosen tools are used up here, so a restart does not apply them a second time.
    for (int& tool : TopGame::m_init_tool) tool = 0;

    m_worm_move = false;
    moving_worm_count = 0;
    m_effect_running = 0;
    m_has_moved = false;
    m_worm_ate = false;
}

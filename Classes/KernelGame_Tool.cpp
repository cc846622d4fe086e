// The six boosters on the board, and the tutorial hand of the levels that teach.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "JsonParse.h"

#include "GameScene.h"
#include "KernelGame.h"
#include "MyAnimation.h"
#include "NodeTags.h"
#include "TopGame.h"
#include "UserInfo.h"
#include "Utils.h"
#include "VisibleRect.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HostBridge.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneFile.h"
#include "engine/tilemap/TMXObjectGroup.h"
#include "engine/tilemap/TMXTiledMap.h"

using namespace engine;

namespace {

const char* const kAssertTag = "engine-assert";

// "{x,y}" as the tutorial file writes its points.
bool parsePoint(const std::string& text, Vec2* out) {
    // Reads "{120,45.5}" as 120 and 45.5; whatever follows the second number is ignored. The
    // output is written only when both numbers were read, so a failed call leaves it untouched.
    const char* p = text.c_str();
    while (*p == ' ' || *p == '{') ++p;
    char* end = nullptr;
    float x = std::strtof(p, &end);
    // strtof leaves its end pointer at the start when it finds no number, which is how a missing
    // coordinate shows.
    if (end == p) return false;
    p = end;
    while (*p == ' ' || *p == ',') ++p;
    float y = std::strtof(p, &end);
    if (end == p) return false;
    *out = Vec2(x, y);
    return true;
}

// One tutorial mark from the map. In help(), codes 101 to 105 belong to the booster steps and 110
// to 139 to the board steps.
struct MapObject {
    int row = 0, col = 0, code = 0;
};

// The objects of the map's group "object", with their cells as the board load computes them.
std::vector<MapObject> mapObjects(TMXTiledMap* map) {
    std::vector<MapObject> out;
    TMXObjectGroup* group = map ? map->getObjectGroup("object") : nullptr;
    if (!group) return out;
    for (const Value& v : group->getObjects()) {
        const ValueMap& object = v.asValueMap();
        auto field = [&object](const char* key) {
            auto it = object.find(key);
            return it == object.end() ? Value() : it->second;
        };
        MapObject o;
        // An x of 3.5 tiles gives 2.5 and so column 2. Truncation goes towards zero, so 0.5 tiles
        // gives -0.5 and column 0, not -1.
        o.col = static_cast<int>(std::trunc(field("x").asFloat() / KernelGame::kTile - 1));
        o.row = static_cast<int>(std::trunc(field("y").asFloat() / KernelGame::kTile - 1));
        // The object's name holds its numeric code as text.
        o.code = static_cast<int>(field("name").asFloat());
        out.push_back(o);
    }
    return out;
}

}  // namespace

// ---- Boosters ----

void KernelGame::doTool(int tool, int row, int col) {
    // The nest and the kettle work on the whole board and so take no cell; the other four act
    // around the touched one. An unknown tool does nothing.
    switch (tool) {
        case PROP_SHOVEL: useShovel(row, col); break;
        case PROP_SCISSOR: useScissor(row, col); break;
        case PROP_STAR: useStar(row, col); break;
        case PROP_NEST: useNest(); break;
        case PROP_KETTLE: useKettle(); break;
        case PROP_BIRD: useBird(row, col); break;
        default: break;
    }
}

// Accepts null, so callers can pass an empty slot. A piece of type BOX_TYPE_NULL gets the effect
// flag but is not marked for clearing.
void KernelGame::markToolPiece(Box* box) {
    if (!box) return;
    if (box->getBoxType() != BOX_TYPE_NULL) box->setActionType(BOX_ACTION_CLEAR);
    box->setEffectClear(true);
}

void KernelGame::markToolCell(BoxContainer* cell) {
    if (cell) cell->setActionType(BOX_ACTION_CLEAR);
}

// Called once for every effect that a nest or kettle use started, even when its piece has gone.
// With three eggs the shared count goes 3, 2, 1, 0 and doClear runs at 0; one missed call would
// leave the cascade unstarted.
void KernelGame::toolEffectDone(const std::shared_ptr<int>& own) {
    if (m_tool_effects > 0) --m_tool_effects;
    // each use counts its own effects, so a second booster cannot swallow the first one's start
    if (--*own == 0) doClear(false, true);
}

void KernelGame::useShovel(int row, int col) {
    playEffect("shovel.mp3");
    Box* box = getItem(row, col);
    BoxContainer* cell = getBoxContainer(row, col);
    markToolPiece(box);
    markToolCell(cell);
    // With neither a piece nor a cell there is nothing to dig, so no cascade starts; only the
    // sound has played.
    if (!box && !cell) return;
    Vec2 p = getPoint(row, col);
    Sprite* shovel = Sprite::createWithSpriteFrameName("shove.png");
    // A blank sprite stands in when the frame is missing, because the action that leads to doClear
    // runs on this sprite.
    if (!shovel) shovel = Sprite::create();
    shovel->setPosition(p + Vec2(100, 100));
    addChild(shovel, nextZ());
    if (box) box->setLocalZOrder(nextZ());
    if (cell && cell->getSunFlower()) cell->getSunFlower()->setLocalZOrder(nextZ());
    RefPtr<KernelGame> self = this;
    // The cascade starts after 0.3 + 0.3 = 0.6 seconds. The hit effect on the piece begins at 0.5,
    // shortly before that.
    shovel->runAction(Sequence::create(MoveTo::create(0.3f, p + Vec2(20, 40)), DelayTime::create(0.3f),
                                       CallFuncN::create([self](Node* node) {
                                           node->removeFromParent();
                                           self->doClear(false, true);
                                       })));
    if (box) {
        box->runAction(Sequence::create(DelayTime::create(0.5f), CallFuncN::create([](Node* piece) {
                                            Sprite* hit = Sprite::create();
                                            const Size& size = piece->getContentSize();
                                            // The effect is a child of the piece, so half the
                                            // piece's size is its centre in the piece's own
                                            // coordinates.
                                            hit->setPosition(size.width / 2, size.height / 2);
                                            piece->addChild(hit);
                                            hit->runAction(Sequence::create(MyAnimation::getAnim(ANIM_GAME_EFF_PROP_W),
                                                                            RemoveSelf::create()));
                                        })));
    }
}

// Covers the 3 by 3 block around the touched cell. For a touch at row 0, col 0 the loops run from
// -1 to 1 both ways, and inBoard filters the positions before a slot is read.
void KernelGame::useScissor(int row, int col) {
    playEffect("boom.mp3");
    for (int r = row - 1; r <= row + 1; ++r) {
        for (int c = col - 1; c <= col + 1; ++c) {
            if (!inBoard(r, c)) continue;
            Box* box = boxAt(r, c);
            int t = box ? box->getBoxType() : 0;
            // A dragon fruit shields its cell as well: neither the piece nor what lies in the cell
            // is marked.
            if (t == BOX_TYPE_DRAGON_FRUIT) continue;
            bool cuts =
                isPlainColour(t) || t == BOX_TYPE_EGG || isSpoiledColour(t) || isBombFruit(t) || t == BOX_TYPE_STONE;
            if (cuts) markToolPiece(box);
            // The cell is marked even when its piece is of a kind the scissors do not cut, so the
            // cell's own contents are still hit.
            markToolCell(cellAt(r, c));
        }
    }
    Box* touched = getItem(row, col);
    Sprite* blast = Sprite::create();
    blast->setPosition(touched ? touched->getPosition() : getPoint(row, col));
    blast->setScale(1.5f);
    addChild(blast, nextZ());
    RefPtr<KernelGame> self = this;
    // One blast stands for the whole block, so doClear runs once, when its animation has ended.
    blast->runAction(Sequence::create(MyAnimation::getAnim(ANIM_BOMB_EXPLOSING), CallFuncN::create([self](Node* node) {
                                          node->removeFromParent();
                                          self->doClear(false, true);
                                      })));
}

// Clears the touched row from end to end; the column only decides where the effect is drawn.
void KernelGame::useStar(int row, int col) {
    playEffect("star.mp3");
    for (int c = 0; c < Col; ++c) {
        if (!inBoard(row, c)) break;
        Box* box = boxAt(row, c);
        if (box && box->getBoxType() == BOX_TYPE_DRAGON_FRUIT) continue;
        markToolPiece(box);
        markToolCell(cellAt(row, c));
    }
    Box* touched = getItem(row, col);
    Vec2 p = touched ? touched->getPosition() : getPoint(row, col);
    Sprite* left = Sprite::create();
    left->setAnchorPoint(Vec2(0, 0.5f));
    // Both beams play the same animation from an anchor at their left edge. Turning this one by
    // 180 degrees sends it the other way from the touched piece.
    left->setRotation(180);
    left->setPosition(p);
    addChild(left, nextZ());
    Sprite* right = Sprite::create();
    right->setAnchorPoint(Vec2(0, 0.5f));
    right->setPosition(p);
    addChild(right, nextZ());
    Sprite* stick = Sprite::createWithSpriteFrameName("star_stick.png");
    if (!stick) stick = Sprite::create();
    stick->setPosition(p);
    addChild(stick, nextZ());
    RefPtr<KernelGame> self = this;
    left->runAction(
        Sequence::create(DelayTime::create(0.3f), MyAnimation::getAnim(ANIM_PROP_STAR_RUN_EF), RemoveSelf::create()));
    // Only the right beam starts the cascade. The left one has the same length and just removes
    // itself; a doClear there too would run it twice for one star.
    right->runAction(Sequence::create(DelayTime::create(0.3f), MyAnimation::getAnim(ANIM_PROP_STAR_RUN_EF),
                                      CallFuncN::create([self](Node* node) {
                                          node->removeFromParent();
                                          self->doClear(false, true);
                                      })));
    stick->runAction(Sequence::create(DelayTime::create(0.2f), MyAnimation::getAnim(ANIM_PROP_STAR_BROKEN_EF),
                                      RemoveSelf::create()));
}

// Ends the nest effect over an egg. The piece keeps its type here; it gets the broken picture, the
// clear mark and the upgrade flag.
void KernelGame::nestEggStep(Box* piece, const std::shared_ptr<int>& own) {
    RefPtr<Box> egg = piece;
    // a piece that left the board meanwhile is not brought back
    if (getItem(egg->getRow(), egg->getCol()) == egg.get()) {
        egg->setActionType(BOX_ACTION_CLEAR);
        egg->setSpriteFrame("broken_egg.png");
        egg->setClearUpgrade(true);
    }
    toolEffectDone(own);
}

// Ends the nest effect over a broken egg by putting a new chick piece, already marked for
// clearing, into its slot.
void KernelGame::nestBrokenEggStep(Box* piece, const std::shared_ptr<int>& own) {
    RefPtr<Box> broken = piece;
    int r = broken->getRow(), c = broken->getCol();
    if (getItem(r, c) == broken.get()) {
        Box* chick = Box::createBox(r, c, BOX_TYPE_CHICK);
        if (chick) {
            chick->setPosition(getPoint(r, c));
            chick->setActionType(BOX_ACTION_CLEAR);
            addChild(chick, nextZ());
        }
        // The local reference keeps the old piece alive while it leaves the scene and loses its
        // slot. Without a new chick the slot is left empty.
        broken->removeFromParent();
        boxAt(r, c) = chick;
    }
    toolEffectDone(own);
}

void KernelGame::useNest() {
    playEffect("egg.mp3");
    // Shared by all callbacks of this use. Each of them waits at least 0.3 seconds, so the loops
    // have finished counting before the first one counts down. A board without eggs starts no
    // effect and therefore no cascade.
    auto own = std::make_shared<int>(0);
    RefPtr<KernelGame> self = this;
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            RefPtr<Box> box = boxAt(r, c);
            if (!box || (box->getBoxType() != BOX_TYPE_EGG && box->getBoxType() != BOX_TYPE_BROKEN_EGG)) continue;
            ++*own;
            ++m_tool_effects;
            // Decided now and captured, so the callback follows the kind of egg the effect was
            // started for.
            bool egg = box->getBoxType() == BOX_TYPE_EGG;
            Sprite* effect = Sprite::create();
            effect->setPosition(box->getPosition());
            addChild(effect, nextZ());
            effect->runAction(Sequence::create(DelayTime::create(0.3f), MyAnimation::getAnim(ANIM_PROP_NEST_EF),
                                               CallFuncN::create([self, box, egg, own](Node* node) {
                                                   node->removeFromParent();
                                                   if (egg) {
                                                       self->nestEggStep(box, own);
                                                   } else {
                                                       self->nestBrokenEggStep(box, own);
                                                   }
                                               })));
        }
    }
}

// Waters each cell that holds a sunflower. As with the nest, the last effect to finish starts the
// cascade, and a board without sunflowers starts none.
void KernelGame::useKettle() {
    playEffect("kettle.mp3");
    auto own = std::make_shared<int>(0);
    RefPtr<KernelGame> self = this;
    for (int r = 0; r < Row; ++r) {
        for (int c = 0; c < Col; ++c) {
            BoxContainer* cell = cellAt(r, c);
            if (!cell || !cell->getSunFlower()) continue;
            ++*own;
            ++m_tool_effects;
            Box* box = boxAt(r, c);
            Vec2 p = box ? box->getPosition() : getPoint(r, c);
            Sprite* kettle = Sprite::createWithSpriteFrameName("kettle.png");
            if (!kettle) kettle = Sprite::create();
            kettle->setPosition(p + Vec2(120, 80));
            addChild(kettle, nextZ());
            Sprite* water = Sprite::create();
            water->setPosition(p + Vec2(10, 40));
            addChild(water, nextZ());
            RefPtr<Sprite> pot = kettle;
            water->runAction(Sequence::create(MyAnimation::getAnim(ANIM_KETTLE_WATER),
                                              CallFuncN::create([self, pot, r, c, own](Node* node) {
                                                  node->removeFromParent();
                                                  pot->removeFromParent();
                                                  // The cell is marked only once its water has run,
                                                  // and only the cell: the piece lying on it is not
                                                  // marked by the kettle.
                                                  self->markToolCell(self->getBoxContainer(r, c));
                                                  self->toolEffectDone(own);
                                              })));
        }
    }
}

// One bird flies along the touched row, then a second one along the column. The model is marked
// for the whole path at once, while the pieces vanish one by one as a bird reaches them.
void KernelGame::useBird(int row, int col) {
    playEffect("bird.mp3");
    RefPtr<KernelGame> self = this;
    auto hideAndClear = [self](int r, int c) {
        return CallFunc::create([self, r, c] {
            // The piece is looked up when the bird arrives, not when the route is built. Eggs stay
            // visible, as they are not simply removed from view here.
            Box* box = self->getItem(r, c);
            if (!box || box->getBoxType() == BOX_TYPE_NULL || box->getBoxType() == BOX_TYPE_EGG) return;
            box->setVisible(false);
            Sprite* puff = Sprite::create();
            puff->setPosition(box->getPosition());
            self->addChild(puff, self->nextZ());
            puff->runAction(Sequence::create(box->getClearBox(), RemoveSelf::create()));
        });
    };
    std::vector<FiniteTimeAction*> rowRoute, colRoute;
    // Legs are counted apart from the routes because each leg adds two actions: 8 cells make 16
    // actions but only 8 flights of 0.15 seconds.
    int rowLegs = 0, colLegs = 0;
    // A leg of a route over cell (r, c); the dragon fruit is passed over.
    auto addLeg = [&](int r, int c, std::vector<FiniteTimeAction*>& route, int& legs) {
        Box* box = boxAt(r, c);
        // A skipped cell adds no leg, so the bird flies straight from the cell before it to the
        // one after it, and the timing shrinks to match.
        if (box && box->getBoxType() == BOX_TYPE_DRAGON_FRUIT) return;
        markToolPiece(box);
        markToolCell(cellAt(r, c));
        route.push_back(MoveTo::create(0.15f, getPoint(r, c)));
        route.push_back(hideAndClear(r, c));
        ++legs;
    };
    for (int c = 0; c < Col && inBoard(row, c); ++c) addLeg(row, c, rowRoute, rowLegs);
    for (int r = 0; r < Row && inBoard(r, col); ++r) addLeg(r, col, colRoute, colLegs);
    float scale = VisibleRect::getScale();
    int n = 0;
    if (rowLegs > 0) {
        n = rowLegs + 1;
        Sprite* bird = Sprite::createWithSpriteFrameName("bird.png");
        if (!bird) bird = Sprite::create();
        bird->setScale(scale);
        bird->setAnchorPoint(Vec2(0.5f, 1.f));
        bird->setRotation(90);
        addChild(bird, nextZ());
        rowRoute.push_back(RemoveSelf::create());
        bird->runAction(Sequence::create(rowRoute));
    }
    // The second bird waits for the first. With 8 row legs n is 9, giving 1.35 seconds against a
    // flight of 1.2. With no row legs the wait is zero.
    float wait = static_cast<float>(n) * 0.15f;
    if (colLegs > 0) {
        n = std::max(n, colLegs + 1);
        Sprite* bird = Sprite::createWithSpriteFrameName("bird.png");
        if (!bird) bird = Sprite::create();
        bird->setScale(scale);
        bird->setAnchorPoint(Vec2(0.5f, 1.f));
        bird->setVisible(false);
        addChild(bird, nextZ());
        colRoute.insert(colRoute.begin(), CallFuncN::create([self](Node* node) {
                            node->setVisible(true);
                            self->playEffect("bird.mp3");
                        }));
        // Inserted at the front after the callback above, so it ends up before it: wait, appear,
        // then fly. Swapping the two insertions would show the bird before its turn.
        colRoute.insert(colRoute.begin(), DelayTime::create(wait));
        colRoute.push_back(RemoveSelf::create());
        bird->runAction(Sequence::create(colRoute));
    }
    // Runs on the board itself, since either bird may be absent. With 8 row legs and 9 column legs
    // n is 10 and the delay is 3 seconds; the second bird is done at 1.35 + 9 * 0.15 = 2.7.
    runAction(Sequence::create(DelayTime::create(2 * static_cast<float>(n) * 0.15f),
                               CallFunc::create([self] { self->doClear(false, true); })));
}

// ---- Tutorial hand ----

void KernelGame::help() {
    std::vector<MapObject> objects = mapObjects(m_map);
    if (!m_map || !m_map->getObjectGroup("object")) return;
    for (;;) {
        ++m_help_step;
        int step = m_help_step;
        bool shown = false;
        for (const MapObject& o : objects) {
            bool booster = step >= 1 && step <= 5 && o.code == 100 + step;
            // Step 6 covers codes 110 to 119, step 7 covers 120 to 129 and step 8 covers 130 to
            // 139.
            int base = 110 + (step - 6) * 10;
            bool cells = step >= 6 && step <= 8 && o.code >= base && o.code <= base + 9;
            if (!booster && !cells) continue;
            if (!inBoard(o.row, o.col)) {
                // a step marks cells of the board; one outside it has nothing to show
                log("KernelGame: level %d: tutorial object %d lies outside the board; left out", TopGame::m_level,
                    o.code);
                continue;
            }
            if (booster) {
                setToolZorder(step, o.row, o.col);
            } else {
                setBoxZorder(o.code, o.row, o.col);
            }
            shown = true;
            // One object is enough to start a step; setBoxZorder collects the rest of its group
            // itself.
            break;
        }
        // Past step 8 no code can match, so this test is what ends the loop when the map has
        // nothing left to show.
        if (shown || m_help_step > 8) return;
    }
}

void KernelGame::setToolZorder(int step, int row, int col) {
    if (step < 1 || step > 5) return;
    // Indexed by step - 1. The kettle comes fourth and the nest fifth, so the order has to follow
    // the map's codes 104 and 105.
    static const PROP_TYPE tested[] = {PROP_SHOVEL, PROP_SCISSOR, PROP_STAR, PROP_KETTLE, PROP_NEST};
    PROP_TYPE flag = tested[step - 1];
    if (UserInfo::getHasShowPropHelp(flag)) return;
    // For steps 4 and 5 the flag is only read here, not set.
    if (step <= 3) UserInfo::setHasShowPropHelp(flag);
    // Must come first: it removes the previous finger and adds the dark layer. The piece takes its
    // z-order afterwards, and so can be drawn above that layer.
    initHelpRole(step);
    if (Box* box = getItem(row, col)) box->setLocalZOrder(nextZ());
    GameScene* scene = GameScene::getGameScene();
    if (!scene) return;
    Node* icon = Utils::seekNodeByTag(scene, tags::kBoosterIconBase + step);
    Vec2 start;
    if (icon) {
        // Sets the icon's colour back to white after initHelpRole has switched the scene to gray,
        // so the booster being taught stands out.
        icon->setColor(Color3B(255, 255, 255));
        Vec2 local = icon->getPosition() + Vec2(38, -38);
        // The icon's position is relative to its parent, so it goes through world space before it
        // can be used in the scene.
        start = scene->convertToNodeSpace(icon->getParent() ? icon->getParent()->convertToWorldSpace(local) : local);
    }
    Vec2 end = scene->convertToNodeSpace(convertToWorldSpace(getPoint(row, col) + Vec2(38, -38)));
    Sprite* finger = Sprite::createWithSpriteFrameName("finger.png");
    if (!finger) finger = Sprite::create();
    finger->setPosition(start);
    scene->addChild(finger, zorder::kTutorialBoosterFinger);
    // Kept so that the next step or clearHelp can remove it.
    m_help_finger = finger;
    // One round takes 2.8 seconds: wait, drag to the cell, hold, then jump back to the icon in no
    // time.
    finger->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.3f), MoveTo::create(2.0f, end),
                                                             DelayTime::create(0.5f), MoveTo::create(0, start))));
}

// Raises a cell's piece and, if asked, its cover sprites. The covers take their z-order after the
// piece, and absent ones are skipped.
void KernelGame::liftHelpCell(int row, int col, bool layers) {
    if (Box* box = getItem(row, col)) box->setLocalZOrder(nextZ());
    BoxContainer* cell = layers ? getBoxContainer(row, col) : nullptr;
    if (!cell) return;
    for (Sprite* layer : {cell->getIce(), cell->getWorm(), cell->getSeedLing(), cell->getCat(), cell->getSunFlower()}) {
        if (layer) layer->setLocalZOrder(nextZ());
    }
}

// Raises all cells of one board step and shows the finger's swipe. The row and column are unused
// because the method reads the whole group from the map.
void KernelGame::setBoxZorder(int code, int, int) {
    initHelpRole(code);
    int fingerRow = -1, fingerCol = -1, direction = 0;
    for (const MapObject& o : mapObjects(m_map)) {
        // Integer division groups the codes by ten: 120 and 123 both give 12 and belong to one
        // step.
        if (o.code / 10 != code / 10) continue;
        if (!inBoard(o.row, o.col)) continue;
        liftHelpCell(o.row, o.col, true);
        // A code ending in 0 only lifts its cell. Any other one also places the finger, and its
        // last digit is the swipe direction; if there are several, the last one read wins. Code
        // 123 gives direction 3, a swipe of 100 to the left.
        if (o.code > (code / 10) * 10) {
            fingerRow = o.row;
            fingerCol = o.col;
            direction = o.code % 10;
        }
    }
    GameScene* scene = GameScene::getGameScene();
    if (!scene) return;
    Vec2 start = scene->convertToNodeSpace(convertToWorldSpace(getPoint(fingerRow, fingerCol) + Vec2(38, -38)));
    Vec2 offset;
    switch (direction) {
        case 1: offset = Vec2(0, 100); break;
        case 2: offset = Vec2(0, -100); break;
        case 3: offset = Vec2(-100, 0); break;
        case 4: offset = Vec2(100, 0); break;
        default: break;
    }
    Sprite* finger = Sprite::createWithSpriteFrameName("finger.png");
    if (!finger) finger = Sprite::create();
    finger->setPosition(start);
    scene->addChild(finger, zorder::kTutorialBoardFinger);
    m_help_finger = finger;
    // The way out is relative, but the way back aims at the fixed start point, so repeated rounds
    // do not drift.
    finger->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.3f), MoveBy::create(1.0f, offset),
                                                             DelayTime::create(0.5f), MoveTo::create(1.0f, start))));
}

// Builds the background of a step: dark layer, holder, mascot and text. The callers pass a step
// from 1 to 5 or a map code, and that number picks the tip from the table. If the tip cannot be
// read, the layer and holder stay and the caller still adds its finger.
void KernelGame::initHelpRole(int tip) {
    // a step still on screen goes before the next one comes
    for (RefPtr<Node>* node : {&m_help_role, &m_help_finger, &m_help_layer}) {
        if (*node) (*node)->removeFromParent();
        *node = nullptr;
    }
    GameScene* scene = GameScene::getGameScene();
    if (scene) scene->setSceneSpriteGray(true);
    float s = VisibleRect::getScale();
    Director* director = Director::getInstance();
    Vec2 origin = director->getVisibleOrigin();

    // the layer covers the visible screen also when the board is drawn smaller to fit it
    Vec2 corner = scene ? scene->convertToWorldSpace(origin) : origin;
    Vec2 from = convertToNodeSpace(corner);
    Vec2 to = convertToNodeSpace(corner + Vec2(800 * s, 1280));
    // The layer is a child of the board, so its size is measured in board units. With the board
    // drawn at half size, a screen width of 800 becomes 1600 here.
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 190), to.x - from.x, to.y - from.y);
    layer->setPosition(from);
    addChild(layer, nextZ());
    m_help_layer = layer;

    if (!scene) return;
    Sprite* holder = Sprite::create();
    holder->setContentSize(Size(800 * s, 1280));
    holder->setPosition(scene->convertToNodeSpace(convertToWorldSpace(Vec2::ZERO)));
    // The holder belongs to the scene, not the board, so the mascot and text do not shrink with
    // the board.
    scene->addChild(holder, zorder::kTutorialHolder, tags::kTutorialHolder);
    m_help_role = holder;

    trace("........................%s:%d", "initHelpRole", 648);
    FileUtils* files = FileUtils::getInstance();
    std::string path = files->fullPathForFilename("e_t.json");
    std::string text = path.empty() ? std::string() : Utils::decode(files->getStringFromFile(path));
    trace("........................%s:%d", "initHelpRole", 652);
    rapidjson::Document doc;
    std::string why;
    if (!json::parseBounded(doc, text, why) || !doc.IsObject()) {
        log("KernelGame: the tutorial table \"%s\" does not parse: %s", path.c_str(),
            why.empty() ? "not an object" : why.c_str());
        androidLog(6, kAssertTag, "%s function:%s line:%d", __FILE__, "initHelpRole", 660);
        return;
    }
    char key[32];
    // The table counts levels from 0: level 5 is looked up as "level4". The tip key takes the
    // number as it is, such as "tip_2" or "tip_121".
    std::snprintf(key, sizeof key, "level%d", TopGame::m_level - 1);
    auto level = doc.FindMember(key);
    if (level == doc.MemberEnd() || !level->value.IsObject()) return;
    std::snprintf(key, sizeof key, "tip_%d", tip);
    auto entry = level->value.FindMember(key);
    if (entry == level->value.MemberEnd() || !entry->value.IsObject()) return;
    auto text_of = [&entry](const char* name, std::string* out) {
        auto m = entry->value.FindMember(name);
        // The type is tested before the string is read, because GetString requires a string value.
        // A missing name and a wrong type both count as incomplete.
        if (m == entry->value.MemberEnd() || !m->value.IsString()) return false;
        *out = std::string(m->value.GetString(), m->value.GetStringLength());
        return true;
    };
    std::string rolePos, tipPos, txt;
    Vec2 role, at;
    if (!text_of("role_pos", &rolePos) || !text_of("tip_pos", &tipPos) || !text_of("txt", &txt) ||
        !parsePoint(rolePos, &role) || !parsePoint(tipPos, &at)) {
        // an incomplete tip shows the step without its mascot and text
        log("KernelGame: level %d: tutorial tip %d is incomplete", TopGame::m_level, tip);
        return;
    }
    if (Node* mascot = SceneFile::createNode("teach.csb")) {
        mascot->setScale(s);
        mascot->setPosition(role + Vec2(0, 200));
        holder->addChild(mascot, zorder::kTutorialMascot);
        if (ActionTimeline* timeline = SceneFile::createTimeline("teach.csb")) {
            mascot->runAction(timeline);
            timeline->gotoFrameAndPlay(0, 40, true);
        }
    }
    if (Label* label = Label::createWithBMFont("zimu.fnt", txt, TextHAlignment::LEFT)) {
        label->setScale(1.1f);
        label->setColor(Color3B(255, 255, 255));
        // a long tip stays on screen: wrapped to the screen's width and moved in from its edges
        float left = holder->convertToNodeSpace(origin).x + 12;
        float right = holder->convertToNodeSpace(origin + Vec2(director->getVisibleSize().width, 0)).x - 12;
        // The content size leaves out the label's scale, hence the factor 1.1 in the test and the
        // division for the wrap width. With edges at 12 and 788 there is room for 776, so lines
        // wrap at about 705.
        if (label->getContentSize().width * 1.1f > right - left) label->setMaxLineWidth((right - left) / 1.1f);
        // Read again here because wrapping may have changed the width.
        float half = label->getContentSize().width * 1.1f / 2;
        // With those edges and half = 275, an x of 200 would put the text's left end at -75, so x
        // becomes 287. An x of 600 is pulled back to 513.
        if (at.x - half < left) at.x = left + half;
        if (at.x + half > right) at.x = right - half;
        label->setPosition(at);
        holder->addChild(label, zorder::kTutorialText);
    }
}

// Ends the tutorial display and takes the gray off the scene. It can be called with nothing on
// screen, since empty slots are skipped. The step counter is left alone, so help() goes on with
// the next step.
void KernelGame::clearHelp() {
    for (RefPtr<Node>* node : {&m_help_role, &m_help_finger, &m_help_layer}) {
        if (*node) (*node)->removeFromParent();
        *node = nullptr;
    }
    if (GameScene* scene = GameScene::getGameScene()) scene->setSceneSpriteGray(false);
}

// Gives -1 while no dark layer is up, so callers can also use it to tell whether a step is being
// shown.
int KernelGame::getH1BgZorder() { return m_help_layer ? m_help_layer->getLocalZOrder() : -1; }

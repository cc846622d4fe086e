// The play screen: set-up, touch input and the booster bar (the round presentation is in
// GameScene_Show.cpp).
#include "GameScene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "Box.h"
#include "BoxContainer.h"
#include "BuyGoldScene.h"
#include "CommonFunc.h"
#include "DialogKit.h"
#include "KernelGame.h"
#include "MyAnimation.h"
#include "MyJniHelper.h"
#include "NodeTags.h"
#include "PauseScene.h"
#include "TopGame.h"
#include "UserInfo.h"
#include "Utils.h"
#include "VisibleRect.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Log.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/Transition.h"
#include "engine/UserDefault.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextBMFont.h"
#include "purchase/purchaseAPI.h"

using namespace engine;

// Set at the start of init, so the parts created there can already reach the screen through it;
// the destructor clears it.
GameScene* GameScene::m_gamescene = nullptr;
// Shared pointer to the display that m_root keeps; node searches by name and tag start from it.
Node* GameScene::rootNode = nullptr;
// The booster being dragged: 0 for none, otherwise slot number 1 to 6. Subtract 1 for the index
// into kPropKeys, m_prop_icon and PROP_TYPE.
int GameScene::m_tool_index = 0;

namespace {

const Color3B kWhite(255, 255, 255);

// A node the screen needs from its scene file; a missing one is logged, not followed.
Node* need(Node* root, const char* name) {
    Node* node = Utils::seekNodeByName(root, name);
    if (!node) log("GameScene: \"GameScene.csb\" has no node \"%s\"", name);
    return node;
}

// Returns null both for a missing node and for one of another kind. need() has already logged the
// first case, so only the second is logged here.
template <typename T>
T* needAs(Node* root, const char* name) {
    Node* node = need(root, name);
    T* typed = dynamic_cast<T*>(node);
    if (node && !typed) log("GameScene: \"GameScene.csb\": node \"%s\" is not of the kind the screen needs", name);
    return typed;
}

}  // namespace

const char* GameScene::levelBackground(int level) { return DialogKit::levelBackgroundName(level); }

// Splits the day into blocks: hour 12 gives "game_bg_2.jpg", 13 gives "game_bg_3.jpg". Hour 0 is
// in none of them and yields an empty name, which addDisplay takes as "leave the sky as it is".
const char* GameScene::skyPicture(int hour) {
    if (hour >= 1 && hour <= 6) return "game_bg_1.jpg";
    if (hour >= 7 && hour <= 12) return "game_bg_2.jpg";
    if (hour >= 13 && hour <= 18) return "game_bg_3.jpg";
    if (hour >= 19 && hour <= 23) return "game_bg_4.jpg";
    return "";
}

GameScene::GameScene() = default;

GameScene::~GameScene() {
    // the board and the round controller must not reach a screen that is gone
    if (m_gamescene == this) m_gamescene = nullptr;
    // The comparison matters when a newer screen has already stored its own root here: the older
    // screen's destruction must leave that one alone.
    if (m_root && rootNode == m_root.get()) rootNode = nullptr;
}

// When the layer cannot be set up the caller still gets a scene, only an empty one, so the result
// need not stand for success.
Scene* GameScene::createScene() {
    Scene* scene = Scene::create();
    if (GameScene* layer = GameScene::create()) scene->addChild(layer);
    return scene;
}

// The rising counter makes the order of the calls the drawing order. In init the background gets
// 0, the board 1, the display 2 and the round controller 3, so moving a call there changes what
// covers what.
void GameScene::addAt(Node* child) { addChild(child, m_child_z++); }

namespace {

// Where the parts of the play screen sit, in design units.
namespace layout {
// The board's centre stands this far above the visible centre.
const Vec2 kBoardLift(0, 20);
// The display's size when its scene file did not load.
const Size kDisplaySize(800, 1280);
// The round controller slides down into place as the round starts.
const Vec2 kControllerSlide(0, -82);
constexpr float kControllerSlideTime = 0.5f;
// The mascot stands right of the middle of its corner, a little up.
constexpr float kMascotRight = 100;
constexpr float kMascotUp = 10;
// A board drawn smaller to fit keeps this far from the screen's sides.
constexpr float kBoardSideRoom = 8;
}  // namespace layout

// Timings of the screen's own clock, in seconds.
constexpr float kOverviewDelay = 0.7f;
constexpr float kGirlPeriod = 3.0f;
constexpr float kPetPeriod = 5.0f;

// The box of a node, in the space of `space`.
Rect boxIn(Node* space, Node* node) {
    Size s = node->getContentSize();
    // Going through world space counts every parent's position and scale, so nodes from different
    // branches of the scene can be compared.
    return space->getWorldToNodeTransform().apply(node->getNodeToWorldTransform().apply(Rect(0, 0, s.width, s.height)));
}

}  // namespace

// The screen cannot run without the board and the round controller, so failing to create either
// one ends set-up with false; a display that does not load is replaced instead. Both parts are
// started only after counters, buttons and booster slots have been found.
bool GameScene::init() {
    if (!Layer::init()) return false;
    m_gamescene = this;
    trace(".............................................init Game");
    Director* director = Director::getInstance();
    Size size = director->getVisibleSize();
    Vec2 origin = director->getVisibleOrigin();
    Vec2 centre = origin + Vec2(size.width / 2, size.height / 2);

    resetHeldInput();
    addLevelBackground(centre);
    KernelGame* board = addBoard(centre);
    if (!board) return false;
    Node* root = addDisplay(centre);
    TopGame* top = addRoundController(origin);
    if (!top) return false;
    listenToTouches();
    findCounters(root);
    if (TopGame::m_battle) addBattlePet(root);
    hideBadgesAndStars(root);
    wireButtons(root);
    findBoosterSlots(root);
    // Must follow findBoosterSlots, which fills the open flags and the labels that this call
    // reads.
    setupPropList();
    addMascot(root);
    setKeyboardEnabled(true);

    top->start();
    board->start();
    fitBoardToScreen(board);
    // Must follow fitBoardToScreen: the board's scale decides where its top edge lies, and the
    // room for the board is measured with the top group still at its place from the scene file.
    lowerDisplayOntoBoard(board);

    startSound();
    startTimers();
    return true;
}

// m_tool_index is static and outlives a screen, so without this a booster held when the last round
// ended would still count as held.
void GameScene::resetHeldInput() {
    m_tool_index = 0;
    m_select_cell.reset();
    m_swap_target.reset();
    m_child_z = 0;
}

void GameScene::addLevelBackground(const Vec2& centre) {
    Sprite* background = Sprite::create(levelBackground(TopGame::m_level));
    // An empty sprite stands in for a picture that did not load, so the calls below have a node
    // and the background keeps its place in the drawing order.
    if (!background) background = Sprite::create();
    background->setPosition(centre);
    background->setScale(VisibleRect::getScale());
    addAt(background);
}

KernelGame* GameScene::addBoard(const Vec2& centre) {
    KernelGame* board = KernelGame::create();
    if (!board) {
        log("GameScene: the board could not be set up");
        return nullptr;
    }
    board->setPosition(centre + layout::kBoardLift);
    KernelGame::setKernelGame(board);
    addAt(board);
    board->runAction(
        Sequence::create(DelayTime::create(kOverviewDelay), CallFunc::create([this] { showTargetTips(); })));
    return board;
}

Node* GameScene::addDisplay(const Vec2& centre) {
    Node* root = SceneFile::createNode("GameScene.csb");
    if (!root) {
        log("GameScene: \"GameScene.csb\" did not load; the round runs without its display");
        root = Node::create();
        root->setContentSize(layout::kDisplaySize);
    }
    m_root = root;
    rootNode = root;
    root->setAnchorPoint(Vec2(0.5f, 0.5f));
    root->setPosition(centre);
    addAt(root);
    m_scene_timeline = SceneFile::createTimeline("GameScene.csb");
    if (m_scene_timeline) root->runAction(m_scene_timeline);

    // The root itself stays unscaled; the screen's scale goes on the top and bottom groups
    // separately, and boardRoom later measures the gap left between them.
    float scale = VisibleRect::getScale();
    Node* topGroup = root->getChildByName("top_group");
    Node* bottomGroup = root->getChildByName("bottom_group");
    if (topGroup) topGroup->setScale(scale);
    else log("GameScene: \"GameScene.csb\" has no node \"%s\"", "top_group");
    if (bottomGroup) bottomGroup->setScale(scale);
    else log("GameScene: \"GameScene.csb\" has no node \"%s\"", "bottom_group");

    if (Sprite* sky = topGroup ? dynamic_cast<Sprite*>(Utils::seekNodeByName(topGroup, "sky_bg_1")) : nullptr) {
        const char* picture = skyPicture(Utils::getDateNow()->tm_hour);
        if (picture[0]) sky->setTexture(picture);
    } else {
        log("GameScene: \"GameScene.csb\" has no sky \"%s\"", "sky_bg_1");
    }
    return root;
}

TopGame* GameScene::addRoundController(const Vec2& origin) {
    TopGame* top = TopGame::create();
    if (!top) {
        log("GameScene: the round controller could not be set up");
        return nullptr;
    }
    top->setPosition(origin);
    TopGame::setTopGame(top);
    addAt(top);
    top->runAction(MoveBy::create(layout::kControllerSlideTime, layout::kControllerSlide));
    return top;
}

// The lambdas only pass the events on to the methods of the same names, which in turn hand a
// single touch to touchBegan, touchMoved and touchEnded.
void GameScene::listenToTouches() {
    auto listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
    listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
    listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void GameScene::findCounters(Node* root) {
    m_coin_label = needAs<ui::TextBMFont>(root, "lab_game_coin");
    DialogKit::setNumber(m_coin_label, purchaseAPI::getCoinsCounts("coins"));
    m_targets_objs = need(root, "targets_objs");
}

void GameScene::addBattlePet(Node* root) {
    // The tens of the level pick the pet, odd for the pig: level 30 gives 3 and "pig.csb", level
    // 45 gives 4 and "snail.csb". Levels below 10 give 0 and so the snail.
    bool pig = (TopGame::m_level / 10) % 2 == 1;
    const char* file = pig ? "pig.csb" : "snail.csb";
    Node* holder = need(root, "battle_pet");
    Node* pet = SceneFile::createNode(file);
    if (pet && holder) {
        pet->setAnchorPoint(Vec2(0.5f, 0.5f));
        pet->setPosition(Vec2::ZERO);
        holder->addChild(pet);
        m_pet_timeline = SceneFile::createTimeline(file);
        if (m_pet_timeline) pet->runAction(m_pet_timeline);
    } else if (!pet) {
        // Only the pet is reported here, because need() has already logged a missing holder.
        log("GameScene: the battle pet \"%s\" did not load", file);
    }
    showBattleAnimation(BATTLE_EAT, false);
}

// Node names count from 1 and the arrays from 0, so "target_status_1" lands in m_target_status[0].
// An entry stays null when its node is missing, so test it before use.
void GameScene::hideBadgesAndStars(Node* root) {
    char name[32];
    for (int i = 0; i < 3; ++i) {
        std::snprintf(name, sizeof name, "target_status_%d", i + 1);
        m_target_status[i] = need(root, name);
        std::snprintf(name, sizeof name, "target_star_%d", i + 1);
        m_target_star[i] = need(root, name);
        if (m_target_status[i]) m_target_status[i]->setVisible(false);
        if (m_target_star[i]) m_target_star[i]->setVisible(false);
    }
}

void GameScene::wireButtons(Node* root) {
    // Two nodes lead to the coin shop; a missing one is logged by needAs and does not keep the
    // other from being wired.
    for (const char* button : {"btn_add_coin", "btn_add_coin_add"}) {
        if (auto* b = needAs<ui::Widget>(root, button)) {
            b->addClickEventListener([this](Ref* sender) { menuAddGoldCallback(sender); });
        }
    }
    if (auto* stop = needAs<ui::Widget>(root, "btn_stop")) {
        stop->addClickEventListener([this](Ref* sender) { menuPauseCallback(sender); });
    }
}

void GameScene::findBoosterSlots(Node* root) {
    // Slot i needs level i + 1: level 1 opens only slot 0, level 6 and above open all six. This is
    // the level's condition alone; whether the player has unlocked the booster is asked separately
    // through UserInfo::getUnlockProp.
    for (int i = 0; i < 6; ++i) m_slot_open[i] = TopGame::m_level > i;
    char name[32];
    for (int i = 0; i < 6; ++i) {
        std::snprintf(name, sizeof name, "prop%d", i + 1);
        Node* slot = need(root, name);
        // The slots share the child names "icon", "num" and "price", so the search starts at the
        // slot; from the root it could return another slot's node.
        m_prop_icon[i] = slot ? need(slot, "icon") : nullptr;
        if (m_prop_icon[i]) {
            // The tag offset runs from 1 to 6, the same numbers as m_tool_index, so the touch code
            // can find the held icon by adding the two.
            m_prop_icon[i]->setTag(tags::kBoosterIconBase + 1 + i);
            // Dragging moves the icon itself, so its resting place is kept for dropBooster to put
            // it back.
            m_prop_icon_home[i] = m_prop_icon[i]->getPosition();
        }
        m_prop_num_label[i] = slot ? needAs<ui::TextBMFont>(slot, "num") : nullptr;
        m_prop_price_label[i] = slot ? needAs<ui::TextBMFont>(slot, "price") : nullptr;
    }
}

void GameScene::addMascot(Node* root) {
    Node* counting = need(root, "counting_bg");
    m_girl = SceneFile::createNode("girl.csb");
    if (m_girl && counting) {
        m_girl->setTag(tags::kGirl);
        Size cs = counting->getContentSize();
        // Measured from the counting panel's corner: a panel of 300 by 200 puts the mascot at
        // (200, 110).
        m_girl->setPosition(Vec2(cs.width / 3 + layout::kMascotRight, cs.height / 2 + layout::kMascotUp));
        counting->addChild(m_girl);
        m_girl_timeline = SceneFile::createTimeline("girl.csb");
        if (m_girl_timeline) m_girl->runAction(m_girl_timeline);
    } else {
        if (!m_girl) log("GameScene: the mascot \"%s\" did not load", "girl.csb");
        // Also reached when the mascot loaded but its panel is missing. Clearing the pointer keeps
        // the rule that m_girl is set only while the mascot hangs in the display.
        m_girl = nullptr;
    }
}

// The result is in this layer's space, the same space as the board's position. A missing group
// leaves the screen's own edge as the limit on that side.
Rect GameScene::boardRoom() {
    Director* director = Director::getInstance();
    Vec2 origin = convertToNodeSpace(director->getVisibleOrigin());
    Size size = director->getVisibleSize();
    Rect room(origin.x + layout::kBoardSideRoom, origin.y, size.width - 2 * layout::kBoardSideRoom, size.height);
    Node* topGroup = rootNode ? rootNode->getChildByName("top_group") : nullptr;
    Node* bottomGroup = rootNode ? rootNode->getChildByName("bottom_group") : nullptr;
    float top = topGroup ? boxIn(this, topGroup).getMinY() : room.getMaxY();
    float bottom = bottomGroup ? boxIn(this, bottomGroup).getMaxY() : room.getMinY();
    // When the groups leave no gap between them the full screen height is kept, so the room never
    // gets a negative height.
    if (top > bottom) {
        room.origin.y = bottom;
        room.size.height = top - bottom;
    }
    return room;
}

void GameScene::fitBoardToScreen(KernelGame* board) {
    float halfW = board->getCol() * KernelGame::kTile / 2;
    float halfH = board->getRow() * KernelGame::kTile / 2;
    // A board without rows or columns has no size to fit, and the divisions below need both halves
    // above zero.
    if (halfW <= 0 || halfH <= 0) return;
    // the board keeps its centre; a board larger than the room between the display and the
    // booster bar, or wider than the screen, is drawn smaller about it; touches and the
    // board's effects go through the board node's transform and follow
    Rect room = boardRoom();
    Vec2 at = board->getPosition();
    // Scaling happens about the board's centre, so the nearer side decides. With 360 units to the
    // right, 380 to the left and a half width of 400, the factor is 360 / 400 = 0.9.
    float fit = std::min({room.getMaxX() - at.x, at.x - room.getMinX()}) / halfW;
    fit = std::min({fit, (room.getMaxY() - at.y) / halfH, (at.y - room.getMinY()) / halfH});
    // A board that already fits is not enlarged. A factor of zero or less means the centre lies on
    // or beyond the edge of the room, and then the scale is left alone.
    if (fit < 1 && fit > 0) board->setScale(fit);
}

void GameScene::lowerDisplayOntoBoard(KernelGame* board) {
    // the display reaches down to the board's top edge: pieces dropping in stay hidden until they enter it
    Node* topGroup = rootNode ? rootNode->getChildByName("top_group") : nullptr;
    if (!topGroup || board->getRow() <= 0) return;
    // Rows count upwards, so the last row is the top one; half a tile above its point is the
    // board's upper edge.
    float edge = board->getPoint(static_cast<int>(board->getRow()) - 1, 0).y + KernelGame::kTile / 2.0f;
    // The way through world space brings in the board's scale and ends in the root's space, in
    // which the top group's position is given.
    float y = rootNode->convertToNodeSpace(board->convertToWorldSpace(Vec2(0, edge))).y;
    // The group is only ever moved down; when it already reaches the edge or below it, it stays.
    if (y < topGroup->getPositionY()) topGroup->setPositionY(y);
}

void GameScene::startSound() {
    DialogKit::playEffect("start1.mp3");
    // Music has its own switch, apart from the sound switch that playEffect reads.
    if (KernelGame::music_on) {
        Audio::getInstance()->playBackgroundMusic(TopGame::m_battle ? "boss_bgm.mp3" : "bgm.mp3", true);
    }
}

void GameScene::startTimers() {
    scheduleUpdate();
    updateFly(0);
    schedule([this](float dt) { updateGirl(dt); }, kGirlPeriod, "GameScene::updateGirl");
    if (TopGame::m_battle)
        schedule([this](float dt) { updateBattlePet(dt); }, kPetPeriod, "GameScene::updateBattlePet");
}

// Reading the stores every frame lets coins and boosters changed elsewhere, for example by the
// coin shop, appear without a message to this screen. The cache in setupPropList keeps the
// repeated call cheap.
void GameScene::update(float) {
    DialogKit::setNumber(m_coin_label, purchaseAPI::getCoinsCounts("coins"));
    setupPropList();
}

void GameScene::onKeyReleased(EventKeyboard::KeyCode, Event*) {
    // the back key has no effect during a round
}

void GameScene::menuAddGoldCallback(Ref*) {
    KernelGame* board = KernelGame::getKernelGame();
    // Any value but -1 limits what may be touched, as the comparisons in pickUpBooster and
    // touchBegan show, and the shop stays closed for that time.
    if (board && board->getH1BgZorder() != -1) return;
    DialogKit::playClick();
    Director::getInstance()->pushScene(TransitionFade::create(0, BuyGoldScene::createScene()));
}

void GameScene::menuPauseCallback(Ref* sender) {
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    // The argument is evaluated before the push, so the picture shows the scene this layer sits in
    // as it was with the game still in front.
    Director::getInstance()->pushScene(PauseScene::scene(CommonFunc::screenshot(getParent()), true));
}

// ---- booster bar ----

namespace {

// The index is the slot number from 0, the same number that is cast to PROP_TYPE. The default
// branch serves slot 5.
const char* propIconFrame(int i) {
    switch (i) {
        case 0: return "prop_shovel_1.png";
        case 1: return "prop_bomb_1.png";
        case 2: return "prop_star_1.png";
        case 3: return "prop_nest_1.png";
        case 4: return "prop_kettle_1.png";
        default: return "prop_bird_1.png";
    }
}

}  // namespace

// Works in three stages: nodes are looked up once per display, stock and prices are reread only
// when stored data or the open flags changed, and the result is applied to the nodes on every
// call. A closed slot shows its box in place of the booster.
void GameScene::setupPropList() {
    PropBarCache& bar = m_prop_bar;
    // A new display makes the remembered nodes stale, so they are searched again and the cached
    // values are dropped with them.
    if (bar.root != rootNode) {
        char name[16];
        for (int i = 0; i < 6; ++i) {
            std::snprintf(name, sizeof name, "prop%d", i + 1);
            Node* slot = Utils::seekNodeByName(rootNode, name);
            bar.slot[i] = slot;
            bar.icon[i] = slot ? Utils::seekNodeByName(slot, "icon") : nullptr;
            std::snprintf(name, sizeof name, "box%d", i + 1);
            bar.box[i] = Utils::seekNodeByName(rootNode, name);
        }
        bar.root = rootNode;
        bar.valid = false;
    }
    // The cached values count as current while UserDefault reports the same generation number and
    // the level's open flags are unchanged. Data that this bar shows must therefore change that
    // number, or the old figures stay on screen.
    bool fresh = bar.valid && UserDefault::getInstance()->getGeneration() == bar.generation &&
                 std::equal(std::begin(m_slot_open), std::end(m_slot_open), std::begin(bar.slotOpen));
    if (!fresh) {
        for (int i = 0; i < 6; ++i) {
            bar.slotOpen[i] = m_slot_open[i];
            bar.open[i] = m_slot_open[i] && UserInfo::getUnlockProp(static_cast<PROP_TYPE>(i));
            // Stock and price are read for open slots only; a closed slot may hold old figures,
            // which the loop below does not show.
            if (bar.open[i]) {
                bar.count[i] = purchaseAPI::getPropsNub(kPropKeys[i]);
                // prices are truncated to whole coins, as players have always paid them
                bar.price[i] = static_cast<int>(purchaseAPI::getPropPrice(kPropKeys[i]));
            }
        }
        // Taken after the reads, so a change of the number caused by the reads themselves does not
        // force another refresh on the next frame.
        bar.generation = UserDefault::getInstance()->getGeneration();
        bar.valid = true;
    }
    for (int i = 0; i < 6; ++i) {
        Node* slot = bar.slot[i].get();
        Node* icon = bar.icon[i].get();
        Node* box = bar.box[i].get();
        if (icon) icon->setTag(tags::kBoosterIconBase + 1 + i);
        if (bar.open[i]) {
            if (slot) slot->setVisible(true);
            if (box) box->setVisible(false);
            if (Sprite* sprite = dynamic_cast<Sprite*>(icon)) sprite->setSpriteFrame(propIconFrame(i));
            DialogKit::setNumber(m_prop_num_label[i], bar.count[i]);
            DialogKit::setNumber(m_prop_price_label[i], bar.price[i]);
        } else {
            if (slot) slot->setVisible(false);
            if (box) box->setVisible(true);
        }
    }
}

void GameScene::checkUnopenPropBox() {
    for (int i = 0; i < 6; ++i) {
        // Picks the slots whose level has been reached but whose box has not been opened yet;
        // unlocked ones are not animated again.
        if (m_slot_open[i] && !UserInfo::getUnlockProp(static_cast<PROP_TYPE>(i))) openPropBox(i);
    }
}

void GameScene::openPropBox(int i) {
    // The slot number goes into node names, PROP_TYPE and an offset from ANIM_PROP_1_BOX, which
    // are meant for 0 to 5 only.
    if (i < 0 || i > 5) return;
    char name[16];
    std::snprintf(name, sizeof name, "prop%d", i + 1);
    if (Node* slot = Utils::seekNodeByName(rootNode, name)) slot->setVisible(false);
    std::snprintf(name, sizeof name, "box%d", i + 1);
    Node* box = Utils::seekNodeByName(rootNode, name);
    if (!box) {
        // nothing to animate: the slot opens at once
        UserInfo::setUnlockProp(static_cast<PROP_TYPE>(i), true);
        setupPropList();
        return;
    }
    box->setVisible(true);
    // The unlock is stored at the end of the sequence. Until then setupPropList, which runs every
    // frame, still sees a closed slot and keeps the box visible; storing it earlier would hide the
    // box in mid-animation. The cast relies on the six box animations having consecutive codes.
    box->runAction(Sequence::create(ScaleTo::create(0.1f, 1.1f),
                                    MyAnimation::getAnim(static_cast<ANIM_TYPE>(ANIM_PROP_1_BOX + i)),
                                    CallFunc::create([this, i] {
                                        UserInfo::setUnlockProp(static_cast<PROP_TYPE>(i), true);
                                        setupPropList();
                                    })));
}

void GameScene::shakePropList() {
    for (Node* icon : m_prop_icon) {
        if (icon) icon->runAction(MyAnimation::getAction(ACTION_SHAKE, 1.0f));
    }
}

// ---- touches ----

void GameScene::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    // Of the touches reported in one event only the first is followed, here and in the two
    // handlers below.
    if (!touches.empty() && touches[0]) touchBegan(touches[0]);
}

void GameScene::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
    if (!touches.empty() && touches[0]) touchMoved(touches[0]);
}

void GameScene::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
    if (!touches.empty() && touches[0]) touchEnded(touches[0]);
}

void GameScene::stopHint() {
    KernelGame* board = KernelGame::getKernelGame();
    if (!board) return;
    for (int r = 0; r < board->getRow(); ++r) {
        for (int c = 0; c < board->getCol(); ++c) {
            Box* box = KernelGame::boxAt(r, c);
            // Counting the running actions first spares the search by tag for pieces that are at
            // rest.
            if (box && box->getNumberOfRunningActions() > 0 && box->getActionByTag(tags::kHintHopAction)) {
                box->stopActionByTag(tags::kHintHopAction);
                // A hop stopped halfway leaves the piece off its cell, so it is set back on the
                // cell's point.
                box->setPosition(board->getPoint(r, c));
            }
        }
    }
}

// The booster bar's part of a touch start. True when the bar took the touch (a booster
// picked up, refused, or a tutorial step that lets only its own icon be touched).
bool GameScene::pickUpBooster(const Vec2& world, int z, bool* handled) {
    TopGame* top = TopGame::getTopGame();
    for (int s = 1; s <= 6; ++s) {
        // a closed slot does not respond
        if (!m_slot_open[s - 1] || !UserInfo::getUnlockProp(static_cast<PROP_TYPE>(s - 1))) continue;
        Node* icon = Utils::seekNodeByTag(rootNode, tags::kBoosterIconBase + s);
        if (!icon || !icon->getParent()) continue;
        Vec2 p = icon->getParent()->convertToNodeSpace(world);
        // The icon's colour doubles as a switch: one tinted anything but white does not respond.
        bool white = icon->getColor() == kWhite;
        if (white && icon->getBoundingBox().containsPoint(p)) {
            const char* prop = kPropKeys[s - 1];
            int coins = purchaseAPI::getCoinsCounts("coins");
            // prices are truncated to whole coins, as players have always paid them
            int price = static_cast<int>(purchaseAPI::getPropPrice(prop));
            int stock = purchaseAPI::getPropsNub(prop);
            m_tool_index = s;
            PROP_TYPE type = static_cast<PROP_TYPE>(s - 1);
            // Boosters up to PROP_KETTLE are refused until their help has been shown. The kettle
            // also needs a sunflower in the round and the nest an egg; without a round controller
            // both are refused.
            bool refused = (type <= PROP_KETTLE && !UserInfo::getHasShowPropHelp(type)) ||
                           (type == PROP_KETTLE && !(top && top->m_has_sunflower)) ||
                           (type == PROP_NEST && !(top && top->m_has_egg));
            if (refused) {
                m_tool_index = 0;
            } else if (stock < 1 && coins < price) {
                m_tool_index = 0;
                Director::getInstance()->pushScene(TransitionFade::create(0, BuyGoldScene::createScene()));
            }
            *handled = true;
            return true;
        }
        // Reached when the touch missed this white icon while touches are limited. It is swallowed
        // so that no piece gets selected. The loop ends here, so the step has to leave just one
        // open icon white.
        if (z != -1 && white) {
            *handled = true;
            return true;
        }
    }
    *handled = false;
    return false;
}

void GameScene::touchBegan(Touch* touch) {
    if (getChildByTag(tags::kPopup)) return;
    // Runs before the checks below, so even a touch that is then ignored ends the hint.
    stopHint();
    // whatever the last touch held is let go, also when this one is ignored
    m_select_cell.reset();
    m_swap_target.reset();
    m_tool_index = 0;
    KernelGame* board = KernelGame::getKernelGame();
    // Nothing can be picked up unless the round is being played and the board has finished its
    // moves and clearing.
    if (!board || KernelGame::status != GAME_STATUS_PLAYING || KernelGame::m_busy || KernelGame::do_clear_status != 0) {
        trace("Work.................................");
        return;
    }
    int z = board->getH1BgZorder();
    Vec2 world = touch->getLocation();
    // Kept in this layer's space, because touchMoved subtracts it from a point converted the same
    // way.
    m_touch_begin = convertToNodeSpace(world);
    bool handled = false;
    pickUpBooster(world, z, &handled);
    if (!handled) {
        Vec2 p = board->convertToNodeSpace(world);
        for (int r = 0; r < board->getRow() && !m_select_cell; ++r) {
            for (int c = 0; c < board->getCol(); ++c) {
                Box* box = KernelGame::boxAt(r, c);
                if (!box || !box->getBoxRect().containsPoint(p) || box->getBoxType() == BOX_TYPE_NULL) continue;
                // Pieces at or below the limit z cannot be selected. With z at -1 every piece of
                // order 0 or more qualifies.
                if (box->getLocalZOrder() <= z || board->isBusy()) continue;
                m_select_cell = Cell{r, c};
                break;
            }
        }
    }
    m_swap_target.reset();
}

void GameScene::touchMoved(Touch* touch) {
    if (getChildByTag(tags::kPopup)) return;
    KernelGame* board = KernelGame::getKernelGame();
    if (!board) return;
    Vec2 world = touch->getLocation();
    Node* held = m_tool_index ? Utils::seekNodeByTag(rootNode, tags::kBoosterIconBase + m_tool_index) : nullptr;
    if (held && held->getParent()) {
        // The icon's position is set half its height below the finger: for an icon 80 high, 40
        // units down.
        held->setPosition(held->getParent()->convertToNodeSpace(world) + Vec2(0, -held->getContentSize().height / 2));
    }
    if (m_select_cell) {
        Vec2 d = convertToNodeSpace(world) - m_touch_begin;
        int dx = static_cast<int>(d.x), dy = static_cast<int>(d.y);
        // any offset chooses a direction; a short one leans left or down
        if (dx != 0 || dy != 0) {
            char letter;
            // The larger offset picks the axis, and a tie goes to the vertical one. (20, 5) gives
            // 'd', (10, 5) gives 'a' because 10 is not above 14, and (5, 20) gives 'w'.
            if (std::abs(dx) > std::abs(dy)) letter = dx > 14 ? 'd' : 'a';
            else letter = dy > 15 ? 'w' : 's';
            Box* piece = KernelGame::boxAt(m_select_cell->row, m_select_cell->col);
            Box* t = piece ? board->getBox2ByDirection(piece, letter) : nullptr;
            int z = board->getH1BgZorder();
            // The cell is remembered, not the piece, so no pointer is held between touch events.
            // Each move may replace the target; where there is no neighbour the previous one
            // stays.
            if (t && (z == -1 || t->getLocalZOrder() >= z)) m_swap_target = Cell{t->getRow(), t->getCol()};
        }
    }
    if (m_tool_index) {
        Vec2 p = board->convertToNodeSpace(world);
        int z = board->getH1BgZorder();
        for (int r = 0; r < board->getRow(); ++r) {
            for (int c = 0; c < board->getCol(); ++c) {
                Box* box = KernelGame::boxAt(r, c);
                if (box && box->getBoxRect().containsPoint(p) && box->getLocalZOrder() > z) {
                    // The selection follows the finger from the first matching cell, and the
                    // return keeps it to one cell. dropBooster clears it at the end.
                    board->selectToolBox(r, c, m_tool_index - 1);
                    return;
                }
            }
        }
    }
}

void GameScene::touchEnded(Touch* touch) {
    if (getChildByTag(tags::kPopup)) return;
    KernelGame* board = KernelGame::getKernelGame();
    if (!board) return;
    if (m_swap_target && m_select_cell) {
        Box* a = KernelGame::boxAt(m_select_cell->row, m_select_cell->col);
        Box* b = KernelGame::boxAt(m_swap_target->row, m_swap_target->col);
        // The pieces are fetched anew from their cells, since either may have gone since the
        // finger came down.
        if (a && b) {
            bool ok = board->swapBoxPos(a, b);
            // a refused swap plays both sounds, as players have always heard it
            DialogKit::playEffect("swap_ok.mp3");
            if (ok) {
                if (TopGame* top = TopGame::getTopGame()) top->updateWhere();
            } else {
                DialogKit::playEffect("swap_no.mp3");
            }
        }
        m_select_cell.reset();
        m_swap_target.reset();
    }
    if (!m_tool_index) return;
    dropBooster(touch->getLocation());
}

// Needs a board and a held booster, both of which touchEnded checks; with m_tool_index at 0 the
// index below would be -1. Finds the cell, takes payment, uses the booster, then lets go of it
// whatever the outcome.
void GameScene::dropBooster(const Vec2& world) {
    KernelGame* board = KernelGame::getKernelGame();
    int tool = m_tool_index - 1;
    const char* prop = kPropKeys[tool];
    int z = board->getH1BgZorder();
    Vec2 p = board->convertToNodeSpace(world);
    // the first cell under the finger takes the booster, however many the icon touches
    std::optional<Cell> hit;
    for (int r = 0; r < board->getRow() && !hit; ++r) {
        for (int c = 0; c < board->getCol(); ++c) {
            Box* box = KernelGame::boxAt(r, c);
            bool onPiece = box && box->getBoxRect().containsPoint(p) && box->getBoxType() != BOX_TYPE_NULL &&
                           box->getBoxType() != BOX_TYPE_DRAGON_FRUIT && box->getLocalZOrder() > z;
            if (!onPiece) {
                BoxContainer* cell = KernelGame::cellAt(r, c);
                // A cell whose piece cannot take the booster may still be hit through its
                // sunflower. The sprite's position is taken as its centre, so half its size is
                // subtracted to get the corner of the rectangle.
                Sprite* flower = cell ? cell->getSunFlower() : nullptr;
                if (flower) {
                    Size fs = flower->getContentSize();
                    Vec2 at = flower->getPosition();
                    onPiece = Rect(at.x - fs.width / 2, at.y - fs.height / 2, fs.width, fs.height).containsPoint(p);
                }
            }
            if (onPiece) {
                hit = Cell{r, c};
                break;
            }
        }
    }
    // A booster released away from every valid cell costs nothing; its icon just returns to the
    // bar.
    if (hit) {
        int stock = purchaseAPI::getPropsNub(prop);
        // prices are truncated to whole coins, as players have always paid them
        int price = static_cast<int>(purchaseAPI::getPropPrice(prop));
        bool paid = false;
        // Stock is used up before coins are spent. The host is told a price of 0 for a booster
        // from stock and the whole-coin price for one bought on the spot, and it is told only
        // after the payment succeeded.
        if (stock > 0) {
            paid = purchaseAPI::useProps(prop);
            if (paid) MyJniHelper::gamePropUse(prop, 1, 0);
        } else {
            paid = purchaseAPI::usePropsWithPurchase(prop);
            if (paid) MyJniHelper::gamePropUse(prop, 1, price);
        }
        // The booster acts only once it is paid for, so a failed payment leaves the board
        // untouched.
        if (paid) {
            board->doTool(tool, hit->row, hit->col);
        } else {
            log("GameScene: booster %s could not be paid; the coin shop opens", prop);
            Director::getInstance()->pushScene(TransitionFade::create(0, BuyGoldScene::createScene()));
        }
    }
    // Runs after a hit, a miss and a failed payment alike; otherwise the icon would stay where the
    // finger left it.
    if (Node* icon = m_prop_icon[tool]) icon->setPosition(m_prop_icon_home[tool]);
    m_tool_index = 0;
    board->clearSelectedBox();
}

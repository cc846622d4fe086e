/*
 * Shows the level map as a tilted carousel of islands with twenty level buttons each, and starts
 * the level the player taps. Island 0 leads: whatever moves the carousel sets its height,
 * adjustIslandPosition derives the other islands, clouds and sky from it, and updateScale then
 * sizes and fades the islands. A swipe stores a distance in m_pending_move, update works it off
 * frame by frame, and enlargeCurrentIsland makes the arriving island the current one. Once
 * m_leaving is set, further taps, starts and keys are ignored, so the scene is replaced once.
 */
#include "LevelsScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "DialogKit.h"
#include "KernelGame.h"
#include "Level.h"
#include "MainScene.h"
#include "MyAnimation.h"
#include "MyJniHelper.h"
#include "RoundState.h"
#include "StageFileUtils.h"
#include "TipScene.h"
#include "TopGame.h"
#include "UserInfo.h"
#include "VisibleRect.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Touch.h"
#include "engine/Transition.h"
#include "purchase/purchaseAPI.h"

using namespace engine;

// Where the latest single-finger touch began; the drag and swipe distances are measured from it.
Vec2 begin_pos;

namespace {

// The odd name is kept: players' stored progress is under it.
const char* const kCurrentLevelKey = "SD_CURR_LEVEL_1.0";

// The map's stars are drawn at 0.2 of a 120-unit star; the shared star frame is
// smaller, so its scales are taken relative to that size.
float starScale(float s) {
    // With a frame 60 units wide, 0.2 becomes 0.4, so the star is still drawn 24 units wide. If
    // the frame is missing, the scale is returned unchanged.
    SpriteFrame* star = SpriteFrameCache::getInstance()->getSpriteFrameByName("level_star.png");
    float width = star ? star->getOriginalSize().width : 0;
    return width > 0 ? s * 120.0f / width : s;
}

// Positions are in the island's own coordinates. While an island approaches, only x is blended
// between joined and parted, so both need the same y or the cloud would jump on reaching the
// front.
struct CloudPlace {
    Vec2 anchor, joined, parted;
};
// Each island's seven clouds: where they stand joined (island high up) and parted (in front).
const CloudPlace kCloudPlaces[LevelsScene::kCloudsPerIsland] = {
    {{1, 0.5f}, {1000, 700}, {50, 700}},  {{0, 0.5f}, {280, 680}, {1230, 680}}, {{1, 0.5f}, {940, 400}, {50, 400}},
    {{0, 0.5f}, {340, 400}, {1230, 400}}, {{1, 0.5f}, {800, 200}, {800, 200}},  {{0, 0.5f}, {0, 0}, {0, 0}},
    {{1, 0.5f}, {0, 0}, {0, 0}},
};

int storedStars(int level) {
    char key[40];
    std::snprintf(key, sizeof key, "SD_LEVEL_SCORE_1_%d", level);
    return StageFileUtils::getIntegerDataFromSD(key, 0);
}

const char* const kSkies[] = {"map_bg1.png", "map_bg2.png", "map_bg3.png"};

// Indexes count from 0, picture names from 1.
std::string islandPicture(int i) { return "island_" + std::to_string(i + 1) + ".png"; }
std::string cloudPicture(int k) { return "map_cloud_" + std::to_string(k + 1) + ".png"; }

// A picture sprite, or an empty one (logged) so the map still stands without it.
Sprite* pictureSprite(const char* file) {
    if (Sprite* s = Sprite::create(file)) return s;
    log("LevelsScene: no picture '%s'", file);
    return Sprite::create();
}

Sprite* frameSprite(const char* frame) {
    if (Sprite* s = Sprite::createWithSpriteFrameName(frame)) return s;
    log("LevelsScene: no sprite frame '%s'", frame);
    return Sprite::create();
}

// Leaves the node as it is if it is not a sprite or the frame is unknown.
void showFrame(Node* node, const char* frame) {
    auto* sprite = dynamic_cast<Sprite*>(node);
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    if (sprite && f) sprite->setSpriteFrame(f);
}

// Takes level numbers from 1. Null covers numbers out of range, such as the level before level 1,
// as well as rows the table did not fill.
Level* levelRow(int level) {
    Level** levels = Level::getLevels();
    if (!levels || level < 1 || level > Level::kLevels) return nullptr;
    return levels[level - 1];
}

// Height of a point `d` above `y0` (the first island) on the tilted carousel: below the
// front row it rises straight, beyond it foreshortened by the tilt's cosine `c`.
float carouselY(float y0, float d, float front, float c) {
    // With front 1100 and c 0.02: from y0 = 1100, d = 1000 gives 1120; from y0 = -900, d = 1000
    // stays below the front and gives 100; from y0 = 100, d = 2000 rises straight to 1100 and the
    // last 1000 shrink to 20, giving 1120.
    if (y0 >= front) return y0 + c * d;
    if (y0 + d <= front) return y0 + d;
    return front + c * (y0 + d - front);
}

}  // namespace

Scene* LevelsScene::createScene() {
    Scene* scene = Scene::create();
    if (LevelsScene* layer = LevelsScene::create()) scene->addChild(layer);
    return scene;
}

// Joins the pictures named by two scene files with those this code loads by name. A picture newly
// used in code has to be added here too, as the scene files do not list it.
SceneFile::Pictures LevelsScene::pictures() {
    SceneFile::Pictures pictures;
    for (const char* scene : {"LevelScene.csb", "daily_rewards.csb"}) {
        SceneFile::Pictures more = SceneFile::pictures(scene);
        pictures.files.insert(pictures.files.end(), more.files.begin(), more.files.end());
        pictures.frames.insert(pictures.frames.end(), more.frames.begin(), more.frames.end());
    }
    pictures.files.insert(pictures.files.end(), std::begin(kSkies), std::end(kSkies));
    for (int i = 0; i < kIslands; ++i) pictures.files.push_back(islandPicture(i));
    for (int k = 0; k < kCloudsPerIsland; ++k) pictures.files.push_back(cloudPicture(k));
    for (const char* frame : {"level_map_btn1.png", "level_map_btn2.png", "level_map_5btn1.png", "level_map_5btn2.png",
                              "level_star.png", "level_tip.png", "level_tip_light.png"})
        pictures.frames.push_back(frame);
    for (ANIM_TYPE played : {ANIM_LEVEL_TIP, ANIM_GK, ANIM_BIRD_RED, ANIM_BIRD_BLUE, ANIM_DAILY_BONUS_EF}) {
        std::vector<std::string> frames = MyAnimation::frameNames(played);
        pictures.frames.insert(pictures.frames.end(), frames.begin(), frames.end());
    }
    return pictures;
}

LevelsScene::LevelsScene() { m_step_sound = 0; }

LevelsScene::~LevelsScene() {
    stopWalkSound();
    // a map left while the wheel turned or its prize showed still pays that prize
    settleWheelPrize();
}

// Clamps to 1..100, so a stored 0 shows level 1.
int LevelsScene::shownCurrentLevel() {
    // a finished game has 101 stored (kept: players' files hold it); the map shows level 100
    return std::min(Level::kLevels, std::max(1, StageFileUtils::getIntegerDataFromSD(kCurrentLevelKey, 1)));
}

int LevelsScene::shownClickLevel() { return std::min(Level::kLevels, std::max(1, UserInfo::getClickLevel())); }

// The order matters: the islands need the carousel's measures, setupLevelButtons needs the
// islands, setupMarker needs the m_cur, m_click and m_marker_button it sets, and locateAtLevel may
// use m_click.
bool LevelsScene::init() {
    if (!Layer::init()) return false;
    setName("LevelsScene");
    // No island is current yet, so the first layout centres and scales all of them alike.
    m_cur_island = -1;
    MyJniHelper::hideAd();
    if (KernelGame::music_on) Audio::getInstance()->playBackgroundMusic("bg.mp3", true);
    m_visible_size = Director::getInstance()->getVisibleSize();
    m_visible_origin = Director::getInstance()->getVisibleOrigin();

    // The sky: three pictures stacked from the bottom, opaque, so held at 16 bits a pixel.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB565);
    m_map_bg = Sprite::create();
    // Three skies of 1280 make 3840; updateMapBgPos scrolls through the 2560 above the first one.
    m_map_bg->setContentSize(Size(800, 3840));
    m_map_bg->setAnchorPoint(Vec2::ZERO);
    m_map_bg->setPosition(Vec2::ZERO);
    addChild(m_map_bg, 0);
    for (int k = 0; k < 3; ++k) {
        Sprite* sky = pictureSprite(kSkies[k]);
        sky->setAnchorPoint(Vec2::ZERO);
        sky->setPosition(Vec2(0, k * sky->getContentSize().height));
        m_map_bg->addChild(sky);
    }
    // The default applies to textures created from here on, and RGB565 has no alpha, so islands
    // and clouds loaded without this reset would lose their transparency.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::AUTO);

    m_map_node = Sprite::create();
    m_map_node->setContentSize(Size(m_visible_size.width, 5000));
    m_map_node->setAnchorPoint(Vec2::ZERO);
    m_map_node->setPosition(Vec2::ZERO);

    setupBgRunningCloud();

    m_pending_move = Vec2::ZERO;
    m_island_space = 1000;
    m_max_scale = m_visible_size.width / 1100;
    m_front_y = 1100;
    // The cosine is 100 / 5000 = 0.02, so behind the front row islands 1000 apart appear only 20
    // apart.
    m_tilt = std::acos(100.0f / (5 * m_island_space));

    for (int i = 0; i < kIslands; ++i) {
        Sprite* island = pictureSprite(islandPicture(i).c_str());
        island->setAnchorPoint(Vec2(0.5f, 1));
        island->setPosition(Vec2(m_visible_size.width / 2, m_front_y + i * m_island_space * std::cos(m_tilt)));
        island->setCascadeOpacityEnabled(true);
        // Nearer islands get the higher order and cover those behind them.
        addChild(island, 10 - i);
        m_islands[i] = island;
        for (int k = 0; k < kCloudsPerIsland; ++k) {
            Sprite* cloud = pictureSprite(cloudPicture(k).c_str());
            cloud->setAnchorPoint(kCloudPlaces[k].anchor);
            island->addChild(cloud, 1000);
            m_clouds[i][k] = cloud;
        }
    }
    adjustIslandPosition();
    updateScale();
    addChild(m_map_node, 0);

    setupLevelButtons();
    setupCSBwin();
    setupMarker();
    locateAtLevel(TopGame::m_last_play_level != 0 ? TopGame::m_last_play_level : m_click);

    if (!purchaseAPI::hasAlreadyGetDailyRewords())
        runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([this] { showDailyReword(); }), nullptr));

    auto touches = EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
    touches->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
    touches->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
    // One key route only: a second would deliver every back key twice.
    auto keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event* e) { onKeyReleased(code, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    scheduleUpdate();
    schedule([this](float dt) { updateFly(dt); }, 5.0f, "updateFly");
    return true;
}

// Puts a button on its island for each level in the table. The buttons are also stored in the
// shared Level records as plain pointers, which are valid only while this map's nodes live; the
// next map overwrites them.
void LevelsScene::setupLevelButtons() {
    m_cur = shownCurrentLevel();
    m_click = shownClickLevel();
    int z = 1;
    for (int i = 0; i < Level::kLevels; ++i) {
        Level* row = levelRow(i + 1);
        if (!row) {
            log("LevelsScene: the level table has no level %d", i + 1);
            continue;
        }
        int stars = storedStars(i + 1);
        // Levels up to m_click get the open picture, later ones the closed one; level 5 (i == 4)
        // has its own pair.
        const char* frame = i < m_click ? (i == 4 ? "level_map_5btn2.png" : "level_map_btn2.png")
                                        : (i == 4 ? "level_map_5btn1.png" : "level_map_btn1.png");
        Sprite* button = frameSprite(frame);
        // The table measures y downwards from 1280, so a y of 200 lands at 1080.
        button->setPosition(Vec2(row->pos.x, 1280 - row->pos.y));
        button->setCascadeOpacityEnabled(true);
        // Levels 1 to 20 go to island 0, 21 to 40 to island 1, and so on.
        m_islands[i / 20]->addChild(button, z++);
        row->button = button;

        // When m_click lags behind m_cur, a win has yet to be shown and its stars are held back
        // for the marker's walk. With m_cur 8 and m_click 7, levels 1 to 6 get their stars here
        // and setupMarker adds those of level 7.
        if (m_click == m_cur || i < m_click - 1) {
            for (int k = 1; k <= 3; ++k) {
                if (stars >= k) {
                    addStar(button, k, z + 40);
                    ++z;
                }
            }
        }
        if (i < m_cur) {
            char text[8];
            std::snprintf(text, sizeof text, "%d", i + 1);
            Label* number = Label::createWithBMFont("num2.fnt", text, TextHAlignment::LEFT);
            if (number) {
                Size bs = button->getContentSize();
                number->setPosition(Vec2(bs.width / 2, bs.height / 2 + 20));
                number->setScale(0.8f);
                button->addChild(number, z + 80);
                ++z;
            }
        }
        button->setScale(0.1f);
        button->runAction(ScaleTo::create(0.5f, 1.3f));
        // The last assignment wins, leaving the highest reached level that has a row.
        if (i < m_cur) m_marker_button = button;
    }
}

// k must be 1, 2 or 3, as it indexes both tables. The star is returned so that the walk can
// animate it.
Sprite* LevelsScene::addStar(Node* button, int k, int z) {
    static const Vec2 offsets[3] = {{-25, -8}, {0, -20}, {25, -8}};
    static const float turns[3] = {30, 0, -30};
    Sprite* star = frameSprite("level_star.png");
    Size bs = button->getContentSize();
    star->setScale(starScale(0.2f));
    star->setRotation(turns[k - 1]);
    star->setPosition(Vec2(bs.width / 2, bs.height / 2) + offsets[k - 1]);
    button->addChild(star, z);
    return star;
}

void LevelsScene::makeGlow(Node* island, const Vec2& at) {
    Sprite* glow = Sprite::create();
    glow->setPosition(at);
    // Order 0 keeps the glow beneath the buttons, which start at 1.
    island->addChild(glow, 0);
    glow->runAction(MyAnimation::getAnim(ANIM_LEVEL_TIP));
}

// Places the marker above the current level's button, either at once or by walking it there from
// the previous level. Without any reached button there is no marker.
void LevelsScene::setupMarker() {
    if (!m_marker_button) return;
    int mi = (m_cur - 1) / 20;
    Node* island = m_islands[mi];
    Node* button = m_marker_button;
    Sprite* marker = frameSprite("level_tip.png");
    marker->setName("level_marker");
    Size ms = marker->getContentSize();
    // Both helpers capture by value because the walk runs them after this function has returned.
    auto addLight = [marker, ms] {
        Sprite* light = frameSprite("level_tip_light.png");
        light->setPosition(Vec2(ms.width / 2, ms.height / 2 + 5));
        marker->addChild(light, -1);
        light->runAction(RepeatForever::create(RotateBy::create(1.0f, 90)));
    };
    auto bounce = [marker] { marker->runAction(RepeatForever::create(JumpBy::create(0.5f, Vec2::ZERO, 10, 1))); };
    Vec2 target = button->getPosition() + Vec2(0, 100);

    // Levels 1, 21, 41 and so on open an island. The button before them stands on another island,
    // whose coordinates do not fit this one, so there is no walk.
    bool caseA = TopGame::m_level == 0 || m_cur % 20 == 1;
    Level* before = levelRow(m_cur - 1);
    if (caseA || m_click == m_cur || !before || !before->button) {
        marker->setPosition(target);
        addLight();
        bounce();
        island->addChild(marker, 100);
        makeGlow(island, button->getPosition());
        // If m_click lags, setupLevelButtons drew this button closed, and without a walk nothing
        // else would open it.
        if (caseA) showFrame(button, m_cur == 5 ? "level_map_5btn2.png" : "level_map_btn2.png");
        return;
    }

    // A level was won since the marker last moved: it walks there from the level before.
    Node* from = before->button;
    marker->setPosition(from->getPosition() + Vec2(0, 100));
    island->addChild(marker, 100);
    int won = m_cur - 1;
    int cur = m_cur;
    // The stars start after 0.5, 0.7 and 0.9 seconds and take 0.2 each, so the third ends at 1.1,
    // exactly the delay before the walk starts.
    auto showStars = CallFunc::create([this, from, won] {
        int stars = storedStars(won);
        static const char* const sounds[3] = {"WinStar1.mp3", "WinStar2.mp3", "WinStar3.mp3"};
        for (int k = 1; k <= 3 && k <= stars; ++k) {
            Sprite* star = addStar(from, k, 101 + k);
            // Starts almost invisible, pops to double size and settles at the usual one.
            star->setScale(starScale(0.01f));
            const char* sound = sounds[k - 1];
            star->runAction(Sequence::create(DelayTime::create(0.3f + 0.2f * k), CallFunc::create([this, sound] {
                                                 if (KernelGame::sound_on)
                                                     m_step_sound = Audio::getInstance()->playEffect(sound);
                                             }),
                                             ScaleTo::create(0.1f, starScale(0.4f)),
                                             ScaleTo::create(0.1f, starScale(0.2f)), nullptr));
        }
    });
    auto startSteps = CallFunc::create([this] {
        if (!KernelGame::sound_on) return;
        m_step_sound = Audio::getInstance()->playEffect("level_step.mp3", true);
        // The step sound loops, so its handle is kept apart from other effects for stopWalkSound.
        m_walk_sound = m_step_sound;
    });
    auto arrive = CallFunc::create([this, button, island, cur, addLight, bounce] {
        stopWalkSound();
        bounce();
        addLight();
        // Stored only on arrival, so leaving the map during the walk does not record the new level
        // as shown.
        UserInfo::setClickLevel(cur);
        // Shows the closed picture for a second, then the open one.
        auto opening = Animation::create();
        opening->addSpriteFrameWithName(cur == 5 ? "level_map_5btn1.png" : "level_map_btn1.png");
        opening->addSpriteFrameWithName(cur == 5 ? "level_map_5btn2.png" : "level_map_btn2.png");
        opening->setDelayPerUnit(1.0f);
        button->runAction(Animate::create(opening));
        Sprite* flash = Sprite::create();
        flash->setPosition(button->getPosition() + Vec2(-3, 48));
        island->addChild(flash, 101);
        Vec2 at = button->getPosition();
        flash->runAction(Sequence::create(MyAnimation::getAnim(ANIM_GK),
                                          CallFunc::create([this, island, at] { makeGlow(island, at); }), nullptr));
        DialogKit::playEffect("level_light.mp3");
    });
    marker->runAction(Sequence::create(showStars, DelayTime::create(1.1f), startSteps, MoveTo::create(0.9f, target),
                                       arrive, nullptr));
}

void LevelsScene::stopWalkSound() {
    // Stopped whatever the sound switch says now: it may have been turned off during the walk.
    if (m_walk_sound) {
        Audio::getInstance()->stopEffect(m_walk_sound);
        // Zeroed so that a second call, from the destructor after onExit, does nothing.
        m_walk_sound = 0;
    }
}

void LevelsScene::onExit() {
    stopWalkSound();
    Layer::onExit();
}

void LevelsScene::setupBgRunningCloud() {
    struct Drift {
        const char* picture;
        Vec2 start;
        float speed, scale;
    };
    static const Drift drifts[] = {
        {"map_cloud_1.png", {200, 1100}, 30, 0.5f}, {"map_cloud_5.png", {-100, 1050}, 30, 0.6f},
        {"map_cloud_5.png", {400, 1050}, 30, 0.5f}, {"map_cloud_6.png", {700, 1050}, 30, 0.6f},
        {"map_cloud_2.png", {600, 1000}, 40, 0.6f}, {"map_cloud_3.png", {100, 900}, 50, 0.7f},
        {"map_cloud_4.png", {500, 800}, 60, 0.8f},
    };
    // Each cloud drifts right to x 1100, jumps to -300 and drifts on to its start, so the loop
    // closes without a visible break. Times follow from distance and speed: from x 200 at speed 30
    // it takes 30 seconds, then about 16.7.
    for (const Drift& d : drifts) {
        Sprite* cloud = pictureSprite(d.picture);
        cloud->setScale(d.scale);
        cloud->setPosition(d.start);
        addChild(cloud, 1);
        Vec2 p = d.start;
        cloud->runAction(
            RepeatForever::create(Sequence::create(MoveTo::create((1100 - p.x) / d.speed, Vec2(1100, p.y)),
                                                   CallFunc::create([cloud] { cloud->setPositionX(-300); }),
                                                   MoveTo::create((p.x + 300) / d.speed, p), nullptr)));
    }
}

// Sends one bird from beyond the right edge, at a random height and size, 900 units to the left.
// The flapping repeats forever beside the flight and ends when the bird removes itself.
void LevelsScene::updateFly(float) {
    float r1 = random01();
    float r2 = random01();
    float r3 = random01();
    Sprite* bird = Sprite::create();
    bird->setPosition(Vec2(m_visible_size.width + r1 * 200, 800 + r2 * 500));
    bird->setScale(r3 * 0.4f + 0.3f);
    addChild(bird, 10);
    Animate* flap = MyAnimation::getAnim((lrand48() & 1) ? ANIM_BIRD_RED : ANIM_BIRD_BLUE);
    bird->runAction(RepeatForever::create(flap));
    bird->runAction(Sequence::create(MoveBy::create(5.5f, Vec2(-900, 0)), RemoveSelf::create(), nullptr));
}

// Works off the pending distance at 3000 units a second; a frame of 1/60 second takes 50 of it.
void LevelsScene::update(float dt) {
    refreshHud();
    if (m_pending_move.y != 0) {
        float step = m_pending_move.y > 0 ? 3000 * dt : -3000 * dt;
        bool ends = m_pending_move.y > 0 ? m_pending_move.y - step < 0 : m_pending_move.y - step > 0;
        if (ends) {
            // Cleared before the call below, which may set a further move that clearing afterwards
            // would wipe out.
            m_pending_move = Vec2::ZERO;
            enlargeCurrentIsland();
        } else {
            m_pending_move.y -= step;
        }
        moveIsland(step);
        // The other islands follow from island 0's new height, and the scales from everyone's, so
        // this order must stay.
        adjustIslandPosition();
        updateScale();
    }
    // Runs on every frame because dragging moves the current island without checking limits.
    restrictMapPosition();
}

void LevelsScene::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    trace("#########touch count:%d", static_cast<int>(touches.size()));
    if (touches.size() == 1) begin_pos = touches[0]->getLocation();
}

void LevelsScene::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
    if (touches.size() != 1 || m_cur_island < 0) return;
    Touch* t = touches[0];
    // Beyond 300 units of vertical travel from the start the island stops following the finger.
    if (std::fabs(t->getLocation().y - begin_pos.y) > 300) return;
    Node* island = m_islands[m_cur_island];
    island->setPosition(island->getPosition() + t->getDelta());
}

// Decides by vertical travel alone: up to 2 units is a tap, more than 120 turns the carousel by
// one island, and anything between slides the island back to the front height.
void LevelsScene::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
    if (m_unlock_win || touches.empty()) return;
    Touch* t = touches[0];
    Vec2 at = t->getLocation();
    if (std::fabs(at.y - t->getStartLocation().y) <= 2) {
        tapLevel(at);
        return;
    }
    if (m_cur_island < 0) return;
    Node* island = m_islands[m_cur_island];
    float dy = at.y - begin_pos.y;
    if (dy > 120 || dy < -120) {
        // Dragging up leads to the previous island: a dy of 150 on island 2 brings island 1
        // forward.
        int step = dy > 0 ? -1 : 1;
        island->runAction(
            Sequence::create(ScaleTo::create(0.1f, 1.0f), CallFunc::create([this, island, step] {
                                 moveToFront(m_cur_island + step);
                                 // Past either end nothing travels: the dragged island
                                 // would stay where the finger left it.
                                 if (m_pending_move.y == 0)
                                     island->runAction(MoveTo::create(
                                         0.2f, Vec2(island->getPositionX(), static_cast<float>(m_front_y))));
                             }),
                             nullptr));
    } else {
        island->runAction(MoveTo::create(0.2f, Vec2(island->getPositionX(), static_cast<float>(m_front_y))));
    }
}

// Searches only the current island's twenty buttons; on island 1 these are indexes 20 to 39,
// levels 21 to 40.
void LevelsScene::tapLevel(const Vec2& location) {
    if (m_cur_island < 0 || m_cur_island > 4 || m_leaving) return;
    for (int i = 20 * m_cur_island; i < 20 * m_cur_island + 20; ++i) {
        Level* row = levelRow(i + 1);
        if (!row || !row->button) continue;
        // Buttons are placed in island coordinates, so converting the touch also accounts for the
        // island's position and scale.
        Vec2 p = m_islands[i / 20]->convertToNodeSpace(location);
        Rect box = row->button->getBoundingBox();
        // Widens the target by 20 units on every side, since the buttons are small under a finger.
        box.origin = box.origin - Vec2(20, 20);
        box.size = Size(box.size.width + 40, box.size.height + 40);
        if (!box.containsPoint(p)) continue;
        // The round is filled only for a reached level. A locked button still ends the search, but
        // nothing starts.
        if (i < shownCurrentLevel() && fillRoundState(i + 1)) {
            m_leaving = true;
            Director::getInstance()->replaceScene(TipScene::createScene());
            StageFileUtils::saveIntegerDataToSD("MAP_Y", static_cast<int>(m_map_node->getPositionY()));
            DialogKit::playEffect("btn_click.mp3");
        }
        return;
    }
}

// Starts a level given by number, if it has been reached. The last played level is read before
// fillRoundState and written back after it, so this start leaves it as it was.
void LevelsScene::startLevel(int level) {
    if (m_leaving || level - 1 >= shownCurrentLevel()) return;
    int lastPlayed = TopGame::m_last_play_level;
    if (!fillRoundState(level)) return;
    TopGame::m_battle = false;
    TopGame::m_last_play_level = lastPlayed;
    m_leaving = true;
    Director::getInstance()->replaceScene(TipScene::createScene());
    StageFileUtils::saveIntegerDataToSD("MAP_Y", static_cast<int>(m_map_node->getPositionY()));
}

void LevelsScene::onKeyReleased(EventKeyboard::KeyCode code, Event*) {
    int key = static_cast<int>(code);
    trace("############################################:%d", key);
    if ((key == 6 || key == 7) && !m_leaving) {
        // Set first so that a second key or a tap cannot replace the scene again; do_exit is
        // likewise set before MainScene is created.
        m_leaving = true;
        MainScene::do_exit = true;
        Director::getInstance()->replaceScene(TransitionFade::create(0.5f, MainScene::createScene()));
    }
}

// ---- the carousel ----

void LevelsScene::adjustIslandPosition() {
    // Derives the height of each further island from island 0, spaced by m_island_space along the
    // carousel's curve.
    float y0 = m_islands[0]->getPositionY();
    float c = std::cos(m_tilt);
    float front = static_cast<float>(m_front_y);
    for (int i = 1; i < kIslands; ++i) {
        float y = carouselY(y0, static_cast<float>(i * m_island_space), front, c);
        // The current island may have been dragged sideways and keeps its x; the others are
        // centred.
        float x = m_cur_island == i ? m_islands[i]->getPositionX() : m_visible_size.width / 2;
        m_islands[i]->setPosition(Vec2(x, y));
        for (int k = 0; k < kCloudsPerIsland; ++k) {
            const CloudPlace& place = kCloudPlaces[k];
            if (y <= front) {
                m_clouds[i][k]->setPosition(place.parted);
            } else {
                // t runs from 0 at the front to 1 at 100 units above it, and the cube makes the
                // clouds part mostly at the end. At y 1120, t is 0.2 and open 0.512, which puts
                // the first cloud at x 513.6 between 1000 and 50.
                float t = (y - front) / (5 * m_island_space * c);
                float open = (1 - t) * (1 - t) * (1 - t);
                m_clouds[i][k]->setPosition(
                    Vec2(place.joined.x + (place.parted.x - place.joined.x) * open, place.joined.y));
            }
        }
    }
    updateMapBgPos();
}

// Ties the sky to island 0: at the front height it shows the bottom picture, four spaces lower the
// top one. With island 2 in front, t is 0.5 and the sky sits at -1280.
void LevelsScene::updateMapBgPos() {
    float low = static_cast<float>(m_front_y - 4 * m_island_space);
    float t = (m_islands[0]->getPositionY() - low) / (4 * m_island_space);
    m_map_bg->setPosition(Vec2(0, -2560 * (1 - t)));
}

// Fades out islands more than 300 below the front and shrinks those behind it. One step back, at y
// 1120, u is 0.82 and the scale about 0.67 of the maximum.
void LevelsScene::updateScale() {
    float c = std::cos(m_tilt);
    for (int i = 0; i < kIslands; ++i) {
        Node* island = m_islands[i];
        float y = island->getPositionY();
        if (y < m_front_y - 300) {
            island->runAction(FadeOut::create(0.2f));
            continue;
        }
        island->runAction(FadeIn::create(0.2f));
        float u = static_cast<float>(1 - 0.9 * (y - m_front_y) / (5.0 * m_island_space * c));
        // A negative u would grow again when squared, so very distant islands are held at a tiny
        // scale.
        if (u <= 0) u = 0.0001f;
        float s = m_max_scale * u * u;
        // The current island is left to the scale actions of enlargeIsland and locateAtLevel;
        // islands just below the front would exceed the maximum without the cap.
        if (i != m_cur_island) island->setScale(std::min(s, m_max_scale));
    }
}

// Moves island 0 along the same curve as the rest, so beyond the front height it too slows to the
// foreshortened rate.
void LevelsScene::moveIsland(float distance) {
    float y0 = m_islands[0]->getPositionY();
    float c = std::cos(m_tilt);
    float front = static_cast<float>(m_front_y);
    m_islands[0]->setPositionY(carouselY(y0, distance, front, c));
}

// Only stores the distance; update does the travelling. Island 3 comes to the front when island 0
// stands at 1100 - 3000 = -1900. Past either end the index is clamped, so the distance is 0 if the
// carousel already rests there, which onTouchesEnded relies on.
void LevelsScene::moveToFront(int island) {
    island = std::min(4, std::max(0, island));
    m_pending_move = Vec2(0, (m_front_y - island * m_island_space) - m_islands[0]->getPositionY());
}

// Takes the first island that has not sunk more than 300 below the front. If it still stands over
// 2 units too high, another move is set to bring it down; otherwise it becomes current.
void LevelsScene::enlargeCurrentIsland() {
    for (int i = 0; i < 5; ++i) {
        float y = m_islands[i]->getPositionY();
        if (y >= m_front_y - 300) {
            if (y > m_front_y + 2) moveToFront(i);
            else enlargeIsland(i);
            return;
        }
    }
}

void LevelsScene::enlargeIsland(int island) {
    // Set before the action starts, so that updateScale no longer overrides this island's scale.
    m_cur_island = island;
    float s = VisibleRect::getScale();
    m_islands[island]->runAction(Sequence::create(ScaleTo::create(0.2f, s * 1.1f), ScaleTo::create(0.1f, s), nullptr));
}

void LevelsScene::restrictMapPosition() {
    if (m_cur_island >= 0 && m_cur_island < kIslands) {
        Node* island = m_islands[m_cur_island];
        // The 100 taken off lets each side edge come 50 units into view. With a scaled width of
        // 1380 and a screen of 720, w is 1280 and x is kept between 80 and 640.
        float w = island->getScaleX() * island->getContentSize().width - 100;
        float x = island->getPositionX();
        if (x - w / 2 > 0) island->setPositionX(w / 2);
        else if (x < m_visible_size.width - w / 2) island->setPositionX(m_visible_size.width - w / 2);
    }
    // Island 0 may stand between -2900, with the fifth island in front, and 1100, with itself in
    // front. After a correction the others must be placed anew.
    float y0 = m_islands[0]->getPositionY();
    float low = static_cast<float>(m_front_y - 4 * m_island_space);
    if (y0 < low) {
        m_islands[0]->setPositionY(low);
        adjustIslandPosition();
    } else if (y0 > m_front_y) {
        m_islands[0]->setPositionY(static_cast<float>(m_front_y));
        adjustIslandPosition();
    }
}

// Jumps straight to a level's island without travelling. Level 45 lies on island 2, which puts
// island 0 at -900.
void LevelsScene::locateAtLevel(int level) {
    level = std::min(Level::kLevels, std::max(1, level));
    int k = (level - 1) / 20;
    m_islands[0]->setPosition(Vec2(m_visible_size.width / 2, static_cast<float>(m_front_y - k * m_island_space)));
    adjustIslandPosition();
    updateScale();
    float s = VisibleRect::getScale();
    m_islands[k]->setScale(s);
    // Shifts the island so that the level's button comes towards the middle: an x of 640 leaves it
    // centred, 800 moves it 160 to the left.
    if (Level* row = levelRow(level)) m_islands[k]->setPositionX(m_islands[k]->getPositionX() - (row->pos.x - 640));
    restrictMapPosition();
    m_cur_island = k;
    m_islands[k]->runAction(Sequence::create(ScaleTo::create(0.2f, s * 1.1f), ScaleTo::create(0.1f, s), nullptr));
}

// Stops the islands' fades and scaling too, not just their movement; a distance in m_pending_move
// is not touched.
void LevelsScene::stopIslandMoving() {
    for (Node* island : m_islands) island->stopAllActions();
}

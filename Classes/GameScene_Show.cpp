// The play screen's round presentation: the target overview and its fly-in, progress
// badges and stars, the panel wobble, the tutorial's grey tint, the mascot, the battle
// pet and the clouds; and the booster pop-up and online-time bubbles.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Box.h"
#include "DialogKit.h"
#include "GameScene.h"
#include "KernelGame.h"
#include "MyAnimation.h"
#include "MyJniHelper.h"
#include "NodeTags.h"
#include "StageFileUtils.h"
#include "TopGame.h"
#include "Utils.h"
#include "VisibleRect.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneFile.h"
#include "engine/ui/TextBMFont.h"
#include "purchase/purchaseAPI.h"

using namespace engine;

namespace {

// A null node is ignored, so callers can pass the result of a name lookup directly, whether or not
// the scene file has that node.
void setShown(Node* node, bool shown) {
    if (node) node->setVisible(shown);
}

}  // namespace

// ---- round-start overview ----

void GameScene::showTargetTips() {
    // Builds the overview in one pass, then leaves the rest to a delayed sequence on the overview
    // node. The backdrop and the overview are separate children of this layer, so both members are
    // needed later to remove them.
    Director* director = Director::getInstance();
    Size size = director->getVisibleSize();
    Vec2 origin = director->getVisibleOrigin();
    float scale = VisibleRect::getScale();

    LayerColor* dark = LayerColor::create(Color4B(0, 0, 0, 130), 800 * scale, 1280);
    dark->setPosition(origin);
    addChild(dark, zorder::kOverviewBackdrop);
    m_target_dark = dark;

    Node* overview = SceneFile::createNode("TargetLayer.csb");
    // An empty node stands in when the scene file fails to load: the name lookups below then find
    // nothing, and the closing sequence still has a node to run on.
    if (!overview) {
        // without its overview the round starts at once
        log("GameScene: the target overview \"%s\" did not load", "TargetLayer.csb");
        overview = Node::create();
    }
    m_target_layer = overview;
    overview->setScale(scale);
    overview->setAnchorPoint(Vec2(0.5f, 0.5f));
    overview->setPosition(origin + Vec2(size.width / 2, size.height / 2));
    addChild(overview, zorder::kOverview);
    // The timeline is itself an action, so it advances only once it is run on the node; it then
    // plays frames 0 to 60 a single time.
    if (ActionTimeline* timeline = SceneFile::createTimeline("TargetLayer.csb")) {
        overview->runAction(timeline);
        timeline->gotoFrameAndPlay(0, 60, false);
    }

    int n = TopGame::m_target_num;
    if (n < 1 || n > 4) log("GameScene: level %d has %d targets; the overview shows none", TopGame::m_level, n);
    char name[32];
    Node* group = nullptr;
    // The scene file has one layout per number of targets. With three targets, target_group_3 is
    // shown and the other groups are hidden. A number outside 1 to 4 hides them all and leaves
    // group null, which also skips the filling loop below.
    for (int g = 1; g <= 4; ++g) {
        std::snprintf(name, sizeof name, "target_group_%d", g);
        Node* node = Utils::seekNodeByName(overview, name);
        setShown(node, g == n);
        if (g == n) group = node;
    }
    int total = 0;
    for (int i = 0; group && TopGame::m_targets && i < n; ++i) {
        total += TopGame::m_targets[i].count;
        std::string frame = DialogKit::targetIconFrame(TopGame::m_targets[i].type);
        trace("Target icon name:%s", frame.c_str());
        std::snprintf(name, sizeof name, "target_icon_%d", i + 1);
        // The cast gives null both for a missing node and for one of another type. The frame is
        // looked up in the cache before it is set, so an icon without a known frame keeps the
        // picture it has and only a log line is written.
        Sprite* icon = dynamic_cast<Sprite*>(Utils::seekNodeByName(group, name));
        if (icon && !frame.empty() && SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)) {
            icon->setSpriteFrame(frame);
        } else {
            log("GameScene: target %d (type %d) has no icon in the overview", i + 1, TopGame::m_targets[i].type);
        }
        std::snprintf(name, sizeof name, "num_%d", i + 1);
        if (auto* num = dynamic_cast<ui::TextBMFont*>(Utils::seekNodeByName(group, name))) {
            num->setString(std::to_string(TopGame::m_targets[i].count));
            if (TopGame::m_battle) num->setVisible(false);
        }
    }
    // A battle shows one sum in place of the separate numbers hidden above: counts of 10, 5 and 20
    // read 35. Outside a battle the sum is hidden.
    if (auto* battle = dynamic_cast<ui::TextBMFont*>(Utils::seekNodeByName(overview, "battle_num"))) {
        if (TopGame::m_battle) battle->setString(std::to_string(total));
        else battle->setVisible(false);
    }

    // After three seconds the order matters: the fly-in reads the icon positions out of
    // m_target_layer, so it must run before the overview is removed and the pointer cleared. The
    // board's help and the booster box check follow once the overview and its backdrop are gone.
    overview->runAction(Sequence::create(DelayTime::create(3.0f), CallFunc::create([this] {
                                             targetWinObjsFlyToFrame();
                                             if (m_target_layer) m_target_layer->removeFromParent();
                                             m_target_layer = nullptr;
                                             if (m_target_dark) m_target_dark->removeFromParent();
                                             m_target_dark = nullptr;
                                             if (KernelGame* board = KernelGame::getKernelGame()) board->help();
                                             checkUnopenPropBox();
                                         })));
}

void GameScene::targetWinObjsFlyToFrame() {
    // For each target, a temporary copy of the display's icon flies from the overview to the
    // display, and the real icon is revealed when the copy lands. The loop is also bounded by
    // kSlots, so a larger target number can't index past the icon slots.
    int n = TopGame::m_target_num;
    char name[32];
    for (int i = 0; i < n && i < TopGame::kSlots; ++i) {
        Sprite* target = TopGame::m_target_sp[i];
        Node* parent = target ? target->getParent() : nullptr;
        std::snprintf(name, sizeof name, "target_icon_%d", i + 1);
        // the visible group holds this round's icons
        Node* from = nullptr;
        // Each group may hold icons with the same names, so the search goes through the group that
        // showTargetTips left visible. It finds nothing when the overview is missing or no group
        // is shown.
        for (int g = 1; g <= 4 && !from; ++g) {
            char group[32];
            std::snprintf(group, sizeof group, "target_group_%d", g);
            Node* node = m_target_layer ? Utils::seekNodeByName(m_target_layer, group) : nullptr;
            if (node && node->isVisible()) from = Utils::seekNodeByName(node, name);
        }
        if (!target) continue;
        if (!from || !parent || !from->getParent() || !target->getSpriteFrame()) {
            // nothing to fly from: the display's icon shows at once
            target->setVisible(true);
            if (!TopGame::m_battle && TopGame::m_target_lab[i]) TopGame::m_target_lab[i]->setVisible(true);
            continue;
        }
        // A position is relative to the node's parent, and the two icons have different parents.
        // The overview position is therefore taken to world space and from there into the space of
        // the display icon's parent, where the copy is added.
        Vec2 start = parent->convertToNodeSpace(from->getParent()->convertToWorldSpace(from->getPosition()));
        Sprite* flyer = Sprite::createWithSpriteFrame(target->getSpriteFrame());
        if (!flyer) continue;
        flyer->setScale(from->getScale());
        parent->addChild(flyer);
        flyer->setPosition(start);
        BezierConfig bezier;
        bezier.endPosition = target->getPosition();
        bezier.controlPoint_1 = start;
        // The second control point lies 200 left of and 200 above the goal, so the copy curves in
        // from the upper left. For a goal at (300, 900) it is (100, 1100).
        bezier.controlPoint_2 = target->getPosition() + Vec2(-200, 200);
        // The references captured by the callbacks below keep the icon, label and timeline alive
        // until the copy's sequence has finished with them.
        RefPtr<Sprite> icon = target;
        RefPtr<ui::TextBMFont> label = TopGame::m_battle ? nullptr : TopGame::m_target_lab[i];
        RefPtr<ActionTimeline> timeline = m_scene_timeline;
        // The copy moves and scales for half a second, the real icon then appears under the same
        // spot, and after another half second the copy removes itself. Outside a battle the label
        // appears with the icon and "close_frame" plays just before the removal.
        flyer->runAction(Sequence::create(
            Spawn::create(ScaleTo::create(0.5f, target->getScale()), BezierTo::create(0.5f, bezier), nullptr),
            CallFunc::create([icon, label] {
                icon->setVisible(true);
                if (!TopGame::m_battle && label) label->setVisible(true);
            }),
            DelayTime::create(0.5f), CallFunc::create([timeline] {
                if (!TopGame::m_battle && timeline) timeline->play("close_frame", false);
            }),
            RemoveSelf::create(), nullptr));
    }
}

void GameScene::targetFinishHandle() { trace("afdajf;ajdfjiodasfioadfidjaf;"); }

// ---- progress ----

void GameScene::showTargetsStatus(int status) {
    if (status < 1 || status > 5) return;
    // Badge i belongs to status i + 2: status 2 shows the first badge and status 4 the last.
    // Status 1 and status 5 match no badge and so hide all three; a status outside 1 to 5 has
    // already returned and leaves the badges as they were.
    for (int i = 0; i < 3; ++i) setShown(m_target_status[i], status == i + 2);
    if (status == 5) {
        // The last status waits half a second, then hides the target objects and plays
        // "explode_frame" in their place.
        runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
                                       setShown(m_targets_objs, false);
                                       if (m_scene_timeline) m_scene_timeline->play("explode_frame", false);
                                   })));
    }
}

void GameScene::showTargetStars(int n) {
    // Stars fill from the first: n = 2 shows stars 0 and 1. A number outside 1 to 3 hides them
    // all, so 4 shows none rather than three.
    for (int i = 0; i < 3; ++i) setShown(m_target_star[i], n >= 1 && n <= 3 && i < n);
}

void GameScene::ShakeBottle() {
    for (const char* name : {"target_frame", "targets_objs"}) {
        Node* node = Utils::seekNodeByName(rootNode, name);
        if (!node) continue;
        // RotateTo takes absolute angles, so the swings of -5, 3, -2 and 1 degrees die down and
        // the last step leaves the node upright after 1.1 seconds. The frame and its contents get
        // the same sequence and timing, so they swing together.
        node->runAction(Sequence::create(RotateTo::create(0.2f, -5), RotateTo::create(0.3f, 3),
                                         RotateTo::create(0.3f, -2), RotateTo::create(0.2f, 1),
                                         RotateTo::create(0.1f, 0), nullptr));
    }
}

void GameScene::setSceneSpriteGray(bool gray) {
    // The tint multiplies the picture's colours: 166 of 255 dims to about 65 percent, and white
    // shows the picture unchanged. Earlier colours aren't remembered, so turning the grey off sets
    // white on every node it reaches.
    Color3B colour = gray ? Color3B(166, 166, 166) : Color3B(255, 255, 255);
    auto tint = [&colour](Node* node) {
        if (node) node->setColor(colour);
    };
    // getChildByName looks only at direct children, so the tree is walked level by level. Each
    // early return keeps what was tinted before it: without bottom_group the top group still
    // changes.
    if (!rootNode) return;
    tint(rootNode->getChildByName("top_group"));
    Node* bottom = rootNode->getChildByName("bottom_group");
    if (!bottom) return;
    tint(bottom->getChildByName("kuang_3"));
    tint(bottom->getChildByName("btn_add_coin_add"));
    tint(bottom->getChildByName("btn_add_coin"));
    Node* props = bottom->getChildByName("prop_group");
    if (!props) return;
    char name[16];
    for (int i = 1; i <= 6; ++i) {
        std::snprintf(name, sizeof name, "prop%d", i);
        if (Node* slot = props->getChildByName(name)) {
            tint(slot->getChildByName("glass_ball"));
            tint(slot->getChildByName("icon"));
            tint(slot->getChildByName("prop_coin_bg"));
            tint(slot->getChildByName("prop_num_bg"));
        }
        // The boxes sit beside the slots in prop_group, not inside them, so a box is tinted even
        // when its slot is missing.
        std::snprintf(name, sizeof name, "box%d", i);
        tint(props->getChildByName(name));
    }
}

// ---- mascot and pet ----

void GameScene::showGirlAnimation(GIRL_ANIM_TYPE type) {
    // Happy and bird loop; the other clips run once, after which updateGirl brings the bird clip
    // back. An unknown type leaves the current clip alone.
    if (!m_girl_timeline) return;
    const char* name = nullptr;
    bool loop = false;
    switch (type) {
        case GIRL_HAPPY:
            name = "girl_happy";
            loop = true;
            break;
        case GIRL_NICTATION: name = "girl_nictation"; break;
        case GIRL_MOUTH: name = "girl_mouth"; break;
        case GIRL_HAIR: name = "girl_hair"; break;
        case GIRL_SHAKE: name = "girl_shake"; break;
        case GIRL_BIRD:
            name = "girl_bird";
            loop = true;
            break;
        default: return;
    }
    m_girl_timeline->play(name, loop);
}

void GameScene::updateGirl(float) {
    // The bird clip is the idle state: it starts only when nothing is playing, so a one-shot clip
    // is never cut short from here.
    if (m_girl_timeline && !m_girl_timeline->isPlaying()) showGirlAnimation(GIRL_BIRD);
}

void GameScene::showBattleAnimation(BATTLE_ANIM_TYPE type, bool stay) {
    // Cancels the return to normal left by an earlier call. Without this, eating started at 0
    // seconds and replaced by sleeping at 2 would still be switched to normal at 3.
    if (getActionByTag(tags::kPetBackAction)) stopActionByTag(tags::kPetBackAction);
    const char* name = nullptr;
    bool loop = true;
    switch (type) {
        // Normal is the one clip that runs once. Its end is what updateBattlePet waits for before
        // it picks the next clip.
        case BATTLE_NORMAL:
            name = "normal";
            loop = false;
            break;
        case BATTLE_EAT: name = "eat"; break;
        case BATTLE_SLEEP: name = "sleep"; break;
        case BATTLE_DAZY: name = "dazy"; break;
        default: return;
    }
    if (m_pet_timeline) m_pet_timeline->play(name, loop);
    // The tens of the level choose the sound: level 15 gives 1, which is odd, and plays pig.mp3;
    // level 25 gives 2 and plays snail.mp3.
    if (type == BATTLE_DAZY) DialogKit::playEffect((TopGame::m_level / 10) % 2 == 1 ? "pig.mp3" : "snail.mp3");
    // With stay set, the looping clip gets no timed return and goes on until another call replaces
    // it.
    if (type == BATTLE_NORMAL || stay) return;
    // The return runs on this layer, not on the pet, so the callback holds its own reference to
    // the timeline.
    RefPtr<ActionTimeline> timeline = m_pet_timeline;
    Action* back = Sequence::create(DelayTime::create(type == BATTLE_SLEEP ? 5.0f : 3.0f), CallFunc::create([timeline] {
                                        if (timeline) timeline->play("normal", false);
                                    }),
                                    nullptr);
    // The tag is how the next call finds this action and cancels it.
    back->setTag(tags::kPetBackAction);
    runAction(back);
}

void GameScene::updateBattlePet(float) {
    // Unscheduling stops later ticks only; the rest of this one still runs.
    if (TopGame::win) unschedule("GameScene::updateBattlePet");
    long r = lrand48() % 2;
    // An even draw between two moods once the current clip has ended. Eating goes back to normal
    // after three seconds, and the end of normal leads here again; sleeping is started with stay
    // and so keeps looping.
    if (m_pet_timeline && !m_pet_timeline->isPlaying()) {
        if (r == 0) showBattleAnimation(BATTLE_EAT, false);
        else showBattleAnimation(BATTLE_SLEEP, true);
    }
}

// ---- clouds ----

void GameScene::updateFly(float) {
    const float speed = 10;
    char name[16];
    for (int i = 1; i <= 5; ++i) {
        std::snprintf(name, sizeof name, "cloud_%d", i);
        Node* cloud = Utils::seekNodeByName(rootNode, name);
        if (!cloud) continue;
        Vec2 at = cloud->getPosition();
        // Both legs move at the same speed, so the jump from right to left is the only break in
        // the drift. A cloud starting at x = 200 takes 60 seconds to reach 800, jumps to -800 and
        // takes 100 seconds back to 200. The durations assume a start between -800 and 800. The
        // action never ends, so each further call would stack another one on the same cloud.
        cloud->runAction(RepeatForever::create(Sequence::create(MoveTo::create((800 - at.x) / speed, Vec2(800, at.y)),
                                                                Place::create(Vec2(-800, at.y)),
                                                                MoveTo::create((at.x + 800) / speed, at), nullptr)));
    }
}

// ---- booster pop-up and online-time bubbles ----

void GameScene::menuBuyCallback(Ref* sender) {
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    char key[32];
    // The key uses m_tool_index, so it must be built before the index is cleared: slot 2 gives
    // "p_tool_num_2". The stored value is set to 3, not raised by 3.
    std::snprintf(key, sizeof key, "p_tool_num_%d", m_tool_index);
    StageFileUtils::saveIntegerDataToSD(key, 3);
    m_tool_index = 0;
    if (Node* popup = getChildByTag(tags::kPopup)) {
        popup->runAction(Sequence::create(ScaleTo::create(0.3f, 0.1f), RemoveSelf::create(), nullptr));
    }
}

void GameScene::menuCloseTipCallback(Ref* sender) {
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    m_tool_index = 0;
    // The pop-up shrinks for 0.3 seconds before it removes itself, so it is still a child of the
    // layer when this method returns.
    if (Node* popup = getChildByTag(tags::kPopup)) {
        popup->runAction(Sequence::create(ScaleTo::create(0.3f, 0.1f), RemoveSelf::create(), nullptr));
    }
}

void GameScene::menuOnlineCloseCallback(Ref*) {
    DialogKit::playClick();
    if (m_online_panel) m_online_panel->removeFromParent();
    // Clearing the pointer also tells a bubble callback still under way that its panel is no
    // longer the current one.
    m_online_panel = nullptr;
}

void GameScene::menuClickPropCallback(Ref* sender) {
    Node* widget = dynamic_cast<Node*>(sender);
    DialogKit::playClick();
    if (!widget) return;
    // The widget is hidden before its number is checked, so a tap hides it even when no bonus
    // follows.
    widget->setVisible(false);
    // the bubble's number follows the first nine characters of its name
    const std::string& name = widget->getName();
    // A name of nine characters or fewer gives 0, and atoi gives 0 when no digits follow; both are
    // refused by the range check below.
    int n = name.size() > 9 ? std::atoi(name.c_str() + 9) : 0;
    if (!m_online_panel || n < 1 || n > 5) {
        log("GameScene: bubble \"%s\" has no bonus to give", name.c_str());
        return;
    }
    char part[16];
    std::snprintf(part, sizeof part, "status%d", n);
    Node* status = Utils::seekNodeByName(m_online_panel, part);
    std::snprintf(part, sizeof part, "bubble_%d", n);
    Node* bubble = status ? Utils::seekNodeByName(status, part) : nullptr;
    std::snprintf(part, sizeof part, "prop_%d", n);
    Node* prize = status ? Utils::seekNodeByName(status, part) : nullptr;
    // The prize picture is optional, since setShown accepts null, but the burst needs the bubble
    // for its position and the status node as its parent.
    if (!status || !bubble) {
        log("GameScene: the bonus panel has no bubble %d", n);
        return;
    }
    bubble->setVisible(false);
    Sprite* burst = Sprite::create();
    burst->setPosition(bubble->getPosition() + Vec2(n % 2 == 1 ? 12 : 0, 0));
    status->addChild(burst);
    // These references keep the nodes valid for the callback, which runs only after the burst
    // animation and may find the panel closed by then.
    RefPtr<Node> panel = m_online_panel;
    RefPtr<Node> bubbleRef = bubble, prizeRef = prize;
    burst->runAction(Sequence::create(
        MyAnimation::getAnim(ANIM_BUBBLE_BROKE_EF), CallFunc::create([this, burst, n, panel, bubbleRef, prizeRef] {
            burst->removeFromParent();
            setShown(prizeRef.get(), false);
            // The bird is the prize for bubble 5, the one number without a case of its own below.
            const char* frame = "prop_bird_1.png";
            const char* prop = "BIRD";
            switch (n) {
                case 1:
                    frame = "prop_shovel_1.png";
                    prop = "SHOVEL";
                    break;
                case 2:
                    frame = "prop_scissor_1.png";
                    prop = "SCISSOR";
                    break;
                case 3:
                    frame = "prop_bee_1.png";
                    prop = "BEE";
                    break;
                case 4:
                    frame = "prop_butterfly_1.png";
                    prop = "BUTTERFLY";
                    break;
                default: break;
            }
            Sprite* reward = Sprite::createWithSpriteFrameName(frame);
            // An empty sprite replaces a missing picture, so the steps below can use the reward
            // without a null check.
            if (!reward) reward = Sprite::create();
            // The prize is given before the panel is checked, so it doesn't depend on the panel
            // still being open; a closed panel only skips the flight below.
            purchaseAPI::rewardProps(prop, 1);
            MyJniHelper::gamePropBuy(prop, 1, 0);
            purchaseAPI::resetOnlineTime();
            if (m_online_panel != panel.get() || !bubbleRef->getParent()) return;
            Vec2 at = panel->convertToNodeSpace(bubbleRef->getParent()->convertToWorldSpace(bubbleRef->getPosition()));
            reward->setPosition(at);
            panel->addChild(reward, 100);
            // The reward doubles in size while it moves to the panel's origin in 0.3 seconds. The
            // halo is added there afterwards at order 99, just behind the reward at 100, and turns
            // 50 degrees every 0.3 seconds, a full circle in about 2.2.
            reward->runAction(
                Spawn::create(ScaleTo::create(0.3f, 2.0f),
                              Sequence::create(MoveTo::create(0.3f, Vec2::ZERO), CallFunc::create([panel] {
                                                   Sprite* halo = Sprite::createWithSpriteFrameName("bonus_halo.png");
                                                   if (!halo) return;
                                                   halo->setPosition(Vec2::ZERO);
                                                   panel->addChild(halo, 99);
                                                   halo->runAction(RepeatForever::create(RotateBy::create(0.3f, 50)));
                                               }),
                                               nullptr),
                              nullptr));
        }),
        nullptr));
}

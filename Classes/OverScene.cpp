/*
 * Builds the dialog that ends a round, working from the results held in TopGame's statics. init
 * loads the layout, reports the result to the host, then shows the success or the failure group
 * and has initSuccess or initFailure fill it. A win counts the score up and drops the stars in; a
 * loss takes a life and lists what was collected against what was required. Buttons that change
 * the scene go through leaveTo, where m_leaving lets one replacement through. Replay without lives
 * pushes GetLifeScene on top instead, and onEnter unlocks the button when this screen returns.
 */
#include "OverScene.h"

#include <cstdio>

#include "DialogKit.h"
#include "GameScene.h"
#include "GetLifeScene.h"
#include "KernelGame.h"
#include "LevelsScene.h"
#include "MainScene.h"
#include "MyAnimation.h"
#include "MyJniHelper.h"
#include "StageFileUtils.h"
#include "TopGame.h"
#include "Utils.h"
#include "VisibleRect.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Transition.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneFile.h"
#include "purchase/purchaseAPI.h"

using namespace engine;

namespace {

const char* const kDialog = "OverScene";

// Dialogs built since the program started. It lives outside the class instance because each round
// makes a new layer, and init uses it to pace the full-screen ads.
int mNumber = 0;

// Accepts null, so a node that the layout lacks is skipped without a test at each call.
void show(Node* node, bool shown) {
    if (node) node->setVisible(shown);
}

}  // namespace

int OverScene::dialogsOpened() { return mNumber; }

Scene* OverScene::createScene() {
    Scene* scene = Scene::create();
    // If no layer could be created, the caller still gets a scene, only an empty one.
    if (OverScene* layer = OverScene::create()) scene->addChild(layer);
    return scene;
}

void OverScene::update(float) { setFacebookGroup(); }

// Also runs when a scene pushed over this one is popped, which is how the replay button works
// again after a visit to GetLifeScene.
void OverScene::onEnter() {
    Layer::onEnter();
    m_shop_pending = false;
}

void OverScene::setFacebookGroup() {}

bool OverScene::init() {
    if (!Layer::init()) return false;
    setName("OverScene");
    trace("OverScene: level %d %s with %d stars and %d points", TopGame::m_level, TopGame::win ? "won" : "lost",
          TopGame::m_star, TopGame::m_game_score_sum);
    if (KernelGame::music_on) Audio::getInstance()->stopBackgroundMusic();

    Director* director = Director::getInstance();
    Size size = director->getVisibleSize();
    Vec2 centre = director->getVisibleOrigin() + Vec2(size.width / 2, size.height / 2);

    DialogKit::addBackdrop(this, DialogKit::levelBackgroundName(TopGame::m_level), 1.0f, 0);
    Node* root = SceneFile::createNode("OverScene.csb");
    if (!root) return false;  // the loader has logged why
    float scale = VisibleRect::getScale();
    root->setAnchorPoint(Vec2(0.5f, 0.5f));
    root->setPosition(centre);
    root->setScale(scale);
    // initFailure finds the root again by this tag, so it must be attached before that call.
    addChild(root, 0, kRootTag);

    Node* failed = Utils::seekNodeByName(root, "failed_group");
    Node* success = Utils::seekNodeByName(root, "success_group");
    // Both groups hold a label named "lab_level", so each search starts from its own group; a
    // search from the root could not tell them apart.
    DialogKit::setNumber(Utils::seekNodeByName(failed, "lab_level"), TopGame::m_level);
    DialogKit::setNumber(Utils::seekNodeByName(success, "lab_level"), TopGame::m_level);
    DialogKit::onClick(
        root, "btn_close", [this](Ref* sender) { menuCloseCallback(sender); }, kDialog);

    // the largest count of the first target any round has reached, lost rounds too (the key's
    // spelling is kept: players' stored files hold it)
    if (TopGame::m_scores && TopGame::m_target_num > 0) {
        // A key not stored yet reads as 0. With 12 stored, a count of 9 writes nothing and 15
        // replaces it.
        int best = StageFileUtils::getIntegerDataFromSD("SD_BASTSCORE_1.0", 0);
        if (TopGame::m_scores[0] > best) StageFileUtils::saveIntegerDataToSD("SD_BASTSCORE_1.0", TopGame::m_scores[0]);
    }
    MyJniHelper::gameLevelEnd(TopGame::m_level, TopGame::win);

    if (TopGame::win) {
        DialogKit::playEffect("win.mp3");
        show(success, true);
        show(failed, false);
        initSuccess(success, 1);
    } else {
        DialogKit::playEffect("fail.mp3");
        show(success, false);
        show(failed, true);
        initFailure(failed, 1);
    }

    root->setScale(0.1f);
    root->runAction(Sequence::create(CallFunc::create([] { DialogKit::playEffect("popup.mp3"); }),
                                     MyAnimation::getAction(ACTION_POPUP_OPEN, 1.0f)));
    // Copied now because the lambda runs 0.2 s later; it then speaks for this round whatever
    // TopGame holds. Only a lost round makes the replay button wobble.
    bool won = TopGame::win;
    root->runAction(Sequence::create(DelayTime::create(0.2f), CallFuncN::create([won](Node* node) {
                                         if (won) return;
                                         if (Node* replay = Utils::seekNodeByName(node, "btn_replay")) {
                                             replay->runAction(MyAnimation::getAction(ACTION_JELLY, 1.0f));
                                         }
                                     })));

    ++mNumber;
    // The count is already raised, so dialogs 3, 6, 9 and so on show a full-screen ad after half a
    // second, while the ones between ask the host to load one.
    if (mNumber % 3 == 0) {
        runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([] { MyJniHelper::showFullAd(); })));
    } else {
        MyJniHelper::loadFullAd();
    }
    return true;
}

void OverScene::initSuccess(Node* panel, int) {
    MyJniHelper::uploadGameScore(TopGame::m_level, TopGame::m_game_score_sum);
    m_lab_score = Utils::seekNodeByName(panel, "lab_score");
    DialogKit::setText(m_lab_score, "0");
    // The string is the timer's key: updateScore must pass the same text to unschedule, or the
    // counting would not stop.
    schedule([this](float dt) { updateScore(dt); }, 0.008f, "OverScene::updateScore");
    DialogKit::onClick(
        panel, "bt_ranking", [this](Ref* sender) { menuRankCallback(sender); }, kDialog);
    DialogKit::onClick(
        panel, "bt_share", [this](Ref* sender) { menuFacebookCallback(sender); }, kDialog);
    DialogKit::onClick(
        panel, "bt_next_level", [this](Ref* sender) { menuNextCallback(sender); }, kDialog);

    // star K comes after 0.3, 1.3 or 2.3 s with its own sound
    static const float delays[3] = {0.3f, 1.3f, 2.3f};
    static const char* const sounds[3] = {"s_1.mp3", "s_2.mp3", "s_3.mp3"};
    for (int k = 0; k < 3; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "star%d", k + 1);
        Node* star = Utils::seekNodeByName(panel, name);
        if (!star) continue;
        star->setVisible(false);
        // Stars not earned stay hidden. With m_star = 2, k = 0 and 1 go on to the animation and k
        // = 2 stops here.
        if (TopGame::m_star < k + 1) continue;
        // Two sequences run on the star side by side after the same delay: this one turns it from
        // -90 degrees to upright in 0.2 s while the next shrinks it from 8 times its size. A
        // changed delay must reach both.
        star->setRotation(-90);
        star->runAction(Sequence::create(DelayTime::create(delays[k]), RotateTo::create(0.2f, 0)));
        const char* sound = sounds[k];
        star->runAction(Sequence::create(
            DelayTime::create(delays[k]), CallFuncN::create([sound](Node* s) {
                s->setVisible(true);
                s->setScale(8.0f);
                DialogKit::playEffect(sound);
            }),
            ScaleTo::create(0.2f, 0.9f), ScaleTo::create(0.1f, 1.0f), CallFuncN::create([](Node* s) {
                Sprite* sparkle = Sprite::create();
                sparkle->setScale(2.0f);
                sparkle->setPosition(Vec2(s->getContentSize().width / 2, s->getContentSize().height / 2));
                // As a child, the sparkle is placed in the star's own coordinates, hence half the
                // content size for the centre; z-order -1 draws it behind the star. RemoveSelf
                // takes it away once its frames have played.
                s->addChild(sparkle, -1);
                sparkle->runAction(Sequence::create(MyAnimation::getAnim(ANIM_DAILY_BONUS_EF), RemoveSelf::create()));
            })));
    }
    // Reached on a win only, as initSuccess is not called otherwise. The wait grows with the stars
    // so that their entrance is over first: three stars give 3.3 s, and the last one settles at
    // about 2.6 s.
    if (TopGame::m_level == 10) {
        runAction(Sequence::create(DelayTime::create(TopGame::m_star + 0.3f),
                                   CallFunc::create([] { MyJniHelper::showGameRate(); })));
    }
}

void OverScene::updateScore(float) {
    // Adds one point per call, so a score of 250 needs 250 calls before the timer is removed.
    ++m_score_shown;
    DialogKit::setNumber(m_lab_score, m_score_shown);
    if (m_score_shown >= TopGame::m_game_score_sum) unschedule("OverScene::updateScore");
}

void OverScene::initFailure(Node* panel, int) {
    // Taken while the panel is being built, so menuReplayCallback later tests the balance left
    // after this loss.
    purchaseAPI::costOneLife();
    if (ActionTimeline* timeline = SceneFile::createTimeline("OverScene.csb")) {
        // The timeline is made from the whole layout, so it runs on the layout's root and not on
        // the failure group passed in.
        if (Node* root = getChildByTag(kRootTag)) {
            root->runAction(timeline);
            timeline->play("girl_cry", true);
        }
    }
    // the timeline rocks the mascot; her tears are frames of their own
    if (Node* girl = Utils::seekNodeByName(panel, "cry_girl")) girl->runAction(MyAnimation::girlCry());
    DialogKit::onClick(
        panel, "btn_replay", [this](Ref* sender) { menuReplayCallback(sender); }, kDialog);

    int n = TopGame::m_target_num;
    if (n < 1 || n > TopGame::kSlots) {
        log("OverScene: level %d has %d targets; the panel shows %s", TopGame::m_level, n,
            n < 1 ? "none" : "the first 4");
    }
    // Without the arrays there is nothing to read, so every row gets hidden. A count above kSlots
    // is not reduced, since the loop below ends at kSlots anyway.
    if (!TopGame::m_targets || !TopGame::m_scores) n = 0;
    static const Vec2 places[4] = {Vec2(410, 570), Vec2(380, 570), Vec2(310, 570), Vec2(260, 570)};
    Node* group = Utils::seekNodeByName(panel, "target_group");
    // The more targets, the further left the group starts: two put it at x = 380, four at 260. The
    // range test guards the index into `places`; for other counts the group stays where the layout
    // has it.
    if (group && n >= 1 && n <= 4) group->setPosition(places[n - 1]);
    bool battle = TopGame::m_battle;
    show(Utils::seekNodeByName(panel, "battle_target_cross"), battle);
    show(Utils::seekNodeByName(panel, "battle_target_num"), battle);

    // Totals over the shown targets, used for the single battle label: rows of 10/12 and 5/5 give
    // "15/17".
    int collected = 0, required = 0;
    for (int k = 1; k <= TopGame::kSlots; ++k) {
        // Node names count from 1, the arrays from 0.
        int i = k - 1;
        char name[32];
        std::snprintf(name, sizeof name, "target_icon_%d", k);
        Node* icon = Utils::seekNodeByName(group, name);
        std::snprintf(name, sizeof name, "target_cross_%d", k);
        Node* cross = Utils::seekNodeByName(group, name);
        std::snprintf(name, sizeof name, "target_tick_%d", k);
        Node* tick = Utils::seekNodeByName(group, name);
        std::snprintf(name, sizeof name, "target_num_%d", k);
        Node* label = Utils::seekNodeByName(group, name);
        if (i < n) {
            int got = TopGame::m_scores[i];
            int need = TopGame::m_targets[i].count;
            char text[32];
            std::snprintf(text, sizeof text, "%d/%d", got, need);
            DialogKit::setText(label, text);
            collected += got;
            required += need;
            DialogKit::showTargetIcon(icon, TopGame::m_targets[i].type, kDialog);
            // Exactly one of the two marks shows: 12/12 gets the tick, 11/12 the cross.
            show(tick, got >= need);
            show(cross, got < need);
        } else {
            show(tick, false);
            show(icon, false);
            show(cross, false);
            show(label, false);
        }
        // Must follow the filling above, which has just turned marks on. A battle keeps the
        // separate icons but replaces their marks and counts with the shared cross and total.
        if (battle) {
            show(tick, false);
            show(cross, false);
            show(label, false);
        }
    }
    if (battle) {
        char text[32];
        std::snprintf(text, sizeof text, "%d/%d", collected, required);
        DialogKit::setText(Utils::seekNodeByName(panel, "battle_target_num"), text);
    }
}

void OverScene::leaveTo(Scene* next) {
    // A second press during the fade would otherwise replace the scene again. `next` is already
    // built by this point, so the callers test m_leaving themselves before creating one.
    if (m_leaving) return;
    m_leaving = true;
    Director::getInstance()->replaceScene(TransitionFade::create(0.2f, next));
}

void OverScene::menuCloseCallback(Ref*) {
    if (m_leaving) return;
    DialogKit::playClick();
    leaveTo(LevelsScene::createScene());
}

void OverScene::menuNextCallback(Ref* sender) {
    if (m_leaving) return;
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    leaveTo(LevelsScene::createScene());
}

// Does not test m_leaving, since it leaves the current scene in place; the same holds for sharing
// and rating.
void OverScene::menuRankCallback(Ref* sender) {
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    MyJniHelper::gameRank(TopGame::m_level);
}

void OverScene::menuFacebookCallback(Ref* sender) {
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    MyJniHelper::gameShareScore(TopGame::m_game_score_sum, TopGame::m_level);
    MyJniHelper::sendEvent("click_facebook");
}

void OverScene::menuReplayCallback(Ref* sender) {
    // m_shop_pending blocks a second press from pushing GetLifeScene twice; onEnter clears it.
    if (m_leaving || m_shop_pending) return;
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    // An empty balance blocks the replay only outside unlimited time.
    if (purchaseAPI::getCurLives() == 0 && !purchaseAPI::isInUnlimitedTime()) {
        m_shop_pending = true;
        // Pushed, not replaced, so this dialog stays underneath to come back to. For the same
        // reason m_leaving is left unset.
        Director::getInstance()->pushScene(TransitionFade::create(0, GetLifeScene::createScene()));
        return;
    }
    // Reported only once the lives test has passed, so a press that leads to GetLifeScene does not
    // count as a started level.
    MyJniHelper::gameLevelStart(TopGame::m_level);
    leaveTo(GameScene::createScene());
}

void OverScene::menuMenuCallback(Ref* sender) {
    if (m_leaving) return;
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    leaveTo(MainScene::createScene());
}

// Takes the same path as the "bt_share" button, so it sends the "click_facebook" event too.
void OverScene::menuShareCallback(Ref* sender) { menuFacebookCallback(sender); }

void OverScene::menuRateCallback(Ref* sender) {
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    MyJniHelper::gameRate();
}

void OverScene::menuGoogleCallback(Ref* sender) {
    DialogKit::playClick();
    DialogKit::pressButton(sender);
}

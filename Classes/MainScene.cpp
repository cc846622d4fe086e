/*
 * Runs the home screen around two conditions: init() starts a 2 s timer and may open a notice, and
 * leave() runs once the time is over and no notice is open, whichever comes last. m_waited and
 * m_notice carry that state between the timer's callback and the notice's OK button. The other
 * handlers switch the sound settings, call the host through MyJniHelper, or work on nodes held in
 * members, where a null pointer means there is nothing to act on. pictures() stands apart: it
 * gathers picture names without building a scene.
 */
#include "MainScene.h"

#include <cstdio>
#include <string>

#include "AppDelegate.h"
#include "DialogKit.h"
#include "KernelGame.h"
#include "LevelsScene.h"
#include "MyAnimation.h"
#include "MyJniHelper.h"
#include "Utils.h"
#include "VisibleRect.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/Transition.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneFile.h"
#include "engine/ui/TextBMFont.h"
#include "purchase/purchaseAPI.h"

using namespace engine;

// Static, so the value outlives the scene that set it and is read by the next MainScene that gets
// created.
bool MainScene::do_exit = false;

namespace {

// The music and sound items the handlers switch; no control makes them, so they stay null.
MenuItemSprite* btn_music = nullptr;
MenuItemSprite* btn_sound = nullptr;

// Shows one of the item's two images: the normal one for on, the selected one for off. A null item
// is ignored, so the handlers can call this without checking first.
void showSwitch(MenuItemSprite* item, bool on) {
    if (!item) return;
    if (Node* normal = item->getNormalImage()) normal->setVisible(on);
    if (Node* selected = item->getSelectedImage()) selected->setVisible(!on);
}

}  // namespace

// Joins the files and frames of both scene files with the frames of the two animations played over
// them. Nothing filters duplicates: a picture named by two sources is listed twice.
SceneFile::Pictures MainScene::pictures() {
    SceneFile::Pictures pictures = SceneFile::pictures("HomeScene.csb");
    SceneFile::Pictures daily = SceneFile::pictures("daily_rewards.csb");
    pictures.files.insert(pictures.files.end(), daily.files.begin(), daily.files.end());
    pictures.frames.insert(pictures.frames.end(), daily.frames.begin(), daily.frames.end());
    for (ANIM_TYPE played : {ANIM_PLAY, ANIM_DAILY_BONUS_EF}) {
        std::vector<std::string> frames = MyAnimation::frameNames(played);
        pictures.frames.insert(pictures.frames.end(), frames.begin(), frames.end());
    }
    return pictures;
}

Scene* MainScene::createScene() {
    Scene* scene = Scene::create();
    // When the layer cannot be created the scene is still returned, empty, so the caller gets a
    // scene to show either way.
    if (MainScene* layer = MainScene::create()) scene->addChild(layer);
    return scene;
}

MainScene::~MainScene() {}

bool MainScene::init() {
    if (!Layer::init()) return false;
    setName("MainScene");
    m_visible_size = Director::getInstance()->getVisibleSize();
    m_visible_origin = Director::getInstance()->getVisibleOrigin();

    MyJniHelper::showAd();

    if (Node* root = SceneFile::createNode("HomeScene.csb")) {
        // Anchor and position are both centres, so the picture's middle lies on the middle of the
        // visible area whatever the screen's proportions.
        root->setAnchorPoint(Vec2(0.5f, 0.5f));
        root->setPosition(m_visible_origin + Vec2(m_visible_size.width / 2, m_visible_size.height / 2));
        addChild(root);
        // On the way out the player has seen it already.
        if (!do_exit) showNotice(root);
    }

    // Started even when the scene file could not be loaded, so the game moves on in that case too.
    // m_waited is set before m_notice is tested: with a notice open the timer does nothing more,
    // and the OK handler reads the flag later to know that it must leave.
    runAction(Sequence::create(DelayTime::create(2.0f), CallFunc::create([this] {
                                   m_waited = true;
                                   if (!m_notice) leave();
                               }),
                               nullptr));
    return true;
}

// Reached from the timer or from the OK handler. The map replaces this scene instead of being
// pushed over it, so the home screen does not stay on the scene stack beneath.
void MainScene::leave() {
    if (MainScene::do_exit) AppDelegate::endApplication();
    else Director::getInstance()->replaceScene(LevelsScene::createScene());
}

// Works from the status alone and touches no member, so it needs no scene. When it returns false,
// title and text are left as they were.
bool MainScene::noticeText(const StoreStatus& status, std::string& title, std::string& text) {
    switch (status.state) {
        case StoreState::Ok: return false;
        case StoreState::FolderUnwritable:
            title = "PROGRESS CANNOT BE SAVED";
            text = "The game cannot write to its folder (" + status.reason + "):\n" + status.folder +
                   "\nPlay on, but what you win now is lost when the game ends. Make the folder writable or free "
                   "some disk space, then start the game again.";
            return true;
        case StoreState::FileUnreadable:
            title = "SAVED PROGRESS NOT READ";
            text = "Your saved progress could not be read (" + status.reason + "):\n" + status.file +
                   "\nIt is kept as it is, and nothing is saved this time. Make the file readable (or move away what "
                   "stands in its place), then start the game again.";
            return true;
        case StoreState::FileMovedAside:
            title = "SAVED PROGRESS DAMAGED";
            text = "Your saved progress was damaged and is kept as:\n" + status.rescuePath +
                   "\nThe game starts afresh in\n" + status.folder +
                   "\nA backup copy can be put in its place while the game is closed.";
            return true;
    }
    // A state that no case names counts as nothing to tell.
    return false;
}

// Each early return leaves m_notice null, so a notice that cannot be shown does not hold up the
// timer: the screen moves on after 2 s as usual.
void MainScene::showNotice(Node* root) {
    std::string title, text;
    if (!noticeText(UserDefault::getInstance()->getStatus(), title, text)) return;
    Node* notice = Utils::seekNodeByName(root, "home_notice");
    if (!notice) {
        log("MainScene: the scene file has no notice \"home_notice\"");
        return;
    }
    DialogKit::setText(Utils::seekNodeByName(notice, "txt_notice_title"), title);
    // The line width is set in the label's own units, before the node's scale applies, hence the
    // division: at scale 0.5 the limit becomes 1120, which is drawn 560 wide. The cast also covers
    // a missing node, since a null body gives a null label.
    Node* body = Utils::seekNodeByName(notice, "txt_notice_text");
    // the text, long paths included, wraps within the panel's board
    if (auto* label = dynamic_cast<ui::TextBMFont*>(body))
        label->getRenderer()->setMaxLineWidth(560 / body->getScaleX());
    // The button is wired before anything is shown. If that fails the method stops here, because
    // an open notice without a working OK would keep the player on this screen for good.
    DialogKit::setText(body, text);
    if (!DialogKit::onClick(
            notice, "btn_notice_ok", [this](Ref* sender) { menuNoticeOkCallback(sender); }, "MainScene"))
        return;
    // the home picture darkened behind it, over the whole visible area
    LayerColor* shade = LayerColor::create(Color4B(0, 0, 0, 150), m_visible_size.width, m_visible_size.height);
    // The shade is a child of the notice, so the corner of the visible area has to go from this
    // layer's space through world space into the notice's. Order -1 draws it behind the notice's
    // own parts.
    shade->setPosition(notice->convertToNodeSpace(convertToWorldSpace(m_visible_origin)));
    notice->addChild(shade, -1);
    notice->setVisible(true);
    // From here on the timer's callback no longer leaves by itself; the OK handler has to clear
    // this pointer.
    m_notice = notice;
    log("MainScene: notice \"%s\" shown", title.c_str());
}

// The null test makes a second press harmless. With OK at 1 s, m_waited is still false and the
// timer leaves at 2 s; with OK at 5 s, the timer has already passed without leaving, so this
// handler does it at once.
void MainScene::menuNoticeOkCallback(Ref*) {
    if (!m_notice) return;
    click();
    m_notice->setVisible(false);
    m_notice = nullptr;
    if (m_waited) leave();
}

void MainScene::update(float) {}

void MainScene::click() { DialogKit::playClick(); }

void MainScene::menuPlayCallback(Ref*) {
    if (m_daily_win) return;
    click();
}

void MainScene::menuMoreCallback(Ref*) {
    click();
    MyJniHelper::gameMore();
}

void MainScene::menuRankCallback(Ref*) { click(); }

void MainScene::menuRateCallback(Ref*) {
    click();
    MyJniHelper::gameRate();
    MyJniHelper::sendEvent("jump_to_rate_page");
}

void MainScene::menuFacebookCallback(Ref*) {
    click();
    MyJniHelper::gameOpenFacebookFansPage();
    MyJniHelper::sendEvent("jump_to_facebook_page");
}

void MainScene::menuMusicCallback(Ref*) {
    if (m_daily_win) return;
    click();
    // The setting flips first; the picture and the playback below then follow the new value. If
    // music was on, the selected image appears and the background music stops.
    KernelGame::music_on = !KernelGame::music_on;
    showSwitch(btn_music, KernelGame::music_on);
    if (KernelGame::music_on) Audio::getInstance()->playBackgroundMusic("bg.mp3", true);
    else Audio::getInstance()->stopBackgroundMusic(false);
}

void MainScene::menuSoundCallback(Ref*) {
    // The click comes before the guard, so it is played even when an open daily window blocks the
    // switch, and it runs while sound_on still has its old value.
    click();
    if (m_daily_win) return;
    KernelGame::sound_on = !KernelGame::sound_on;
    showSwitch(btn_sound, KernelGame::sound_on);
}

void MainScene::menuHelpCallback(Ref*) { click(); }

void MainScene::menuLoginCallback(Ref*) {
    click();
    trace("..................");
}

void MainScene::menuLogoutCallback(Ref*) {
    click();
    trace("..................");
}

void MainScene::menuClickVelkoCallback(Ref*) {
    click();
    MyJniHelper::gameRate();
}

void MainScene::onKeyReleased(EventKeyboard::KeyCode code, Event*) {
    trace("############################################");
    int key = static_cast<int>(code);
    if (key == 6 || key == 7) {
        // The order matters: the host is told first, the purchase system is prepared and then
        // stopped, and the application ends last, while nothing still depends on it.
        MyJniHelper::gameClose();
        purchaseAPI::prepareToExit();
        purchaseAPI::stopPurchaseSystem();
        AppDelegate::endApplication();
    } else if (key == 18) {
        trace("You pressed menu button");
    }
}

void MainScene::onTouchesBegan(const std::vector<Touch*>&, Event*) {}

void MainScene::onTouchesMoved(const std::vector<Touch*>&, Event*) {}

// Looks at the first touch alone. The point is converted into the space of the play node's parent,
// because getPosition() is given in that space. The hit area is a square reaching 80 units each
// way, edges included: with the node at x 360, a touch at 440 hits and one at 441 misses.
void MainScene::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
    if (!m_play_node || touches.empty() || !m_play_node->getParent()) return;
    Vec2 p = m_play_node->getParent()->convertToNodeSpace(touches[0]->getLocation());
    Vec2 at = m_play_node->getPosition();
    if (p.x < at.x - 80 || p.x > at.x + 80 || p.y < at.y - 80 || p.y > at.y + 80) return;
    Animate* anim = MyAnimation::getAnim(ANIM_PLAY);
    click();
    // A second tap during the animation cancels the first sequence together with its pending scene
    // change, so the map is pushed once.
    m_play_node->stopAllActions();
    m_play_node->runAction(Sequence::create(anim, CallFunc::create([this] {
                                                if (!m_play_node) return;
                                                m_play_node->removeFromParent();
                                                m_play_node = nullptr;
                                                // Pushed, unlike in leave(): the home screen stays
                                                // on the stack under the map.
                                                Director::getInstance()->pushScene(
                                                    TransitionFade::create(0.2f, LevelsScene::createScene()));
                                            }),
                                            nullptr));
}

void MainScene::setupParticular() {
    // If the effect cannot be created, the layer and m_particle stay unchanged.
    ParticleSystem* particle = ParticleSystem::create("target_particle.plist");
    if (!particle) return;
    particle->setAutoRemoveOnFinish(true);
    addChild(particle);
    Size win = Director::getInstance()->getWinSize();
    particle->setPosition(Vec2(win.width / 2, win.height / 2));
    m_particle = particle;
}

// Shows the seven-day reward window over a dark mask, credits today's coins while it builds the
// window, and lets the window close itself. The mask sits at order 999 and the window at 1000, so
// the window is drawn above it.
void MainScene::showDailyReword() {
    float s = VisibleRect::getScale();
    Vec2 centre = m_visible_origin + Vec2(m_visible_size.width / 2, m_visible_size.height / 2);
    m_mask_layer = LayerColor::create(Color4B(0, 0, 0, 190), 800 * s, 1280);
    m_mask_layer->setPosition(m_visible_origin);
    addChild(m_mask_layer, 999);

    Node* win = SceneFile::createNode("daily_rewards.csb");
    // The mask is already on screen at this point; without its removal the layer would stay
    // darkened with no window to close.
    if (!win) {
        m_mask_layer->removeFromParent();
        m_mask_layer = nullptr;
        return;
    }
    win->setScale(s);
    // Starts 1000 units above the centre; the sequence at the end slides it in.
    win->setPosition(centre + Vec2(0, 1000));
    addChild(win, 1000);
    if (ActionTimeline* timeline = SceneFile::createTimeline("daily_rewards.csb")) {
        win->runAction(timeline);
        timeline->gotoFrameAndPlay(0, 15, true);
    }

    // Folds a running day count, starting at 1, into the week: 1 gives 1, 7 gives 7, 8 gives 1
    // again.
    int day = (purchaseAPI::getRewordDay() - 1) % 7 + 1;
    for (int i = 1; i <= 7; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "daily_reward_on_%d", i);
        Node* mark = Utils::seekNodeByName(win, name);
        if (!mark) continue;
        // Earlier days show their mark and later days hide it. Today's stays hidden until its
        // burst has played.
        if (i < day) {
            mark->setVisible(true);
        } else if (i > day) {
            mark->setVisible(false);
        } else {
            std::string type, kind;
            int count = 0;
            // Only the count is used afterwards. The coins are credited right here, so they do not
            // depend on the animation running to its end.
            purchaseAPI::getDailyRewordStuffs(day, type, kind, count);
            MyJniHelper::gameBonusCoins(count);
            mark->setVisible(false);
            Sprite* burst = Sprite::create();
            burst->setPosition(mark->getPosition());
            win->addChild(burst);
            DialogKit::playEffect("start1.mp3");
            // Holds a reference for the callback, so the mark still exists when it is made
            // visible.
            RefPtr<Node> keep(mark);
            // The 0.7 s wait is longer than the 0.5 s the window needs to slide in and hop, so the
            // burst plays on a window at rest.
            burst->runAction(Sequence::create(DelayTime::create(0.7f), MyAnimation::getAnim(ANIM_DAILY_BONUS_EF),
                                              CallFunc::create([burst, keep] {
                                                  burst->removeFromParent();
                                                  keep->setVisible(true);
                                              }),
                                              nullptr));
        }
    }

    // Slide in 0.3 s, hop 0.2 s, stay 2 s, slide out 0.3 s: the window is gone after 2.8 s without
    // any input. The purchase side is told once the window has left the centre.
    win->runAction(Sequence::create(MoveTo::create(0.3f, centre), JumpBy::create(0.2f, Vec2::ZERO, 20, 1),
                                    DelayTime::create(2.0f), MoveTo::create(0.3f, centre - Vec2(0, 1000)),
                                    CallFunc::create([this, win] {
                                        purchaseAPI::pullDownDailyRewordStuffs();
                                        if (m_mask_layer) {
                                            m_mask_layer->removeFromParent();
                                            m_mask_layer = nullptr;
                                        }
                                        // Comes last because this callback belongs to an action
                                        // running on the window itself.
                                        win->removeFromParent();
                                    }),
                                    nullptr));
}

void MainScene::menuCloseDailyRewardCallback(Ref*) {
    click();
    // The window is never stored here, so there may be nothing to close.
    if (!m_daily_win) return;
    Vec2 centre = m_visible_origin + Vec2(m_visible_size.width / 2, m_visible_size.height / 2);
    // Hops, slides 700 units below the centre in 0.3 s, then removes mask and window. Both
    // pointers are cleared with their nodes, so the handlers that test m_daily_win respond again.
    m_daily_win->runAction(Sequence::create(JumpBy::create(0.2f, Vec2::ZERO, 20, 1),
                                            MoveTo::create(0.3f, centre - Vec2(0, 700)), CallFunc::create([this] {
                                                if (m_mask_layer) {
                                                    m_mask_layer->removeFromParent();
                                                    m_mask_layer = nullptr;
                                                }
                                                if (m_daily_win) {
                                                    m_daily_win->removeFromParent();
                                                    m_daily_win = nullptr;
                                                }
                                            }),
                                            nullptr));
}

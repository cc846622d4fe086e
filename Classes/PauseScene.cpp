/*
 * Builds the pause dialog above the snapshot and leaves it in one of two ways: popping back to the
 * round, or giving the round up for another scene. scene() notes the covered play scene, init
 * loads the panel and wires its buttons, and the callbacks end in closeDialog or abandonRound.
 * Both of those test and set m_leaving, so one opening of the dialog pops the stack once and
 * spends at most one life. The switches keep the picture, the stored setting and the KernelGame
 * flag in step.
 */
#include "PauseScene.h"

#include "CommonFunc.h"
#include "DialogKit.h"
#include "KernelGame.h"
#include "LevelsScene.h"
#include "MyAnimation.h"
#include "MyJniHelper.h"
#include "SettingScene.h"
#include "StageFileUtils.h"
#include "TipScene.h"
#include "TopGame.h"
#include "UserInfo.h"
#include "Utils.h"
#include "VisibleRect.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/Transition.h"
#include "engine/scenefile/SceneFile.h"
#include "purchase/purchaseAPI.h"

using namespace engine;

namespace {

const char* const kDialog = "PauseScene";

}  // namespace

Scene* PauseScene::scene(RenderTexture* snapshot, bool flip) {
    Scene* scene = Scene::create();
    DialogKit::addSnapshot(scene, snapshot, flip);
    if (PauseScene* layer = PauseScene::create()) {
        // the play screen pushes this scene over itself, so the running scene is the one covered
        layer->m_covered = Director::getInstance()->getRunningScene();
        scene->addChild(layer);
    }
    return scene;
}

bool PauseScene::init() {
    if (!Layer::init()) return false;
    setName("PauseScene");
    Director* director = Director::getInstance();
    Size size = director->getVisibleSize();
    Vec2 centre = director->getVisibleOrigin() + Vec2(size.width / 2, size.height / 2);
    // The backdrop takes 1000 and the panel 1001, which keeps the panel in front.
    int z = 1000;

    DialogKit::addBackdrop(this, DialogKit::levelBackgroundName(TopGame::m_level), 1.0f, z);
    ++z;
    Node* root = SceneFile::createNode("PauseScene.csb");
    if (!root) return false;  // the loader has logged why
    root->setAnchorPoint(Vec2(0.5f, 0.5f));
    root->setPosition(centre);
    addChild(root, z++);

    float scale = VisibleRect::getScale();
    // The screen scale goes on the inner panel because the root's own scale is used by the pop-up
    // animation at the end of init.
    if (Node* panel = Utils::seekNodeByName(root, "paused_bg")) panel->setScale(scale);

    DialogKit::onClick(
        root, "bt_resume", [this](Ref* sender) { menuCloseCallback(sender); }, kDialog);
    DialogKit::onClick(
        root, "btn_retry", [this](Ref* sender) { menuReplay(sender); }, kDialog);
    DialogKit::onClick(
        root, "btn_exit", [this](Ref* sender) { menuMenuCallback(sender); }, kDialog);
    DialogKit::onClick(
        root, "btn_music", [this](Ref* sender) { menuClickMusic(sender); }, kDialog);
    m_close_music = Utils::seekNodeByName(root, "close_music");
    m_lab_music = Utils::seekNodeByName(root, "lab_music");
    // Comes after the two lookups above, since showMusic writes to the nodes they found.
    showMusic(UserInfo::getMusic());
    DialogKit::onClick(
        root, "btn_sound", [this](Ref* sender) { menuClickSound(sender); }, kDialog);
    m_close_sound = Utils::seekNodeByName(root, "close_sound");
    m_lab_sound = Utils::seekNodeByName(root, "lab_sound");
    showSound(UserInfo::getSound());

    root->setScale(0.1f);
    root->runAction(Sequence::create(CallFunc::create([] { DialogKit::playEffect("popup.mp3"); }),
                                     MyAnimation::getAction(ACTION_POPUP_OPEN, 1.0f)));
    setKeyboardEnabled(true);
    return true;
}

// Changes the display and nothing else; the callers store the setting. The close_music picture
// marks the off state, so it shows when `on` is false.
void PauseScene::showMusic(bool on) {
    if (m_close_music) m_close_music->setVisible(!on);
    DialogKit::setText(m_lab_music, on ? "Music On" : "Music Off");
}

void PauseScene::showSound(bool on) {
    if (m_close_sound) m_close_sound->setVisible(!on);
    DialogKit::setText(m_lab_sound, on ? "Sound On" : "Sound Off");
}

// Resuming costs no life. The reference to the covered scene is dropped without a cleanup, because
// that scene goes on running after the pop.
void PauseScene::closeDialog() {
    if (m_leaving) return;
    m_leaving = true;
    m_covered = nullptr;
    Director::getInstance()->popScene();
}

// The guard stands before the life is spent, so a second tap cannot cost another one. The pop has
// to come before the replace: it makes the play screen the top of the stack, which is the scene
// `next` then takes over. In the other order `next` would replace the dialog and be popped at
// once, with the play screen back in view.
void PauseScene::abandonRound(Scene* next) {
    if (m_leaving) return;
    m_leaving = true;
    purchaseAPI::costOneLife();
    Director* director = Director::getInstance();
    director->popScene();
    director->replaceScene(TransitionFade::create(0.2f, next));
    // the paused play screen never runs again: its timers and actions go with it
    if (m_covered) m_covered->cleanup();
}

void PauseScene::menuCloseCallback(Ref*) {
    if (m_leaving) return;
    DialogKit::playClick();
    closeDialog();
}

void PauseScene::menuReplay(Ref* sender) {
    // Checked here although abandonRound checks it too: the argument is built before that call,
    // and building a tip dialog also asks for an advert.
    if (m_leaving) return;
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    // TopGame still holds this round's level, so the tip dialog offers the same level again.
    abandonRound(TipScene::createScene());
}

void PauseScene::menuMenuCallback(Ref* sender) {
    if (m_leaving) return;
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    abandonRound(LevelsScene::createScene());
}

void PauseScene::menuClickMusic(Ref* sender) {
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    // The stored setting decides the new state, not what the panel shows.
    bool on = !UserInfo::getMusic();
    showMusic(on);
    UserInfo::setMusic(on);
    KernelGame::music_on = on;
    if (on) {
        // A level whose number divides by ten is a battle: level 20 restarts "boss_bgm.mp3", level
        // 21 "bgm.mp3".
        Audio::getInstance()->playBackgroundMusic(TopGame::m_battle ? "boss_bgm.mp3" : "bgm.mp3", true);
    } else {
        Audio::getInstance()->stopBackgroundMusic();
    }
}

// Unlike the music switch, this starts and stops no playback; it changes the label, the stored
// setting and the flag.
void PauseScene::menuClickSound(Ref* sender) {
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    bool on = !UserInfo::getSound();
    showSound(on);
    UserInfo::setSound(on);
    KernelGame::sound_on = on;
}

void PauseScene::menuMoreGameCallback(Ref*) {
    DialogKit::playClick();
    MyJniHelper::gameMore();
}

void PauseScene::menuNextCallback(Ref*) {
    if (m_leaving) return;
    DialogKit::playClick();
    closeDialog();
}

void PauseScene::menuFacebookCallback(Ref*) {
    DialogKit::playClick();
    // read and not used yet: nothing shares the best value
    (void)StageFileUtils::getIntegerDataFromSD("SD_BASTSCORE_1.0", 0);
}

void PauseScene::menuSettingCallback(Ref*) {
    DialogKit::playClick();
    // The picture is taken of the parent, the whole pause scene, so the settings appear over the
    // snapshot and the dialog together. The scene is pushed, so closing the settings comes back
    // here.
    RenderTexture* texture = CommonFunc::screenshot(getParent());
    if (!texture) return;
    Director::getInstance()->pushScene(SettingScene::scene(texture, true));
}

void PauseScene::onKeyReleased(EventKeyboard::KeyCode code, Event*) {
    // only code 7 closes it: the phone's back key (6) leaves it open, as players know it
    if (code == EventKeyboard::KeyCode::KEY_BACKSPACE) {
        // Same as resuming, but without the click sound; closeDialog ignores the key if a button
        // has already started to leave.
        closeDialog();
    } else if (static_cast<int>(code) == 18) {
        trace("You pressed menu button");
    }
}

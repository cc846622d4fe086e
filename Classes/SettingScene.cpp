/*
 * Shows three on/off switches and writes a change through at once, so closing has nothing to save.
 * init loads the panel, gives both buttons of a pair the same handler and shows the one that
 * matches UserInfo. A handler reads the stored value, flips it and swaps the buttons. The dialog
 * goes either through shop::popOut, which animates and pops the scene, or through close(), which
 * pops at once; m_closing makes sure that just one of them runs.
 */
#include "SettingScene.h"

#include "DialogKit.h"
#include "KernelGame.h"
#include "NodeTags.h"
#include "ShopCommon.h"
#include "TopGame.h"
#include "UserInfo.h"
#include "Utils.h"
#include "VisibleRect.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneFile.h"
#include "engine/ui/Widget.h"

using namespace engine;

namespace {

// Set on the panel root at the end of init, so that menuCloseCallback can find the node to
// animate.
const int kRootTag = tags::kDialogRoot;

// Keeps one button of a pair visible and the other hidden; a button the scene file lacks is
// skipped.
void show(ui::Widget* on, ui::Widget* off, bool isOn) {
    if (on) on->setVisible(isOn);
    if (off) off->setVisible(!isOn);
}

}  // namespace

Scene* SettingScene::scene(RenderTexture* snapshot, bool flip) {
    Scene* scene = Scene::create();
    DialogKit::addSnapshot(scene, snapshot, flip);
    if (SettingScene* layer = SettingScene::create()) scene->addChild(layer);
    return scene;
}

const char* SettingScene::levelBackground(int level) { return DialogKit::levelBackgroundName(level); }

bool SettingScene::init() {
    if (!Layer::init()) return false;
    setName("SettingScene");
    // The sheet has to be in memory before the panel that draws from it is built.
    shop::loadSheet();
    int z = 1000;
    DialogKit::addBackdrop(this, levelBackground(TopGame::m_level), VisibleRect::getScale(), z);
    ++z;

    Node* root = shop::loadPanel("SettingScene.csb", "setting_bg");
    if (!root) {
        log("SettingScene: SettingScene.csb did not load; the settings close");
        // init runs while the scene is still being built, before it is pushed, so a pop here would
        // take away the caller's scene. The timer puts the close off until this layer is running,
        // and init returns true so that the layer exists to run it.
        scheduleOnce([this](float) { close(); }, 0, "SettingScene.nofile");
        return true;
    }
    addChild(root, z);
    if (ActionTimeline* timeline = SceneFile::createTimeline("SettingScene.csb")) {
        root->runAction(timeline);
        timeline->gotoFrameAndPlay(0, 15, true);
    }

    // One handler serves both buttons: it goes by the stored setting, so it need not know which of
    // the two was tapped.
    auto music = [this](Ref* s) { menuMusicMenuCallback(s); };
    m_bt_music_on = DialogKit::onClick(root, "bt_setting_on_00", music, "SettingScene");
    m_bt_music_off = DialogKit::onClick(root, "bt_setting_off_00", music, "SettingScene");
    show(m_bt_music_on, m_bt_music_off, UserInfo::getMusic());

    auto sound = [this](Ref* s) { menuSoundMenuCallback(s); };
    m_bt_sound_on = DialogKit::onClick(root, "bt_setting_on_01", sound, "SettingScene");
    m_bt_sound_off = DialogKit::onClick(root, "bt_setting_off_01", sound, "SettingScene");
    show(m_bt_sound_on, m_bt_sound_off, UserInfo::getSound());

    auto notification = [this](Ref* s) { menuNotificationMenuCallback(s); };
    m_bt_notification_on = DialogKit::onClick(root, "bt_setting_on_02", notification, "SettingScene");
    m_bt_notification_off = DialogKit::onClick(root, "bt_setting_off_02", notification, "SettingScene");
    show(m_bt_notification_on, m_bt_notification_off, UserInfo::getNotification());

    DialogKit::onClick(
        root, "bt_cancel", [this](Ref* s) { menuCloseCallback(s); }, "SettingScene");

    root->setTag(kRootTag);
    shop::popIn(root);
    setKeyboardEnabled(true);
    return true;
}

void SettingScene::menuMusicMenuCallback(Ref*) {
    if (m_closing) return;
    DialogKit::playClick();
    if (UserInfo::getMusic()) {
        show(m_bt_music_on, m_bt_music_off, false);
        UserInfo::setMusic(false);
        KernelGame::music_on = false;
        Audio::getInstance()->stopBackgroundMusic();
    } else {
        show(m_bt_music_on, m_bt_music_off, true);
        UserInfo::setMusic(true);
        KernelGame::music_on = true;
        Audio::getInstance()->playBackgroundMusic("bgm.mp3", true);
    }
}

void SettingScene::menuSoundMenuCallback(Ref*) {
    if (m_closing) return;
    DialogKit::playClick();
    const bool on = !UserInfo::getSound();
    // Both the display and the flag follow the one value computed above, so they cannot drift
    // apart.
    show(m_bt_sound_on, m_bt_sound_off, on);
    UserInfo::setSound(on);
    KernelGame::sound_on = on;
}

// Changes the stored setting alone; unlike music and sound there is no KernelGame flag to keep in
// step.
void SettingScene::menuNotificationMenuCallback(Ref*) {
    if (m_closing) return;
    DialogKit::playClick();
    const bool on = !UserInfo::getNotification();
    show(m_bt_notification_on, m_bt_notification_off, on);
    UserInfo::setNotification(on);
}

void SettingScene::menuCloseCallback(Ref*) {
    if (m_closing) return;
    DialogKit::playClick();
    Node* root = Utils::seekNodeByTag(this, kRootTag);
    if (!root) {
        // Must run before m_closing is set, because close() returns at once when the flag is
        // already true.
        close();
        return;
    }
    // popOut pops the scene itself when its animation ends. The flag holds back taps and keys
    // until then; a second pop would also remove the screen underneath.
    m_closing = true;
    shop::popOut(root, true);
}

void SettingScene::onKeyReleased(EventKeyboard::KeyCode code, Event*) {
    if (m_closing) return;
    // only code 7 closes it: the phone's back key (6) leaves it open, as players know it
    if (static_cast<int>(code) == 7) close();
    else if (static_cast<int>(code) == 18) trace("You pressed menu button");
}

void SettingScene::close() {
    if (m_closing) return;
    m_closing = true;
    Director::getInstance()->popScene();
}

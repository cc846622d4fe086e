#include "SettingScene.h"

#include "KernelGame.h"
#include "MyAnimation.h"
#include "NodeTags.h"
#include "ShopCommon.h"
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
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneFile.h"
#include "engine/ui/Widget.h"

using namespace engine;

namespace {

const int kRootTag = tags::kDialogRoot;

void show(ui::Widget* on, ui::Widget* off, bool isOn)
{
    if (on)
        on->setVisible(isOn);
    if (off)
        off->setVisible(!isOn);
}

}  // namespace

Scene* SettingScene::scene(RenderTexture* snapshot, bool flip)
{
    Scene* scene = Scene::create();
    Sprite* picture = snapshot && snapshot->getTexture() ? Sprite::createWithTexture(snapshot->getTexture()) : nullptr;
    if (!picture)
        picture = Sprite::create();
    Size size = Director::getInstance()->getVisibleSize();
    picture->setPosition(size.width / 2, size.height / 2);
    picture->setFlippedY(flip);
    picture->setColor(Color3B(66, 66, 66));
    scene->addChild(picture);
    if (SettingScene* layer = SettingScene::create())
        scene->addChild(layer);
    return scene;
}

const char* SettingScene::levelBackground(int level)
{
    if (level <= 20)
        return "bg_m1.jpg";
    if (level <= 50)
        return "bg_m2.jpg";
    if (level <= 70)
        return "bg_m3.jpg";
    if (level <= 85)
        return "bg_m4.jpg";
    return "bg_m5.jpg";
}

bool SettingScene::init()
{
    if (!Layer::init())
        return false;
    setName("SettingScene");
    shop::loadSheet();
    Size size = Director::getInstance()->getVisibleSize();
    Vec2 origin = Director::getInstance()->getVisibleOrigin();
    Vec2 centre = origin + Vec2(size.width / 2, size.height / 2);
    const float scale = VisibleRect::getScale();
    int z = 1000;

    if (Sprite* bg = Sprite::create(levelBackground(TopGame::m_level))) {
        bg->setPosition(centre);
        bg->setColor(Color3B(66, 66, 66));
        bg->setScale(scale);
        addChild(bg, z);
    }
    ++z;

    Node* root = SceneFile::createNode("SettingScene.csb");
    if (!root) {
        log("SettingScene: SettingScene.csb did not load; the settings close");
        scheduleOnce([this](float) { close(); }, 0, "SettingScene.nofile");
        return true;
    }
    root->setAnchorPoint(Vec2(0.5f, 0.5f));
    root->setPosition(centre);
    addChild(root, z);
    if (ActionTimeline* timeline = SceneFile::createTimeline("SettingScene.csb")) {
        root->runAction(timeline);
        timeline->gotoFrameAndPlay(0, 15, true);
    }

    if (Node* panel = Utils::seekNodeByName(root, "setting_bg"))
        panel->setScale(scale);

    auto music = [this](Ref* s) { menuMusicMenuCallback(s); };
    m_bt_music_on = shop::wireButton("SettingScene", root, "bt_setting_on_00", music);
    m_bt_music_off = shop::wireButton("SettingScene", root, "bt_setting_off_00", music);
    show(m_bt_music_on, m_bt_music_off, UserInfo::getMusic());

    auto sound = [this](Ref* s) { menuSoundMenuCallback(s); };
    m_bt_sound_on = shop::wireButton("SettingScene", root, "bt_setting_on_01", sound);
    m_bt_sound_off = shop::wireButton("SettingScene", root, "bt_setting_off_01", sound);
    show(m_bt_sound_on, m_bt_sound_off, UserInfo::getSound());

    auto notification = [this](Ref* s) { menuNotificationMenuCallback(s); };
    m_bt_notification_on = shop::wireButton("SettingScene", root, "bt_setting_on_02", notification);
    m_bt_notification_off = shop::wireButton("SettingScene", root, "bt_setting_off_02", notification);
    show(m_bt_notification_on, m_bt_notification_off, UserInfo::getNotification());

    shop::wireButton("SettingScene", root, "bt_cancel", [this](Ref* s) { menuCloseCallback(s); });

    root->setTag(kRootTag);
    shop::popIn(root);
    setKeyboardEnabled(true);
    return true;
}

void SettingScene::menuMusicMenuCallback(Ref*)
{
    if (m_closing)
        return;
    shop::playSound("btn_click.mp3");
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

void SettingScene::menuSoundMenuCallback(Ref*)
{
    if (m_closing)
        return;
    shop::playSound("btn_click.mp3");
    const bool on = !UserInfo::getSound();
    show(m_bt_sound_on, m_bt_sound_off, on);
    UserInfo::setSound(on);
    KernelGame::sound_on = on;
}

void SettingScene::menuNotificationMenuCallback(Ref*)
{
    if (m_closing)
        return;
    shop::playSound("btn_click.mp3");
    const bool on = !UserInfo::getNotification();
    show(m_bt_notification_on, m_bt_notification_off, on);
    UserInfo::setNotification(on);
}

void SettingScene::menuCloseCallback(Ref*)
{
    if (m_closing)
        return;
    shop::playSound("btn_click.mp3");
    Node* root = Utils::seekNodeByTag(this, kRootTag);
    if (!root) {
        close();
        return;
    }
    m_closing = true;
    root->stopActionByTag(shop::kPopInTag);
    root->runAction(Sequence::create(CallFunc::create([] { shop::playSound("popup.mp3"); }),
                                     MyAnimation::getAction(ACTION_POPUP_CLOSE, 1.0f),
                                     CallFunc::create([] { Director::getInstance()->popScene(); }), nullptr));
}

void SettingScene::onKeyReleased(EventKeyboard::KeyCode code, Event*)
{
    if (m_closing)
        return;
    if (static_cast<int>(code) == 7)
        close();
    else if (static_cast<int>(code) == 18)
        log("You pressed menu button");
}

void SettingScene::close()
{
    if (m_closing)
        return;
    m_closing = true;
    Director::getInstance()->popScene();
}

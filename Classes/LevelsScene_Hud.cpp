// The level map's heads-up display (lives, refill timer, coins, side buttons, the
// folding settings panel) and the map's settings handlers with the sprite-built drawer.
#include <cmath>
#include <cstdio>

#include "BuyGoldScene.h"
#include "DialogKit.h"
#include "GetLifeScene.h"
#include "KernelGame.h"
#include "LevelsScene.h"
#include "MainScene.h"
#include "MyAnimation.h"
#include "MyJniHelper.h"
#include "UserInfo.h"
#include "Utils.h"
#include "VisibleRect.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/Transition.h"
#include "engine/scenefile/SceneFile.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/Widget.h"
#include "purchase/purchaseAPI.h"

using namespace engine;

namespace {

// The repeat is endless, so the swelling runs until the node's actions are stopped. The scale is
// passed in and not read from the node: the report button is set to 0.9 s but breathes with s.
void breathe(Node* node, float scale) {
    node->runAction(RepeatForever::create(MyAnimation::getAction(ACTION_BREATHE, scale)));
}

// A node of the display; a missing one is logged here, once, and skipped afterwards.
Node* hudNode(Node* root, const char* name) {
    // A null root skips the search and takes the same path as a missing name: it is logged and
    // null is returned, so callers test the result before use.
    Node* node = root ? Utils::seekNodeByName(root, name) : nullptr;
    if (!node) log("LevelsScene: \"LevelScene.csb\" has no node \"%s\"", name);
    return node;
}

// A null node is passed over in silence because hudNode has already logged it. A node that exists
// but is no widget gets a log line and no handler, and the rest of the display is still set up.
void bind(Node* node, std::function<void(Ref*)> handler) {
    if (auto* widget = dynamic_cast<ui::Widget*>(node)) {
        widget->addClickEventListener(std::move(handler));
    } else if (node) {
        log("LevelsScene: \"%s\" is not a button", node->getName().c_str());
    }
}

// The panel's music or sound overlay and label for a switch state.
void showSwitch(Node* root, const char* overlay, const char* label, bool on, const char* onText, const char* offText) {
    // The search goes through the panel first, so a node of the same name elsewhere in the display
    // is not picked. A null root leaves all three pointers null.
    Node* panel = root ? Utils::seekNodeByName(root, "map_setting_bg") : nullptr;
    Node* close = panel ? Utils::seekNodeByName(panel, overlay) : nullptr;
    Node* text = panel ? Utils::seekNodeByName(panel, label) : nullptr;
    // The overlay marks the off state, so its visibility is the reverse of the switch: with on
    // false it is shown beside offText.
    if (close) close->setVisible(!on);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s", on ? onText : offText);
    DialogKit::setText(text, buffer);
}

}  // namespace

// Needs m_visible_size and m_visible_origin filled in beforehand, since the positions are computed
// from them. If the layout fails to load, m_csb_root and the counter fields are left as they were,
// which is null at first; the handlers that look up the panel test m_csb_root for this.
void LevelsScene::setupCSBwin() {
    const float s = VisibleRect::getScale();
    const float W = m_visible_size.width;
    const float H = m_visible_size.height;

    Node* root = SceneFile::createNode("LevelScene.csb");
    if (!root) {
        log("LevelsScene: no heads-up display");
        return;
    }
    // The middle of the layout is put on the middle of the visible area; the (800 - W) / 2 shifts
    // below rely on this centring.
    root->setAnchorPoint(Vec2(0.5f, 0.5f));
    root->setPosition(m_visible_origin + Vec2(W / 2, H / 2));
    addChild(root, 1000);
    m_csb_root = root;

    if (Node* top = hudNode(root, "map_top")) top->setScale(s);
    m_nolimit_icon = hudNode(root, "nolimit_icon");
    m_txt_time = hudNode(root, "txt_time");
    m_lab_life_num = hudNode(root, "lab_life_num");
    m_txt_full = hudNode(root, "txt_full");
    m_txt_gold = hudNode(root, "txt_gold");

    if (Node* corona = hudNode(root, "btn_corona")) {
        corona->setScale(s);
        // Converts a screen x to the layout's own x, for a layout 800 wide centred on the screen.
        // With W = 640 the root's left edge lies at 320 - 400 = -80, so the wanted 71.1 becomes
        // 71.1 + 80 = 151.1 inside the root.
        corona->setPosition(Vec2(W / 9 + (800 - W) / 2, H / 5 * 4));
        breathe(corona, s);
        bind(corona, [this](Ref* sender) { menuClickCoronaCallback(sender); });
    }
    if (Node* facebook = hudNode(root, "btn_facebook")) {
        facebook->setScale(s);
        // Same column as the wheel button and 150 units under it: with H = 1280 the two stand at
        // 1024 and 874.
        facebook->setPosition(Vec2(W / 9 + (800 - W) / 2, H / 5 * 4 - 150));
        breathe(facebook, s);
        bind(facebook, [this](Ref* sender) { menuClickFacebook(sender); });
    }
    if (Node* report = hudNode(root, "btn_report")) {
        report->setScale(static_cast<float>(static_cast<double>(s) * 0.9));
        // Eight ninths of the width mirrors the left column at one ninth. With W = 640 that is
        // 568.9 on screen and 648.9 in the layout.
        report->setPosition(Vec2(W / 9 * 8 + (800 - W) / 2, H / 5 * 4 - 20));
        breathe(report, s);
        bind(report, [this](Ref* sender) { menuClickReportCallback(sender); });
    }
    if (Node* setting = hudNode(root, "setting_node")) {
        setting->setScale(s);
        setting->setPosition(Vec2(W / 8 + (800 - W) / 2, H / 10));
    }
    if (Node* button = hudNode(root, "btn_setting")) {
        // at the common scale like every breathing button: s to 1.05 s after its first swell
        breathe(button, s);
        bind(button, [this](Ref* sender) { menuClickSettingCallback(sender); });
    }
    Node* panel = hudNode(root, "map_setting_bg");
    if (panel) {
        // The value must stay under the 0.1 that menuClickSettingCallback tests, or the first tap
        // would fold the panel instead of opening it.
        panel->setScale(0.01f);  // starts folded
        bind(hudNode(panel, "btn_exit"), [this](Ref* sender) { menuClickExitCallback(sender); });
        bind(hudNode(panel, "btn_music"), [this](Ref* sender) { menuClickMusic(sender); });
        bind(hudNode(panel, "btn_sound"), [this](Ref* sender) { menuClickSound(sender); });
    }
    // The layout file knows nothing of the player's choice, so overlay and label are set from the
    // stored switches here, before any tap.
    showSwitch(root, "close_music", "lab_music", UserInfo::getMusic(), "Music On", "Music Off");
    showSwitch(root, "close_sound", "lab_sound", UserInfo::getSound(), "Sound On", "Sound Off");
    for (const char* name : {"btn_add_life", "btn_add_life_add"})
        bind(hudNode(root, name), [this](Ref* sender) { menuAddLifeCallback(sender); });
    for (const char* name : {"btn_add_gold", "btn_add_gold_add"})
        bind(hudNode(root, name), [this](Ref* sender) { menuAddGoldCallback(sender); });
    bind(hudNode(root, "btn_more"), [this](Ref* sender) { menuMoreGameCallback(sender); });
}

// Picks one of three states: unlimited shows the icon and the time, refilling shows the count and
// the time, full shows the count and the full text. For example, 3 lives of 5 gives count and
// time, while 5 of 5 gives count and full text.
void LevelsScene::refreshHud() {
    const int lives = purchaseAPI::getCurLives();
    const int max = purchaseAPI::getCurMaxLivesSpace();
    bool unlimited = purchaseAPI::isInUnlimitedTime();
    // Unlimited time takes precedence: with 2 lives of 5 during such a period refilling is false,
    // and the icon replaces the count.
    bool refilling = !unlimited && lives < max;
    if (m_nolimit_icon) m_nolimit_icon->setVisible(unlimited);
    if (m_txt_time) m_txt_time->setVisible(unlimited || refilling);
    if (m_lab_life_num) m_lab_life_num->setVisible(!unlimited);
    if (m_txt_full) m_txt_full->setVisible(!unlimited && !refilling);
    DialogKit::setNumber(m_lab_life_num, lives);
    int minutes = 0, seconds = 0;
    // Both numbers are filled in by reference; they start at zero so that the text below never
    // prints an unset value.
    purchaseAPI::getCurDisplayTime(minutes, seconds);
    char time[32];
    std::snprintf(time, sizeof time, "%d:%d", minutes, seconds);
    DialogKit::setText(m_txt_time, time);
    DialogKit::setNumber(m_txt_gold, purchaseAPI::getCoinsCounts("coins"));
}

void LevelsScene::menuClickCoronaCallback(Ref* sender) {
    // The dark layer exists while a map window is open, so a tap here is dropped before any sound
    // or button effect and no second window is started.
    if (m_mask_layer) return;
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    showCorona();
}

void LevelsScene::menuClickReportCallback(Ref* sender) {
    if (m_mask_layer) return;
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    showDailyReword();
}

// Folds or unfolds the panel. No flag records which state it is in: the current scale decides, so
// whatever sets this scale elsewhere also changes what the next tap does.
void LevelsScene::menuClickSettingCallback(Ref* sender) {
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    Node* panel = m_csb_root ? Utils::seekNodeByName(m_csb_root, "map_setting_bg") : nullptr;
    if (!panel) return;
    // A tap may come while the last scaling still runs; without this stop both actions would drive
    // the scale at once.
    panel->stopAllActions();
    // At the starting 0.01 the panel opens through 1.1 and 0.9 to 1.0 in 0.3 seconds. At 1.0, or
    // caught halfway at 0.5, it shrinks back to 0.01.
    if (static_cast<double>(panel->getScale()) < 0.1) {
        panel->runAction(Sequence::create(ScaleTo::create(0.1f, 1.1f), ScaleTo::create(0.1f, 0.9f),
                                          ScaleTo::create(0.1f, 1.0f), nullptr));
    } else {
        panel->runAction(ScaleTo::create(0.1f, 0.01f));
    }
}

void LevelsScene::menuClickExitCallback(Ref*) {
    DialogKit::playClick();
    // m_leaving is shared with the level tap and the back key, so whichever comes first changes
    // the scene and later requests end here.
    if (m_leaving) return;
    m_leaving = true;
    // Set before createScene runs, so the flag is already true while the main scene is being
    // built.
    MainScene::do_exit = true;
    Director::getInstance()->replaceScene(TransitionFade::create(0.2f, MainScene::createScene()));
}

void LevelsScene::menuAddLifeCallback(Ref*) {
    DialogKit::playClick();
    // Pushing keeps the map on the scene stack beneath the new page, to be returned to; m_leaving
    // is therefore left alone, unlike in the handlers that replace the scene.
    Director::getInstance()->pushScene(TransitionFade::create(0.0f, GetLifeScene::createScene()));
}

void LevelsScene::menuAddGoldCallback(Ref*) {
    DialogKit::playClick();
    Director::getInstance()->pushScene(TransitionFade::create(0.0f, BuyGoldScene::createScene()));
    MyJniHelper::sendEvent("open_gold_page");
}

// Bound to no control.
void LevelsScene::menuMenuCallback(Ref* sender) {
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    if (m_leaving) return;
    m_leaving = true;
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, MainScene::createScene()));
}

// Keeps four things in step: the stored choice, the running flag in KernelGame, the track itself
// and the panel's overlay and label. A new way to switch music has to update them all.
void LevelsScene::menuClickMusic(Ref* sender) {
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    if (UserInfo::getMusic()) {
        UserInfo::setMusic(false);
        KernelGame::music_on = false;
        Audio::getInstance()->stopBackgroundMusic();
        showSwitch(m_csb_root, "close_music", "lab_music", false, "Music On", "Music Off");
    } else {
        UserInfo::setMusic(true);
        KernelGame::music_on = true;
        Audio::getInstance()->playBackgroundMusic("bg.mp3", true);
        showSwitch(m_csb_root, "close_music", "lab_music", true, "Music On", "Music Off");
    }
}

void LevelsScene::menuClickSound(Ref* sender) {
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    // effects already playing finish; only later ones follow the switch
    bool on = !UserInfo::getSound();
    // The value is already the new state, so the stored switch, the running flag and the panel
    // take it unchanged.
    UserInfo::setSound(on);
    KernelGame::sound_on = on;
    showSwitch(m_csb_root, "close_sound", "lab_sound", on, "Sound On", "Sound Off");
}

void LevelsScene::menuClickFacebook(Ref* sender) {
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    MyJniHelper::gameShare(0);
    MyJniHelper::sendEvent("click_facebook");
}

namespace {

// Marks the point among the item's children, which also include its pictures, so that the
// notification handler and the drawer's layout can find it again.
const int kSwitchPointTag = 100;

Sprite* switchPicture(bool on) { return Sprite::createWithSpriteFrameName(on ? "switch_on.png" : "switch_off.png"); }

MenuItemSprite* makeSwitch(bool on, MenuItem::Callback handler) {
    // Normal and pressed states use the same picture, so a press does not alter the look. Two
    // sprites are made because a node can have just one parent.
    MenuItemSprite* item = MenuItemSprite::create(switchPicture(on), switchPicture(on), handler);
    if (!item) return nullptr;
    if (Sprite* point = Sprite::createWithSpriteFrameName("switch_point.png")) {
        point->setTag(kSwitchPointTag);
        // The point is shown in the off state and hidden in the on state; menuClickNotification
        // keeps to the same rule.
        point->setVisible(!on);
        item->addChild(point, 100);
    }
    return item;
}

}  // namespace

void LevelsScene::menuClickNotification(Ref* sender) {
    DialogKit::playClick();
    DialogKit::pressButton(sender);
    auto* item = dynamic_cast<MenuItemSprite*>(sender);
    if (!item) return;
    Node* point = item->getChildByTag(kSwitchPointTag);
    // Holds the state before the tap, hence the negations. If it was on, both pictures become the
    // off one, the point appears because on is still true, and false is stored.
    bool on = UserInfo::getNotification();
    item->setNormalImage(switchPicture(!on));
    item->setSelectedImage(switchPicture(!on));
    if (point) point->setVisible(on);
    UserInfo::setNotification(!on);
}

void LevelsScene::menuClickSettingArrow(Ref* sender) {
    DialogKit::playClick();
    auto* arrow = dynamic_cast<Node*>(sender);
    if (!arrow || !m_setting_win) return;
    // The arrow's rotation serves as the drawer's state: 180 means closed, 0 means open. The
    // half-degree tolerance avoids an exact comparison of floats.
    if (std::fabs(arrow->getRotation() - 180.f) < 0.5f) {
        arrow->setRotation(0);
        // Slides in to 0, rebounds to -20 and settles at 0, in 0.3 seconds altogether. The arrow
        // has turned already, so a tap during the slide counts as one on an open drawer.
        m_setting_win->runAction(Sequence::create(MoveTo::create(0.1f, Vec2(0, 0)), MoveTo::create(0.1f, Vec2(-20, 0)),
                                                  MoveTo::create(0.1f, Vec2(0, 0)), nullptr));
    } else {
        arrow->setRotation(180);
        m_setting_win->runAction(MoveTo::create(0.1f, Vec2(-440, 0)));
    }
}

// Shown by no control: the drawer's Twitter and Google+ items and the share handlers.
void LevelsScene::menuClickTwitter(Ref*) { DialogKit::playClick(); }
void LevelsScene::menuClickGooglePlus(Ref*) { DialogKit::playClick(); }
void LevelsScene::menuClickShareToFacebook(Ref*) { DialogKit::playClick(); }
void LevelsScene::menuClickShareToTwitter(Ref*) { DialogKit::playClick(); }

// Built by no control; the settings panel of the display covers music and sound.
void LevelsScene::setupSettingWin() {
    const float H = m_visible_size.height;
    Sprite* container = Sprite::create();
    // Matches the closed position used by menuClickSettingArrow. The container is what moves, and
    // the background with its rows rides along as its children.
    container->setPosition(Vec2(-440, 0));
    addChild(container, 100);
    m_setting_win = container;

    Sprite* bg = Sprite::createWithSpriteFrameName("bg_setting_win.png");
    if (!bg) {
        log("LevelsScene: no settings drawer picture");
        return;
    }
    const float W = bg->getContentSize().width, h = bg->getContentSize().height;
    // Leaves 110 units above the picture: with H = 1280 and h = 600 the centre is at 870 and the
    // top edge at 1170. The left edge lies 5 units outside the container's origin.
    bg->setPosition(Vec2(W / 2 - 5, H - 110 - h / 2));
    container->addChild(bg);

    MenuItemSprite* arrow = MenuItemSprite::create(Sprite::createWithSpriteFrameName("setting_arrow.png"),
                                                   Sprite::createWithSpriteFrameName("setting_arrow.png"),
                                                   [this](Ref* sender) { menuClickSettingArrow(sender); });
    if (arrow) {
        arrow->setPosition(bg->getPosition() + Vec2(W / 2 + 40, 200));
        // Has to agree with the container starting at -440, because the arrow handler reads 180 as
        // closed and opens the drawer on the first tap.
        arrow->setRotation(180);
        arrow->runAction(
            RepeatForever::create(Sequence::create(ScaleTo::create(1, 1.1f), ScaleTo::create(1, 1.0f), nullptr)));
        m_setting_arrow = arrow;
        Menu* menu = Menu::create(arrow);
        // With the menu at its parent's origin, an item's position counts directly in the
        // background's coordinates.
        menu->setPosition(Vec2::ZERO);
        bg->addChild(menu);
    }

    auto social = [&](const char* normal, const char* pressed, float x, MenuItem::Callback handler) {
        MenuItemSprite* item = MenuItemSprite::create(Sprite::createWithSpriteFrameName(normal),
                                                      Sprite::createWithSpriteFrameName(pressed), handler);
        if (item) item->setPosition(Vec2(x, h / 2 + 155));
        return item;
    };
    // Google+ and Twitter are made but never shown: they sit in no menu.
    RefPtr<MenuItemSprite> google = social("ui_small1/btn_g_01.png", "ui_small1/btn_g_02.png", W / 2 - 150,
                                           [this](Ref* sender) { menuClickGooglePlus(sender); });
    // With no parent to own the item, the RefPtr alone keeps it, and lets go of it when this
    // function returns.
    RefPtr<MenuItemSprite> twitter = social("ui_small1/btn_t_01.png", "ui_small1/btn_t_02.png", W / 2 + 150,
                                            [this](Ref* sender) { menuClickTwitter(sender); });
    if (MenuItemSprite* facebook = social("ui_small1/btn_f_01.png", "ui_small1/btn_f_02.png", W / 2,
                                          [this](Ref* sender) { menuClickFacebook(sender); })) {
        Menu* menu = Menu::create(facebook);
        menu->setPosition(Vec2::ZERO);
        bg->addChild(menu);
    }

    struct Row {
        // Distance of the row below the middle of the background. Rows are 102 apart, so with h =
        // 600 they stand at 268, 166 and 64.
        float dy;
        const char* label;
        bool on;
        MenuItem::Callback handler;
    };
    const Row rows[] = {
        {32, "txt_music.png", UserInfo::getMusic(), [this](Ref* sender) { menuClickMusic(sender); }},
        {134, "txt_sound.png", UserInfo::getSound(), [this](Ref* sender) { menuClickSound(sender); }},
        {236, "txt_notification.png", UserInfo::getNotification(),
         [this](Ref* sender) { menuClickNotification(sender); }},
    };
    // Made just to be measured and never added to a node. Its height places the sound label and
    // the switches of all rows; if the picture is missing, zero is used.
    Sprite* musicLabel = Sprite::createWithSpriteFrameName("txt_music.png");
    const float musicHeight = musicLabel ? musicLabel->getContentSize().height : 0;
    for (const Row& row : rows) {
        Sprite* rowBg = Sprite::createWithSpriteFrameName("setting_item_bg.png");
        // A missing row picture drops this row alone; a missing label further down still leaves
        // the row its switch.
        if (!rowBg) continue;
        rowBg->setPosition(Vec2(W / 2 - 35, h / 2 - row.dy));
        bg->addChild(rowBg);
        Sprite* label = Sprite::createWithSpriteFrameName(row.label);
        if (label) {
            // The music and notification labels use this height. The sound row is recognised by
            // comparing pointers, which works because row refers to the very entries of rows.
            float own = label->getContentSize().height;
            // the sound row's label sits at the music label's height
            float height = row.label == rows[1].label ? musicHeight : own;
            label->setPosition(Vec2(250, height / 2));
            rowBg->addChild(label);
        }
        MenuItemSprite* item = makeSwitch(row.on, row.handler);
        if (!item) continue;
        // Uses the music label's height and not the row's own, so that the switches sit at the
        // same height in their rows whatever the label pictures measure.
        item->setPosition(Vec2(250, musicHeight / 2));
        if (Node* point = item->getChildByTag(kSwitchPointTag))
            point->setPosition(Vec2(245, rowBg->getContentSize().height / 2));
        Menu* menu = Menu::create(item);
        menu->setPosition(Vec2::ZERO);
        rowBg->addChild(menu);
    }
}

// The promotion views of the ad client: banner, exit, icon, pause, fail, loading
// and full-screen. Each takes the next entry of its own rotation and skips
// entries whose picture is not in the writable folder.
#include <climits>

#include "AppDelegate.h"
#include "MyJniHelper.h"
#include "StageFileUtils.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/Transition.h"
#include "norrim/AdScene.h"
#include "norrim/SDK.h"

namespace norrim {

namespace {

// Node tags start far above the slot numbers 0 to kMaxAds - 1 that items carry, so a container's
// tag is never taken for a slot. Only the banner and exit views remove their earlier node by tag
// before adding a new one.
constexpr int kZOrder = 1000000;
constexpr int kTagBanner = 1000000;
constexpr int kTagExit = 1000001;
constexpr int kTagLoading = 1000002;
constexpr int kTagIcon = 1000003;
constexpr int kTagPause = 1000004;
constexpr int kTagFail = 1000005;

// Keys of the two rotation counters kept in storage, so exit and loading carry on in the next run
// where this one stopped.
const char* const kExitNum = "exit_num";
const char* const kLoadingNum = "loading_num";
const char* const kDeveloperPage = "market://dev?id=NORRIM+PLAY";

// With the menu at zero, an item's position counts directly in the coordinates of the node the
// menu is added to.
engine::Menu* menuAtOrigin(engine::MenuItem* item) {
    engine::Menu* menu = engine::Menu::create(item);
    if (menu) menu->setPosition(engine::Vec2::ZERO);
    return menu;
}

// To 0.9 over 1 s and back, for ever.
engine::Action* pulse() {
    return engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(1.0f, 0.9f), engine::ScaleTo::create(1.0f, 1.0f)));
}

// Each placed item carries the slot it shows in its tag, so a tap opens the app
// on that item even when the view has placed others since.
void takeSlot(engine::Ref* sender, int& cur) {
    // A sender that is no node, or whose tag is outside the table, leaves cur alone, so the tap
    // falls back to the slot the view picked last.
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (item && item->getTag() >= 0 && item->getTag() < kMaxAds) cur = item->getTag();
}

}  // namespace

// Sets cur to the slot returned and next to the one after it. An empty slot restarts the rotation:
// with three entries and next at 3, slot 3 is empty, so slot 0 is returned with cur 0 and next 1.
// Null comes back only when slot 0 is empty too. Afterwards next lies in 1..kMaxAds, and kMaxAds
// itself wraps on the following call.
AdModel* SDK::pick(engine::RefPtr<AdModel>* table, int& next, int& cur) {
    cur = next;
    AdModel* ad = nullptr;
    // A slot outside the table (a stored counter from elsewhere) counts as empty.
    if (next >= 0 && next < kMaxAds) {
        ad = table[next];
        ++next;
    }
    if (!ad) {
        next = 0;
        cur = 0;
        ad = table[0];
        next = 1;
    }
    return ad;
}

// Views pass the result of pick() without testing it and read the entry only once an item has come
// back. They therefore rely on a null entry giving no texture here.
engine::MenuItemSprite* SDK::makeItem(AdModel* ad, int kind, const engine::MenuItem::Callback& callback) {
    engine::Texture2D* texture = loadPicture(ad, kind, false);
    if (!texture) return nullptr;
    return engine::MenuItemSprite::create(engine::Sprite::createWithTexture(texture),
                                          engine::Sprite::createWithTexture(texture), callback);
}

// ---- banner ----

void SDK::showBanner(engine::Node* node) {
    engine::trace("showBanner......");
    if (!node) return;
    // Dropping the timer of that name first keeps a repeated call from leaving two on the node,
    // which would double the tick rate. The callback asks for the client at each tick because
    // destroyInstance() may have ended the one that set the timer.
    node->unschedule("norrim_updateBanner");
    node->schedule([node](float dt) { SDK::getInstance()->updateBanner(node, dt); }, 1.0f, "norrim_updateBanner");
}

// status is the busy flag shared with showExit() and showAd(): 1 while one of them is placing
// something. Holding it here makes those two return at once if they are called during the update.
void SDK::updateBanner(engine::Node* node, float) {
    if (status != 0) return;  // skipped ticks do not count
    status = 1;
    updateBannerImage(node);
    status = 0;
}

void SDK::hideBanner() {
    engine::trace("hideBanner......");
    hideAdmobBanner();
}

void SDK::updateBannerImage(engine::Node* node) {
    m_banner_tick_flag = false;
    // Restarting at 4 avoids integer overflow and lands on a due tick, so the banner cycle carries
    // on at once.
    m_banner_tick = m_banner_tick == INT_MAX ? 4 : m_banner_tick + 1;
    // At one tick a second the banner is due at ticks 4, 34, 64 and so on: first after about four
    // seconds, then every thirty.
    if (m_banner_tick % 30 != 4) return;
    // The wait counts due ticks, not seconds. A wait of 4 set at tick 34 skips 64, 94 and 124 and
    // lets 154 through.
    if (m_banner_wait > 0) --m_banner_wait;
    if (m_banner_wait > 0) return;
    engine::trace("updateBannerImage......");

    // Past the last slot (after a full table) counts as an empty slot, so the rotation goes on.
    m_banner_cur = m_banner_next;
    AdModel* ad = nullptr;
    if (m_banner_next >= 0 && m_banner_next < kMaxAds) {
        ad = m_ads[m_banner_next];
        ++m_banner_next;
    }
    // This is pick() written out, because the network banner is offered the place between finding
    // the end and wrapping. If it accepts, the next counter is already 0, so the own entries
    // resume from slot 0 after the wait. If it declines, slot 0 is shown now.
    if (!ad) {
        m_banner_next = 0;
        if (showAdmobBanner()) {
            m_banner_wait = 4;
            if (node) node->removeChildByTag(kTagBanner);
            return;
        }
        m_banner_cur = 0;
        ad = m_ads[0];
        m_banner_next = 1;
        if (!ad) {
            engine::log("banner not found");
            return;
        }
    }
    engine::MenuItemSprite* item =
        makeItem(ad, kKindBanner, [](engine::Ref* sender) { SDK::getInstance()->menuBannerCallback(sender); });
    // The rotation has already moved on, so the next due tick tries another entry. The banner now
    // on the node stays, since it is removed only further down.
    if (!item) {
        engine::log("sp_b is null");
        showAdmobBanner();
        return;
    }
    if (!node) return;
    item->setTag(m_banner_cur);
    m_banner_shown = true;
    hideAdmobBanner();
    reportInfo(ad->m_package_name, kKindBanner);
    node->removeChildByTag(kTagBanner);
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::Size picture = item->getContentSize();
    // Fits the width and keeps the proportions. A 640x100 picture on a 720 wide screen gets scale
    // 1.125, is drawn 112.5 high and has its centre at y 56.25.
    float s = visible.width / picture.width;
    item->setScale(s);
    // Its lower edge on the node's lower edge, at the scale it is shown.
    item->setPosition(engine::Vec2(visible.width / 2, picture.height * s / 2));
    node->addChild(menuAtOrigin(item), kZOrder, kTagBanner);
}

// ---- exit ----

void SDK::showExit(engine::Node* node) {
    // With nothing to show, the exit request ends the application directly, even while another
    // view holds the busy flag.
    if (ad_length == 0 || !m_has_exit_ad) {
        AppDelegate::endApplication();
        return;
    }
    engine::trace("showExit..............");
    if (status == 1) return;
    // Each return from here on has to put status back to 0. Left at 1, it would stop the banner
    // updates, this view and showAd().
    status = 1;
    // The slot comes from "exit_num" on every try; one outside the table wraps in pick().
    for (int t = 1;; ++t) {
        engine::trace("findCount..............%d,%d", t, m_exit_next);
        // Bounds the search when no picture loads: with three entries there are 13 tries, and the
        // 14th pass ends the application instead of showing a dialog.
        if (t > ad_length + 10) {
            status = 0;
            AppDelegate::endApplication();
            return;
        }
        // The stored counter replaces the member on each try, so progress counts only once it is
        // saved.
        m_exit_next = StageFileUtils::getIntegerDataFromSD(kExitNum, 0);
        AdModel* ad = pick(m_ads, m_exit_next, m_exit_cur);
        engine::MenuItemSprite* picture =
            makeItem(ad, kKindExit, [](engine::Ref* sender) { SDK::getInstance()->menuExitCallback(sender); });
        if (!picture) {
            if (m_exit_next >= ad_length + 1) {
                status = 0;
                return;
            }
            // Without this save the next try would read the old counter again and pick the same
            // entry whose picture is missing.
            StageFileUtils::saveIntegerDataToSD(kExitNum, m_exit_next);
            continue;
        }
        picture->setTag(m_exit_cur);
        m_has_exit_ad = true;
        reportInfo(ad->m_package_name, kKindExit);
        StageFileUtils::saveIntegerDataToSD(kExitNum, m_exit_next);
        if (!node) {
            status = 0;
            return;
        }
        node->removeChildByTag(kTagExit);
        engine::Size visible = engine::Director::getInstance()->getVisibleSize();
        engine::Vec2 c(visible.width / 2, visible.height / 2);
        float s = visible.width / picture->getContentSize().width;
        picture->setScale(s);
        picture->setPosition(c);
        // Picture and buttons go into one menu, so that menuCancelCallback() can take the whole
        // dialog away by removing the item's parent.
        std::vector<engine::MenuItem*> items{picture};
        auto button = [&](const char* file, float dx, engine::MenuItem::Callback callback) {
            engine::MenuItemImage* b = engine::MenuItemImage::create(file, file, callback);
            if (!b) return;
            // Offset from the picture's centre that puts the button's lower edge 5 above the
            // picture's. For a picture 960 high at scale 0.5 and a button 60 high: -240 + 30 + 5 =
            // -205.
            float y = -(picture->getContentSize().height * s) / 2 + b->getContentSize().height / 2 + 5;
            b->setPosition(c + engine::Vec2(dx, y));
            items.push_back(b);
        };
        button("btn_yes.png", -100, [](engine::Ref* sender) { SDK::getInstance()->menuCloseCallback(sender); });
        button("btn_no.png", 100, [](engine::Ref* sender) { SDK::getInstance()->menuCancelCallback(sender); });
        engine::Menu* menu = engine::Menu::createWithArray(items);
        menu->setPosition(engine::Vec2::ZERO);
        node->addChild(menu, kZOrder, kTagExit);
        status = 0;
        return;
    }
}

// ---- icon, pause, fail ----

engine::MenuItemSprite* SDK::placeRotating(int kind, int& next, int& cur, bool& shown, bool logCurrent) {
    // next, cur and shown are the calling view's own members, so the icon, pause and fail
    // rotations advance independently.
    if (ad_length == 0) return nullptr;
    for (int t = 1;; ++t) {
        if (t > ad_length + 10) return nullptr;
        // Until the view has shown something, reaching the end of the entries ends the search:
        // with three entries and no pictures, slots 0, 1 and 2 are tried and then next is 3. Once
        // something was shown, pick() may wrap to slot 0 and the try limit applies.
        if (next >= ad_length && !shown) return nullptr;
        AdModel* ad = pick(m_ads, next, cur);
        if (logCurrent) engine::trace("showIconAdCurrNum..............%d,%d", cur, next);
        engine::MenuItem::Callback callback;
        // The icon has its own callback because a tap also moves it to the next picture. The other
        // views share one and tell it their kind.
        if (kind == kKindIcon) callback = [](engine::Ref* sender) { SDK::getInstance()->menuIconCallback(sender); };
        else callback = [kind](engine::Ref* sender) { SDK::getInstance()->menuAdCallback(sender, kind); };
        engine::MenuItemSprite* item = makeItem(ad, kind, callback);
        if (item) {
            item->setTag(cur);
            shown = true;
            reportInfo(ad->m_package_name, kind);
            iconAdMenuItem = item;
            return item;
        }
        if (next >= ad_length + 1) return nullptr;
    }
}

void SDK::showIconAd(engine::Node* node, const engine::Vec2& p) {
    engine::trace("showIconAd..............");
    if (!node) return;
    engine::MenuItemSprite* item = placeRotating(kKindIcon, m_icon_next, m_icon_cur, m_icon_shown, true);
    if (!item) return;
    engine::Node* shadow = engine::Sprite::create("icon_shadow.png");
    // Without the shadow picture a plain node of the item's size takes its place. The centred
    // anchor keeps p the middle of the icon.
    if (!shadow) {
        shadow = engine::Node::create();
        shadow->setContentSize(item->getContentSize());
        shadow->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    }
    shadow->setPosition(p);
    node->addChild(shadow, kZOrder, kTagIcon);
    shadow->runAction(pulse());
    engine::Size size = shadow->getContentSize();
    // The item is a child of the shadow, so it pulses with it and its position counts from the
    // shadow's corner: in a 120x120 shadow it sits at (60, 60).
    item->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    shadow->addChild(menuAtOrigin(item));
}

void SDK::showPauseAd(engine::Node* node, const engine::Vec2& p) {
    engine::trace("showPauseAd..............");
    if (!node) return;
    engine::MenuItemSprite* item = placeRotating(kKindPause, m_pause_next, m_pause_cur, m_pause_shown, false);
    if (!item) return;
    // The item pulses rather than its menu, so it scales about its own position and not about the
    // menu's origin.
    item->runAction(pulse());
    item->setPosition(p);
    node->addChild(menuAtOrigin(item), kZOrder, kTagPause);
}

void SDK::showFailAd(engine::Node* node, const engine::Vec2& p) {
    engine::trace("showFailAd..............");
    if (!node) return;
    engine::MenuItemSprite* item = placeRotating(kKindFail, m_fail_next, m_fail_cur, m_fail_shown, false);
    if (!item) return;
    item->setPosition(p);
    node->addChild(menuAtOrigin(item), kZOrder, kTagFail);
}

// ---- loading: the cached table, so it can show before the fresh configuration is in ----

void SDK::showLoadingAd(engine::Node* node, const engine::Vec2& p) {
    engine::trace("showLoadingAd..............");
    if (!node || m_cached_count == 0 || !m_has_loading_ad) return;
    // Each try moves the rotation on by one, so the table bounds the tries.
    for (int tries = 0; tries <= kMaxAds + 1; ++tries) {
        // Tests the counter left by the previous call or try, before the stored one is read. After
        // the last cached entry has been shown, this client shows no more loading pictures. One
        // starting with the counter at 0 reads the stored value, and pick() wraps it to slot 0.
        if (m_loading_next >= m_cached_count) return;
        m_loading_next = StageFileUtils::getIntegerDataFromSD(kLoadingNum, 0);
        AdModel* ad = pick(m_oldads, m_loading_next, m_loading_cur);
        engine::MenuItemSprite* item = makeItem(
            ad, kKindLoading, [](engine::Ref* sender) { SDK::getInstance()->menuAdCallback(sender, kKindLoading); });
        if (item) {
            item->setTag(m_loading_cur);
            StageFileUtils::saveIntegerDataToSD(kLoadingNum, m_loading_next);
            reportInfo(ad->m_package_name, kKindLoading);
            iconAdMenuItem = item;
            item->setPosition(p);
            node->addChild(menuAtOrigin(item), kZOrder, kTagLoading);
            return;
        }
        if (m_loading_next >= m_cached_count + 1) return;
        // Saved before the next try for the same reason as in showExit(): the counter is read back
        // from storage each time.
        StageFileUtils::saveIntegerDataToSD(kLoadingNum, m_loading_next);
    }
}

// ---- full screen ----

void SDK::showAd() {
    if (status == 1) return;
    status = 1;
    m_show_count = m_show_count == INT_MAX ? 1 : m_show_count + 1;
    engine::trace("showADPNum=!!!!!!!!!!!!!!!!!!!!!! %d,^^^^ adscare = %d", m_show_count, ad_scale);
    // ad_scale was clamped to 0..kMaxAdScale when it was read.
    if (ad_scale == 0 && showAdmobAd()) {
        status = 0;
        return;
    }
    // With ad_scale 2 the network is asked first on calls 1 and 2, and call 3 goes straight to an
    // own entry. A scale of 0 makes this remainder 0 on each call, hence the separate test above.
    // When the network declines, an own entry is tried anyway.
    if (m_show_count % (ad_scale + 1) != 0 && showAdmobAd()) {
        status = 0;
        return;
    }
    // A slot outside the table (past a full one) wraps in pick() rather than ending the rotation.
    AdModel* ad = pick(m_ads, m_full_next, m_full_cur);
    if (!ad) {
        engine::log("ad not found");
    } else if (engine::MenuItemSprite* item = makeItem(
                   ad, kKindFull, [](engine::Ref* sender) { SDK::getInstance()->menuAdClickCallback(sender); })) {
        item->setTag(m_full_cur);
        hideAdmobAd();
        reportInfo(ad->m_package_name, kKindFull);
        engine::Size visible = engine::Director::getInstance()->getVisibleSize();
        engine::Size picture = item->getContentSize();
        item->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
        // Width and height are scaled separately so the picture fills the screen, at the cost of
        // its proportions: 640x960 on 720x1280 gives 1.125 and about 1.33.
        item->setScaleX(visible.width / picture.width);
        item->setScaleY(visible.height / picture.height);
        engine::Director::getInstance()->pushScene(
            engine::TransitionFade::create(0.5f, AdScene::scene(menuAtOrigin(item))));
    }
    status = 0;
}

// ---- taps ----

void SDK::openURLByNum(int* slot, int kind) {
    if (!slot) return;
    engine::trace("openURLByNum:%d", *slot);
    // The range test must come before the table is indexed. A bad or empty slot is written back as
    // 0 through the pointer. A loading item from cached slot 7, tapped when the fresh table has
    // five entries, opens the link of slot 0.
    if (*slot < 0 || *slot >= kMaxAds || !m_ads[*slot]) *slot = 0;
    AdModel* ad = m_ads[*slot];
    if (ad && !ad->m_store_url.empty()) openURL(ad->m_store_url, ad->m_package_name, kind);
}

void SDK::menuBannerCallback(engine::Ref* sender) {
    takeSlot(sender, m_banner_cur);
    openURLByNum(&m_banner_cur, kKindBanner);
}

void SDK::menuExitCallback(engine::Ref* sender) {
    takeSlot(sender, m_exit_cur);
    openURLByNum(&m_exit_cur, kKindExit);
}

void SDK::menuAdClickCallback(engine::Ref* sender) {
    takeSlot(sender, m_full_cur);
    openURLByNum(&m_full_cur, kKindFull);
}

void SDK::menuAdCallback(engine::Ref* sender, int kind) {
    // The loading slot counts in the cached table; its link is looked up in the fresh one.
    int* cur = kind == kKindLoading ? &m_loading_cur
               : kind == kKindPause ? &m_pause_cur
               : kind == kKindFail  ? &m_fail_cur
                                    : nullptr;
    // Banner, exit, full-screen and icon taps have callbacks of their own. Any kind without a
    // counter above is ignored.
    if (!cur) return;
    takeSlot(sender, *cur);
    openURLByNum(cur, kind);
}

void SDK::menuIconCallback(engine::Ref* sender) {
    takeSlot(sender, m_icon_cur);
    // The link must open before pick() overwrites m_icon_cur. Tapping an icon on slot 1 with the
    // next counter at 2 opens slot 1, then shows slot 2 if its picture loads.
    openURLByNum(&m_icon_cur, kKindIcon);
    AdModel* ad = pick(m_ads, m_icon_next, m_icon_cur);
    engine::trace("showIconAdCurrNum..............%d,%d", m_icon_cur, m_icon_next);
    engine::Texture2D* texture = loadPicture(ad, kKindIcon, false);
    // The icon keeps its old picture and tag although m_icon_cur has moved on. The next tap
    // restores the right slot from the tag.
    if (!texture) return;
    reportInfo(ad->m_package_name, kKindIcon);
    // The tapped icon takes the next picture; another view's item may have been placed since.
    auto* item = dynamic_cast<engine::MenuItemSprite*>(sender);
    if (!item) item = iconAdMenuItem.get();
    if (item) {
        item->setNormalImage(engine::Sprite::createWithTexture(texture));
        item->setTag(m_icon_cur);
    }
}

void SDK::menuCloseCallback(engine::Ref*) { AppDelegate::endApplication(); }

// The parent is the dialog's menu, so picture and both buttons go together. showExit() released
// the busy flag when it placed them, so there is nothing to reset.
void SDK::menuCancelCallback(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (item && item->getParent()) item->getParent()->removeFromParentAndCleanup(true);
}

void SDK::menuExitCallback2(engine::Ref*) { openURL(kDeveloperPage, "com.norrimplay", kKindFull); }

// ---- hooks: no mobile-ads network; links go to the host ----

bool SDK::showAdmobAd() { return false; }

void SDK::hideAdmobAd() {}

// The false result makes updateBannerImage() wrap to slot 0 at once instead of waiting out four
// due ticks.
bool SDK::showAdmobBanner() { return false; }

void SDK::hideAdmobBanner() {}

bool SDK::getNetState() { return false; }

void SDK::openURL(const std::string& link, const std::string&, int) {
    if (!link.empty()) MyJniHelper::jumpToUrl(link);
}

// The views call this once a picture has loaded but before its item is on a node; showExit() does
// so even when it is given no node.
void SDK::reportInfo(const std::string&, int) {}

}  // namespace norrim

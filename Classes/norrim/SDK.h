#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "engine/MenuItem.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "norrim/AdModel.h"

namespace engine {
class Sprite;
class Texture2D;
namespace network {
class HttpClient;
class HttpResponse;
}  // namespace network
}  // namespace engine

namespace norrim {

// The ad service's base address without a trailing slash; empty in the shipped
// game, and an empty address makes no request.
std::string getDomain();
// Tests and the desktop host point the client at a server of their own. Only an
// http:// or https:// address is taken; anything else leaves the client silent.
bool setDomain(const std::string& address);
std::string getAppId();

// What one request may cost. The configuration is small; a picture is bounded.
struct RequestLimits {
    double connectSeconds = 10;
    double configSeconds = 20;   // the whole configuration transfer
    double pictureSeconds = 60;  // the whole transfer of one picture
    size_t configBytes = 64 * 1024;
    size_t pictureBytes = 2 * 1024 * 1024;
    // All the pictures in the writable folder together (and those of a load on their way):
    // past it the oldest go, and a load keeps no more than fits.
    size_t cacheBytes = 64 * 1024 * 1024;
};
const RequestLimits& requestLimits();
void setRequestLimits(const RequestLimits& limits);

constexpr int kMaxAds = 50;
// Larger pictures are refused before they are decoded.
constexpr int kMaxPictureSide = 2048;
// Ticks (seconds) to wait after a failed configuration load: doubling from the first, up to the last.
constexpr int kFirstRetryTicks = 2;
constexpr int kLastRetryTicks = 300;
// Failed configuration loads after which a run stops asking.
constexpr int kMaxConfigAttempts = 10;
// Highest "ad_scale" taken from a configuration (it is a rotation length).
constexpr int kMaxAdScale = 100;

// The cross-promotion client: fetches the ad configuration and pictures into the
// writable folder and shows the promotions. A node only so that it can be the
// target of its answers; it is never added to a scene.
class SDK : public engine::Node {
public:
    static SDK* getInstance();
    // Forgets the client and its tables, as at the start of a new run (tests).
    static void destroyInstance();

    static SDK* sdk;
    static engine::RefPtr<AdModel> m_ads[kMaxAds];
    static engine::RefPtr<AdModel> m_oldads[kMaxAds];
    static int ad_length;
    static int ad_scale;
    static int ad_ver;
    static int status;
    // The item most recently placed by the icon, pause, fail or loading view, kept alive here.
    static engine::RefPtr<engine::MenuItemSprite> iconAdMenuItem;

    // ---- configuration and picture cache ----
    void initConfig(engine::Node* node);
    void updateRes(float dt);
    void downConfig();
    void down(const std::string& url, const std::string& tag);
    void onGetFinished(engine::network::HttpClient* client, engine::network::HttpResponse* response);
    int getAdVersion();
    void loadAds(int oldVersion);
    void downImage(AdModel* cached, AdModel* fresh);
    engine::Sprite* getImage(AdModel* ad, int kind);

    // True once a configuration answer has been read and its pictures settled;
    // from then on the request tick only logs.
    bool isLoaded() const { return m_loaded; }
    // A configuration request or pictures are on their way.
    bool isBusy() const { return m_config_in_flight || !m_picture_tags.empty(); }
    // Configuration answers (or their pictures) that failed in this run.
    int failedLoads() const { return m_failed_loads; }

    // ---- promotion views ----
    void showBanner(engine::Node* node);
    // Unused: kept because the game's interface names it.
    void hideBanner();
    void updateBanner(engine::Node* node, float dt);
    void updateBannerImage(engine::Node* node);
    void showExit(engine::Node* node);
    void showIconAd(engine::Node* node, const engine::Vec2& p);
    void showPauseAd(engine::Node* node, const engine::Vec2& p);
    void showFailAd(engine::Node* node, const engine::Vec2& p);
    void showLoadingAd(engine::Node* node, const engine::Vec2& p);
    void showAd();

    void openURLByNum(int* slot, int kind);
    void menuBannerCallback(engine::Ref* sender);
    void menuExitCallback(engine::Ref* sender);
    void menuAdClickCallback(engine::Ref* sender);
    void menuAdCallback(engine::Ref* sender, int kind);
    void menuIconCallback(engine::Ref* sender);
    void menuCloseCallback(engine::Ref* sender);
    void menuCancelCallback(engine::Ref* sender);
    // Unused: kept because the game's interface names it.
    void menuExitCallback2(engine::Ref* sender);

    // ---- hooks for a mobile-ads network, the link opener and the impression report ----
    bool showAdmobAd();
    void hideAdmobAd();
    bool showAdmobBanner();
    void hideAdmobBanner();
    // Unused: kept because the game's interface names it.
    bool getNetState();
    void openURL(const std::string& link, const std::string& packageId, int kind);
    void reportInfo(const std::string& packageId, int kind);

    // Rotation state of the views (what the stored "exit_num" and "loading_num" mirror).
    int m_exit_next = 0;
    int m_full_next = 0;
    int m_banner_next = 0;
    int m_loading_next = 0;
    int m_icon_next = 0;
    int m_pause_next = 0;
    int m_fail_next = 0;
    bool m_fail_shown = false;
    bool m_pause_shown = false;
    bool m_banner_shown = false;
    bool m_has_exit_ad = false;
    bool m_icon_shown = false;
    bool m_has_loading_ad = false;
    bool m_banner_tick_flag = false;
    int m_cached_count = 0;
    int m_exit_cur = 0;
    int m_full_cur = 0;
    int m_banner_cur = 0;
    int m_loading_cur = 0;
    int m_icon_cur = 0;
    int m_pause_cur = 0;
    int m_fail_cur = 0;
    int m_show_count = 0;
    int m_banner_tick = 0;
    int m_banner_wait = 0;

private:
    SDK();
    ~SDK() override;

    // One step of a view's rotation over a table; slots outside the table count as empty.
    static AdModel* pick(engine::RefPtr<AdModel>* table, int& next, int& cur);
    // A menu item showing the entry's picture of that kind (normal and selected), or null.
    engine::MenuItemSprite* makeItem(AdModel* ad, int kind, const engine::MenuItem::Callback& callback);
    engine::Texture2D* loadPicture(AdModel* ad, int kind, bool quiet);
    // The tries shared by the icon, pause and fail views.
    engine::MenuItemSprite* placeRotating(int kind, int& next, int& cur, bool& shown, bool logCurrent);

    void configAnswer(engine::network::HttpResponse* response);
    void pictureAnswer(const std::string& tag, engine::network::HttpResponse* response);
    void configFailed(const char* why);
    void finishLoad();
    void removeStaged();
    // Staged pictures the new configuration no longer asks for, as it asks for them now.
    void dropStagedNotWanted();
    // Once a configuration is in place: pictures it does not list go, then the oldest
    // until the folder's pictures fit the cache's size.
    void trimCache();

    // Request bookkeeping, so that at most one configuration request is out and a
    // new configuration is only kept once its pictures are in.
    bool m_loaded = false;
    bool m_config_in_flight = false;
    int m_retry_wait = 0;  // ticks left before the next configuration request
    int m_retry_step = 0;  // the last wait
    int m_failed_loads = 0;
    bool m_said_no_domain = false;
    std::string m_pending_config;  // checked configuration text, written once its pictures are in
    // A picture by address and version, as a configuration asks for it.
    struct Wanted {
        std::string url;
        int ver = 0;
        bool operator==(const Wanted& o) const { return url == o.url && ver == o.ver; }
    };
    struct Staged {
        Wanted what;
        size_t bytes = 0;
    };
    std::vector<std::string> m_picture_tags;  // pictures still on their way
    std::map<std::string, Wanted> m_wanted;   // every picture of the configuration being loaded
    // Pictures received whole (checked) for the configuration being loaded, in temporary files
    // until all are in; a failed load keeps them, so the next try asks only for the rest.
    std::map<std::string, Staged> m_staged;
    std::vector<std::string> m_gone;  // pictures the server no longer has
    bool m_pictures_failed = false;
    unsigned m_generation = 0;  // answers of an earlier run (destroyInstance) are ignored
};

}  // namespace norrim

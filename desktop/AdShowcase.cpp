#include "AdShowcase.h"

#include <cstdio>
#include <set>
#include <sstream>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Transition.h"
#include "norrim/AdScene.h"
#include "norrim/SDK.h"

namespace {

// Places the promotions on each new screen once; the game itself calls none of them.
void decorate(const std::set<std::string>& views) {
    norrim::SDK* sdk = norrim::SDK::getInstance();
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    // A screen already decorated carries a marker node (holding no reference to it).
    if (!scene || scene->getChildByName("ad_showcase") || dynamic_cast<engine::TransitionScene*>(scene)) return;
    if (!(sdk->isLoaded() || sdk->failedLoads() > 0) || sdk->isBusy())
        return;  // the loading view can go on without the fresh table, the rest wait for it
    for (engine::Node* child : scene->getChildren())
        if (dynamic_cast<norrim::AdScene*>(child)) return;  // the full-screen promotion itself
    engine::Node* marker = engine::Node::create();
    scene->addChild(marker, 0, "ad_showcase");
    engine::Size size = director->getVisibleSize();
    if (views.count("banner")) sdk->showBanner(scene);
    if (views.count("icon")) sdk->showIconAd(scene, engine::Vec2(110, size.height - 130));
    if (views.count("pause")) sdk->showPauseAd(scene, engine::Vec2(size.width / 2, size.height * 0.62f));
    if (views.count("fail")) sdk->showFailAd(scene, engine::Vec2(size.width / 2, size.height * 0.42f));
    if (views.count("loading")) sdk->showLoadingAd(scene, engine::Vec2(size.width / 2, size.height * 0.22f));
    // The exit dialog and the full-screen promotion once, on the first screen.
    static bool once = false;
    if (once) return;
    once = true;
    if (views.count("exit")) sdk->showExit(scene);
    if (views.count("full")) sdk->showAd();
}

}  // namespace

namespace {
engine::RefPtr<engine::Node> g_holder;
}  // namespace

void stopAdShowcase() { g_holder = nullptr; }

bool startAdShowcase(const std::string& server, const std::string& list) {
    static const std::set<std::string> known = {"banner", "icon", "pause", "fail", "loading", "full", "exit"};
    std::set<std::string> views;
    std::stringstream in(list);
    for (std::string view; std::getline(in, view, ',');) {
        if (!known.count(view)) {
            std::fprintf(stderr,
                         "quillonde: --ad-views takes banner, icon, pause, fail, loading, full and exit, not '%s'\n",
                         view.c_str());
            return false;
        }
        views.insert(view);
    }
    if (server.empty() || !norrim::setDomain(server)) {
        std::fprintf(stderr, "quillonde: --ad-server wants an http:// or https:// address, not '%s'\n", server.c_str());
        return false;
    }
    // Lives until stopAdShowcase: the client's request tick and the showcase's run on it.
    engine::Node* holder = engine::Node::create();
    g_holder = holder;
    norrim::SDK::getInstance()->initConfig(holder);
    holder->schedule([views](float) { decorate(views); }, 0.25f, "ad_showcase");
    return true;
}

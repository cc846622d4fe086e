// quillonde: the desktop host. It plays the phone's part: starts the game through
// its native entry, runs the launch hook, drives the frame loop (in a window, or
// headless for a number of seconds) and delivers background and foreground.
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "AdShowcase.h"
#include "AppDelegate.h"
#include "DesktopHost.h"
#include "LevelStart.h"
#include "LifeCycle.h"
#include "ScreenStart.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/HostBridge.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"

#include "WindowRun.h"

namespace {

struct Options {
    bool headless = false;
    bool verbose = false;
    double seconds = 0;
    std::string resources;
    std::string writable;
    int width = 0;
    int height = 0;
    int level = 0;
    std::string screen;
    DesktopHost::StoreAnswer store = DesktopHost::StoreAnswer::BUY;
    std::string adServer;
    std::string adViews = "banner,icon,pause,fail,loading";
};

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: quillonde [--headless SECONDS] [--resources DIR] [--size WxH] [--writable DIR] [--level N]\n"
                 "                 [--screen coins|lives|settings] [--store buy|decline|cancel]\n"
                 "                 [--ad-server URL [--ad-views LIST]] [--verbose]\n"
                 "  --headless SECONDS  no window: run SECONDS of frames (1/60 s each) as fast as possible\n"
                 "                      (without it, a start with no display stops and says so)\n"
                 "  --resources DIR     the resource root (default: Resources beside the build's desktop/)\n"
                 "  --size WxH          the window's frame size in pixels (default 400x640)\n"
                 "  --writable DIR      where settings are saved (default: the user's data folder)\n"
                 "  --level N           open the start dialog of level N (1 to 100)\n"
                 "  --screen NAME       open the coin shop, the lives shop or the settings at once\n"
                 "                      (over the level's start dialog with --level)\n"
                 "  --store ANSWER      how the store answers coin purchases: buy (default),\n"
                 "                      decline or cancel (each from the store's own thread)\n"
                 "  --ad-server URL     fetch the cross-promotions from this server and show them\n"
                 "  --ad-views LIST     which: banner,icon,pause,fail,loading (the default), full, exit\n"
                 "  --verbose           the game's whole trace on the terminal too\n"
                 "The terminal shows the start-up lines, warnings and errors. Every line, the game's trace\n"
                 "included, goes to quillonde.log in the settings folder, replaced at each start and kept\n"
                 "under 2 MiB (the older half in quillonde.log.1).\n");
}

// The %c exists to catch trailing text: "400x640" converts two items and passes, "400x640p"
// converts three and is refused. w and h may already be overwritten when the result is false, so
// the caller must not use them then.
bool parseSize(const char* text, int& w, int& h) {
    char extra;
    return std::sscanf(text, "%dx%d%c", &w, &h, &extra) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

// 0 on success, 2 on a bad command line (the caller exits with it), 1 for --help.
int parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 1;
        }
        if (arg == "--verbose") {
            o.verbose = true;
            continue;
        }
        if (!hasValue || (arg != "--headless" && arg != "--resources" && arg != "--size" && arg != "--writable" &&
                          arg != "--level" && arg != "--screen" && arg != "--store" && arg != "--ad-server" &&
                          arg != "--ad-views")) {
            std::fprintf(stderr, "quillonde: %s '%s'\n", hasValue ? "unknown option" : "missing value after",
                         arg.c_str());
            usage(stderr);
            return 2;
        }
        const char* value = argv[++i];
        if (arg == "--headless") {
            char* end = nullptr;
            o.seconds = std::strtod(value, &end);
            if (!end || *end || !(o.seconds >= 0) || o.seconds > 24 * 3600) {
                std::fprintf(stderr, "quillonde: --headless wants seconds from 0 to 86400, not '%s'\n", value);
                usage(stderr);
                return 2;
            }
            o.headless = true;
        } else if (arg == "--resources") {
            o.resources = value;
        } else if (arg == "--writable") {
            o.writable = value;
        } else if (arg == "--screen") {
            if (!isScreenName(value)) {
                std::fprintf(stderr, "quillonde: --screen wants coins, lives or settings, not '%s'\n", value);
                usage(stderr);
                return 2;
            }
            o.screen = value;
        } else if (arg == "--store") {
            if (!DesktopHost::parseStoreAnswer(value, o.store)) {
                std::fprintf(stderr, "quillonde: --store wants buy, decline or cancel, not '%s'\n", value);
                usage(stderr);
                return 2;
            }
        } else if (arg == "--ad-server") {
            o.adServer = value;
        } else if (arg == "--ad-views") {
            o.adViews = value;
        } else if (arg == "--level") {
            char* end = nullptr;
            long level = std::strtol(value, &end, 10);
            if (!end || *end || level < 1 || level > 100) {
                std::fprintf(stderr, "quillonde: --level wants a level from 1 to 100, not '%s'\n", value);
                usage(stderr);
                return 2;
            }
            o.level = static_cast<int>(level);
        } else if (!parseSize(value, o.width, o.height)) {
            std::fprintf(stderr, "quillonde: --size wants WxH, e.g. 400x640, not '%s'\n", value);
            usage(stderr);
            return 2;
        }
    }
    return 0;
}

// <build>/Resources when this program is <build>/desktop/quillonde.
std::string defaultResources() {
    char self[PATH_MAX];
    // readlink does not end the text with a zero byte, so the string below is built from the
    // returned length.
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    // Without the link the folder is looked for relative to the current directory;
    // resourcesUsable() still checks it before the game starts.
    if (n <= 0) return "Resources";
    std::string dir(self, static_cast<size_t>(n));
    dir = dir.substr(0, dir.rfind('/'));  // .../desktop
    dir = dir.substr(0, dir.rfind('/'));  // the build folder
    return dir + "/Resources";
}

// The files without which the game cannot start, by resource folder.
const char* const kEssentials[] = {
    "data/e_g.json",       "data/e_c.json",  "data/e_t.json",   "scenes/LoadingScene.csb", "scenes/HomeScene.csb",
    "altas/flowers.plist", "altas/ui.plist", "bg/island_1.png", "map/level1.tmx",
};

// A start without the game's files would show a black window: say what is missing instead.
bool resourcesUsable(const std::string& root) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->isDirectoryExist(root)) {
        std::fprintf(stderr, "quillonde: the resource folder '%s' does not exist (give it with --resources DIR)\n",
                     root.c_str());
        return false;
    }
    std::string missing;
    // Collects all the missing names before reporting, so one run tells the whole list. The comma
    // goes in front of each name but the first.
    for (const char* name : kEssentials) {
        if (!files->isFileExist(root + "/" + name)) missing += std::string(missing.empty() ? "" : ", ") + name;
    }
    if (!missing.empty()) {
        std::fprintf(stderr, "quillonde: the resource folder '%s' lacks the game's files: %s\n", root.c_str(),
                     missing.c_str());
        return false;
    }
    return true;
}

// The game's trace goes to a log file beside the settings; the terminal keeps what a player
// should read.
void startLogFile(const std::string& folder, bool verbose) {
    engine::setLogVerbose(verbose);
    std::string path = folder + "quillonde.log";
    if (engine::openLogFile(path))
        engine::log("quillonde: the game's log is in %s%s", path.c_str(), verbose ? "" : " (--verbose shows it here)");
    else
        engine::log("quillonde: no log file could be written at %s; the game's trace is not kept%s", path.c_str(),
                    verbose ? "" : " (--verbose shows it here)");
}

int runHeadless(double seconds, LifeCycle& life) {
    engine::Director* director = engine::Director::getInstance();
    const float dt = 1.0f / 60;
    long frames = std::lround(seconds * 60);
    bool reported = false;
    for (long i = 0; i < frames && !director->isEnded(); ++i) {
        // Game time, not wall time: a picture asked for arrives by the next frame, as
        // on a phone whose loader keeps up with the frames, so every run goes alike.
        director->getTextureCache()->waitForAsyncLoads();
        director->mainLoop(dt);
        if (!reported && director->getRunningScene()) {
            engine::log("quillonde: first scene running");
            reported = true;
        }
    }
    // As when the window closes: the game's way out stores what must not be lost.
    if (!director->isEnded()) life.quit();
    if (!reported && frames > 0) {
        engine::log("quillonde: no scene ran");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (int rc = parse(argc, argv, options)) return rc == 1 ? 0 : rc;

    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string resources = options.resources.empty() ? defaultResources() : options.resources;
    if (!resourcesUsable(resources)) return 1;
    files->setDefaultResourceRootPath(resources);
    if (!options.writable.empty()) files->setWritablePath(options.writable);
    startLogFile(files->getWritablePath(), options.verbose);
    // Read now, so that what the store found wrong (a folder that takes no file, a file it
    // cannot read or moved aside) is told among the start-up lines; the home screen says it too.
    engine::UserDefault::getInstance()->getStatus();
    engine::log("quillonde: resources %s, settings in %s", files->getDefaultResourceRootPath().c_str(),
                files->getWritablePath().c_str());

    auto host = std::make_shared<DesktopHost>();
    host->setStoreAnswer(options.store);
    engine::HostBridge::setHost(host);

    std::vector<int> attrs = engine::startHostApplication(&engine_android_app_init);
    engine::Application* app = engine::Application::getInstance();
    if (!app) {
        engine::log("quillonde: the game did not create its application");
        return 1;
    }
    engine::log("quillonde: GL context r%d g%d b%d a%d depth %d stencil %d", attrs[0], attrs[1], attrs[2], attrs[3],
                attrs[4], attrs[5]);

    if (!options.adServer.empty() && !startAdShowcase(options.adServer, options.adViews)) return 2;

    engine::Director* director = engine::Director::getInstance();
    if (options.width > 0) {
        // A frame size of our own: the launch hook keeps a view it finds.
        engine::GLView* view = engine::GLView::createWithRect(
            "Quillonde", engine::Rect(0, 0, static_cast<float>(options.width), static_cast<float>(options.height)));
        view->setFrameSize(static_cast<float>(options.width), static_cast<float>(options.height));
        director->setOpenGLView(view);
    }
    int rc;
    if (options.headless) {
        // Nothing looks at the frames: the pictures need their sizes only, never their pixels.
        director->setRenderer(std::make_shared<engine::NullRenderer>(false));
        app->applicationDidFinishLaunching();
        if (options.level && !openLevelStart(options.level)) return 1;
        if (!options.screen.empty()) openScreenDirectly(options.screen, options.level != 0);
        LifeCycle life(app);
        rc = runHeadless(options.seconds, life);
    } else {
        rc = runWindowed(app, options.level, options.screen);
    }

    // Answers still on their way land in the queue: run them once more, so a purchase
    // confirmed while the game closed is credited and stored.
    host->joinAnswers();
    director->getScheduler()->runFunctionsToBePerformed();
    stopAdShowcase();
    engine::HostBridge::setHost(nullptr);
    director->reset();
    delete app;
    engine::closeLogFile();
    return rc;
}

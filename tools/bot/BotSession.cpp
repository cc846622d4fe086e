#include "BotSession.h"

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "purchase/EconomyState.h"
#include "purchase/purchaseAPI.h"

namespace quillbot {
namespace {

// A game's stored settings are thrown away with it: kept in memory (tmpfs) where
// there is one, so that their syncs cost nothing.
const char* const kWritablePatterns[] = {"/dev/shm/quill-bot-", "/tmp/quill-bot-"};

bool isOurs(const std::string& folder) {
    for (const char* pattern : kWritablePatterns) {
        if (folder.rfind(pattern, 0) == 0) return true;
    }
    return false;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// The resources whose content the engine's caches still hold from the last session
// that kept it; empty once anything reset them.
std::string g_contentOf;

}  // namespace

BotSession::BotSession(const std::string& resources, bool echoLog, bool reuseContent)
    : m_resources(resources), m_reuseContent(reuseContent), m_log(std::make_shared<Log>()) {
    std::shared_ptr<Log> log = m_log;
    engine::setLogSink([log, echoLog](const std::string& line) {
        {
            std::lock_guard<std::mutex> lock(log->mutex);
            log->lines.push_back(line);
            if (log->lines.size() > kKeptLines) log->lines.pop_front();
        }
        if (echoLog) std::fprintf(stderr, "%s\n", line.c_str());
    });

    engine::Director* director = engine::Director::getInstance();
    if (reuseContent && g_contentOf == resources) {
        director->resetKeepingContent();
    } else {
        director->reset();
    }
    g_contentOf.clear();

    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->reset();
    files->setDefaultResourceRootPath(resources);
    // the folders the game's start-up names, in its order
    files->setSearchResolutionsOrder({"altas", "bg", "data", "font", "map", "mp3", "scenes", "ui_small2"});
    const char* made = nullptr;
    std::vector<char> buffer;
    for (const char* prefix : kWritablePatterns) {
        std::string pattern = std::string(prefix) + "XXXXXX";
        buffer.assign(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if ((made = ::mkdtemp(buffer.data()))) break;
    }
    if (!made) {
        engine::log("bot: no writable folder could be made under /dev/shm or /tmp");
    } else {
        m_writable = std::string(made) + "/";
        files->setWritablePath(m_writable);
    }
    engine::UserDefault::getInstance()->reload();

    auto backend = std::make_unique<engine::RecordingAudioBackend>();
    m_audio = backend.get();
    engine::Audio::getInstance()->setBackend(std::move(backend));

    // the phone's frame and the game's design resolution, as the desktop host sets them
    engine::GLView* view = engine::GLView::createWithRect("bot", engine::Rect(0, 0, 400, 640));
    view->setFrameSize(400, 640);
    view->setDesignResolutionSize(800, 1280, engine::ResolutionPolicy::FIXED_HEIGHT);
    director->setOpenGLView(view);
    // nobody looks at the bot's frames: no pixels are decoded and no frame is drawn
    director->setRenderer(std::make_shared<engine::NullRenderer>(false));

    purchase::resetEconomyState();
    purchaseAPI::initPurchaseSystem("e_c.json", "default1.png");
}

BotSession::~BotSession() {
    engine::network::HttpClient::destroyInstance();
    if (m_reuseContent) {
        engine::Director::getInstance()->resetKeepingContent();
        g_contentOf = m_resources;
    } else {
        engine::Director::getInstance()->reset();
    }
    purchase::resetEconomyState();
    engine::Audio::getInstance()->setBackend(nullptr);
    engine::FileUtils::getInstance()->reset();
    engine::UserDefault::getInstance()->reload();
    if (isOurs(m_writable)) ::nftw(m_writable.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    engine::setLogSink(nullptr);
}

void BotSession::step(float dt) {
    engine::Director* director = engine::Director::getInstance();
    // textures asked for in this frame are handed over before the next one, as a phone would in time
    director->getTextureCache()->waitForAsyncLoads();
    director->mainLoop(dt);
}

void BotSession::tap(float x, float y) {
    engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
    events->dispatchTouchBegan(0, engine::Vec2(x, y));
    events->dispatchTouchEnded(0, engine::Vec2(x, y));
}

std::vector<std::string> BotSession::recentLog() const {
    std::lock_guard<std::mutex> lock(m_log->mutex);
    return std::vector<std::string>(m_log->lines.begin(), m_log->lines.end());
}

}  // namespace quillbot

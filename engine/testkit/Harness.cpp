/*
 * Gives a test a fresh engine and drives it by hand. The constructor captures the log, resets the
 * director and file lookup, points writable files at a temporary folder, and installs a recording
 * audio backend and a test view; the destructor takes these down again. In between, a test sends
 * touches and keys straight to the event dispatcher and runs frames with step() or advance(). Much
 * of this state sits in process-wide singletons, so two harnesses alive at once would disturb each
 * other.
 */
#include "engine/testing/Harness.h"
#include "engine/network/HttpClient.h"

#include <ftw.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"

namespace engine {
namespace testkit {
namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

}  // namespace

// An unset or empty variable falls back to the working directory, then to "."; the result is not
// empty, so back() is valid and the path ends in '/'.
std::string Harness::sourceDir() {
    const char* env = std::getenv("QUILL_SOURCE_DIR");
    std::string dir = env && *env ? env : "";
    if (dir.empty()) {
        char buf[4096];
        dir = ::getcwd(buf, sizeof buf) ? buf : ".";
    }
    if (dir.back() != '/') dir += '/';
    return dir;
}

// struct tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2. An isdst of
// -1 lets mktime work out daylight saving for that date.
time_t localMoment(int year, int month, int day, int hour, int minute, int second) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

std::string Harness::binaryDir() {
    const char* env = std::getenv("QUILL_BINARY_DIR");
    std::string dir = env && *env ? env : ".";
    if (dir.back() != '/') dir += '/';
    return dir;
}

std::string Harness::resourcesDir() { return binaryDir() + "Resources/"; }

Harness::Harness(HarnessOptions options) : _options(std::move(options)) {
    _logs = std::make_shared<std::vector<std::string>>();
    auto logs = _logs;
    bool echo = _options.echoLog;
    // The sink shares ownership of the list but holds a raw pointer to the mutex, so the
    // destructor must remove it before the members go.
    std::mutex* mutex = &_logMutex;
    setLogSink([logs, echo, mutex](const std::string& line) {
        {
            std::lock_guard<std::mutex> lock(*mutex);
            logs->push_back(line);
        }
        if (echo) std::fprintf(stderr, "%s\n", line.c_str());
    });

    Director* director = Director::getInstance();
    director->reset();
    setWallClock(nullptr);

    FileUtils* files = FileUtils::getInstance();
    files->reset();
    if (!_options.resourceRoot.empty()) files->setDefaultResourceRootPath(_options.resourceRoot);
    files->setSearchResolutionsOrder(_options.resolutionOrder);
    char pattern[] = "/tmp/quill-test-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    _writable = std::string(made ? made : "/tmp") + "/";
    files->setWritablePath(_writable);
    UserDefault::getInstance()->reload();

    auto backend = std::make_unique<RecordingAudioBackend>();
    // Audio takes ownership; _audio stays valid only while this backend is installed.
    _audio = backend.get();
    Audio::getInstance()->setBackend(std::move(backend));

    GLView* view = GLView::createWithRect("test", Rect(0, 0, _options.frameSize.width, _options.frameSize.height));
    view->setFrameSize(_options.frameSize.width, _options.frameSize.height);
    view->setDesignResolutionSize(_options.designSize.width, _options.designSize.height, _options.policy);
    director->setOpenGLView(view);
}

Harness::~Harness() {
    // An answer still in flight must not reach the next test.
    network::HttpClient::destroyInstance();
    Director::getInstance()->reset();
    setWallClock(nullptr);
    Audio::getInstance()->setBackend(nullptr);
    FileUtils::getInstance()->reset();
    UserDefault::getInstance()->reload();
    // The prefix test spares plain /tmp/, which _writable holds when mkdtemp failed. FTW_DEPTH
    // visits contents before their folder, as remove() needs an empty one, and FTW_PHYS does not
    // follow links.
    if (_writable.rfind("/tmp/quill-test-", 0) == 0) ::nftw(_writable.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    setLogSink(nullptr);
}

void Harness::step(int frames, float dt) {
    Director* director = Director::getInstance();
    for (int i = 0; i < frames; ++i) {
        // Waiting before the frame makes loads finish at a fixed frame instead of depending on
        // thread timing.
        if (_options.waitForLoader) director->getTextureCache()->waitForAsyncLoads();
        director->mainLoop(dt);
    }
}

// Rounded to whole frames: 0.4 of a frame runs none, 0.6 runs one.
void Harness::advance(float seconds) { step(static_cast<int>(std::lround(seconds / kFrame))); }

void Harness::touchDown(const Vec2& point, int id) {
    Director::getInstance()->getEventDispatcher()->dispatchTouchBegan(id, point);
}

void Harness::touchMove(const Vec2& point, int id) {
    Director::getInstance()->getEventDispatcher()->dispatchTouchMoved(id, point);
}

void Harness::touchUp(const Vec2& point, int id) {
    Director::getInstance()->getEventDispatcher()->dispatchTouchEnded(id, point);
}

void Harness::tap(const Vec2& point, int id) {
    touchDown(point, id);
    touchUp(point, id);
}

void Harness::drag(const Vec2& from, const Vec2& to, int moves, int id) {
    touchDown(from, id);
    // With four moves from x = 0 to 100 the points are 25, 50, 75 and 100; with none, the finger
    // goes straight from down to up.
    for (int i = 1; i <= moves; ++i) touchMove(from + (to - from) * (static_cast<float>(i) / moves), id);
    touchUp(to, id);
}

void Harness::key(EventKeyboard::KeyCode code) {
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    d->dispatchKey(code, true);
    d->dispatchKey(code, false);
}

std::vector<std::string> Harness::logs() const {
    std::lock_guard<std::mutex> lock(_logMutex);
    return *_logs;
}

bool Harness::logged(const std::string& fragment) const { return countLogged(fragment) > 0; }

size_t Harness::countLogged(const std::string& fragment) const {
    std::lock_guard<std::mutex> lock(_logMutex);
    size_t n = 0;
    for (const std::string& line : *_logs) {
        if (line.find(fragment) != std::string::npos) ++n;
    }
    return n;
}

void Harness::clearLogs() {
    std::lock_guard<std::mutex> lock(_logMutex);
    _logs->clear();
}

}  // namespace testkit
}  // namespace engine

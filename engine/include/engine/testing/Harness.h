#pragma once
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Event.h"
#include "engine/GLView.h"
#include "engine/Geometry.h"

namespace engine {
namespace testkit {

struct HarnessOptions {
    Size frameSize{400, 640};
    Size designSize{800, 1280};
    ResolutionPolicy policy = ResolutionPolicy::FIXED_HEIGHT;
    // Empty: the working directory, no search paths, no resolution folders.
    std::string resourceRoot;
    std::vector<std::string> resolutionOrder;
    // Before each frame, wait until the texture loader has handed back every
    // request issued so far, so asynchronous loads finish in the next step.
    bool waitForLoader = true;
    // Also print captured log lines to stderr.
    bool echoLog = false;
};

// A clean engine per test: resets the director and caches, makes a fresh
// writable folder (removed afterwards), sets the view, records audio, captures
// the log, and steps the clock by hand.
class Harness {
public:
    explicit Harness(HarnessOptions options = HarnessOptions());
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    static constexpr float kFrame = 1.0f / 60;

    void step(int frames = 1, float dt = kFrame);
    // Whole 1/60 s frames covering `seconds` (rounded to the nearest frame).
    void advance(float seconds);

    void tap(const Vec2& point, int id = 0);
    void drag(const Vec2& from, const Vec2& to, int moves = 5, int id = 0);
    void touchDown(const Vec2& point, int id = 0);
    void touchMove(const Vec2& point, int id = 0);
    void touchUp(const Vec2& point, int id = 0);
    // Press and release.
    void key(EventKeyboard::KeyCode code);

    RecordingAudioBackend& audio() { return *_audio; }
    std::vector<std::string> logs() const;
    bool logged(const std::string& fragment) const;
    size_t countLogged(const std::string& fragment) const;
    void clearLogs();
    const std::string& writablePath() const { return _writable; }
    // The source tree (QUILL_SOURCE_DIR, else the working directory), ends with '/'.
    static std::string sourceDir();
    // The build folder (QUILL_BINARY_DIR, else the working directory), ends with '/'.
    static std::string binaryDir();
    // The build's Resources/ (below binaryDir()), ends with '/'.
    static std::string resourcesDir();

private:
    HarnessOptions _options;
    std::string _writable;
    RecordingAudioBackend* _audio = nullptr;  // owned by Audio
    mutable std::mutex _logMutex;
    std::shared_ptr<std::vector<std::string>> _logs;
};

// The moment of a local calendar time (month 1 to 12), for a test's wall clock.
time_t localMoment(int year, int month, int day, int hour, int minute, int second);

}  // namespace testkit
}  // namespace engine

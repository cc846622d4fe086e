#pragma once
// A clean headless engine for one bot game: the build's resources, a fresh writable
// folder (removed afterwards), the null renderer, recording audio and the log kept
// in memory. One session at a time; the engine's singletons are shared.
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {
class RecordingAudioBackend;
}

namespace quillbot {

class BotSession {
public:
    // `echoLog`: also print every game log line to stderr. `reuseContent`: the
    // pictures, sheets, animations and fonts of the previous such session on the same
    // resources stay loaded (a batch of games in one process); otherwise all is fresh.
    explicit BotSession(const std::string& resources, bool echoLog = false, bool reuseContent = false);
    ~BotSession();
    BotSession(const BotSession&) = delete;
    BotSession& operator=(const BotSession&) = delete;

    // One frame of the engine.
    void step(float dt);
    // A finger down and up at once on a point of the design resolution.
    void tap(float x, float y);

    const std::string& writablePath() const { return m_writable; }
    // The latest log lines, oldest first (at most `kKeptLines`).
    std::vector<std::string> recentLog() const;
    engine::RecordingAudioBackend& audio() { return *m_audio; }

    static constexpr size_t kKeptLines = 40;

private:
    struct Log {
        std::mutex mutex;
        std::deque<std::string> lines;
    };
    std::string m_resources;
    bool m_reuseContent = false;
    std::string m_writable;
    std::shared_ptr<Log> m_log;
    engine::RecordingAudioBackend* m_audio = nullptr;  // owned by the engine's Audio
};

}  // namespace quillbot

/*
 * Every sound request goes through one shared object, which hands it to a backend that can be
 * swapped at run time. The forwarding methods dereference that backend unchecked, so one has to be
 * in place whenever they run; setBackend turns nullptr into a recording backend to keep that true.
 * Volumes are the exception to plain forwarding: they are also held beside the backend, because
 * the backend interface can set them but not report them. The recording backend stands in for a
 * real one and guards its log with a mutex.
 */
#pragma once
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// What plays the sounds. Paths are as the game gave them; a real backend
// resolves them through FileUtils.
class AudioBackend {
public:
    // Virtual because Audio owns its backend through a unique_ptr to this base; deleting a derived
    // backend that way needs it.
    virtual ~AudioBackend() = default;
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual void preloadBackgroundMusic(const std::string& path) = 0;
    // The returned id is the handle that stopEffect, pauseEffect and resumeEffect take. Music has
    // no id, since its calls address a single current track.
    virtual unsigned int playEffect(const std::string& path, bool loop) = 0;
    virtual void stopEffect(unsigned int id) = 0;
    virtual void pauseEffect(unsigned int id) = 0;
    virtual void resumeEffect(unsigned int id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual void setEffectsVolume(float volume) = 0;
};

// Plays nothing and writes down every call, with the director's total time.
class RecordingAudioBackend : public AudioBackend {
public:
    // One shape serves all kinds of call. The defaults let an entry carry just the fields its call
    // has, such as a volume without a path.
    struct Call {
        std::string name;  // "playEffect", "playBackgroundMusic", "stopEffect", ...
        std::string path;
        unsigned int id = 0;
        bool loop = false;
        // A double, like Director::getTotalTime, so short gaps between sounds are still distinct
        // late in a long run.
        double time = 0;
        float volume = 0;
    };

    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void preloadBackgroundMusic(const std::string& path) override;
    unsigned int playEffect(const std::string& path, bool loop) override;
    void stopEffect(unsigned int id) override;
    void pauseEffect(unsigned int id) override;
    void resumeEffect(unsigned int id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    void setBackgroundMusicVolume(float volume) override;
    void setEffectsVolume(float volume) override;

    // Returned by value, so the caller has a snapshot that later calls or clear() cannot change.
    std::vector<Call> calls() const;
    // Paths passed to playEffect, in order.
    std::vector<std::string> effectsPlayed() const;
    std::string currentMusic() const;
    void clear();

private:
    void record(Call call);
    // Mutable so that the const readers can lock it too.
    mutable std::mutex _mutex;
    std::deque<Call> _calls;  // grows without moving what it holds: a cascade plays a hundred sounds at once
    // Counting starts at 1, which keeps the first id apart from the 0 that Call::id has by
    // default.
    unsigned int _nextId = 1;
    bool _musicPlaying = false;
    // Separate from _musicPlaying, so paused music can be told from stopped music.
    bool _musicPaused = false;
    std::string _music;
};

// The game's sound interface (the simple audio engine of the phone).
class Audio {
public:
    static Audio* getInstance();
    // Takes ownership; nullptr puts a fresh recording backend in.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    // A borrowed pointer: Audio stays the owner, so do not keep it across a setBackend call.
    AudioBackend* getBackend() const { return _backend.get(); }

    void preloadBackgroundMusic(const std::string& path) { _backend->preloadBackgroundMusic(path); }
    void playBackgroundMusic(const std::string& path, bool loop = false) { _backend->playBackgroundMusic(path, loop); }
    void stopBackgroundMusic(bool releaseData = false) { _backend->stopBackgroundMusic(); }
    void pauseBackgroundMusic() { _backend->pauseBackgroundMusic(); }
    void resumeBackgroundMusic() { _backend->resumeBackgroundMusic(); }
    bool isBackgroundMusicPlaying() const { return _backend->isBackgroundMusicPlaying(); }
    // Answers from the copy held here, as the backend has no volume getter.
    float getBackgroundMusicVolume() const { return _musicVolume; }
    void setBackgroundMusicVolume(float volume);

    // Keep the id of a looping effect: stopEffect needs it to end that one sound, and without it
    // only stopAllEffects is left.
    unsigned int playEffect(const std::string& path, bool loop = false) { return _backend->playEffect(path, loop); }
    void stopEffect(unsigned int id) { _backend->stopEffect(id); }
    void pauseEffect(unsigned int id) { _backend->pauseEffect(id); }
    void resumeEffect(unsigned int id) { _backend->resumeEffect(id); }
    void stopAllEffects() { _backend->stopAllEffects(); }
    void pauseAllEffects() { _backend->pauseAllEffects(); }
    void resumeAllEffects() { _backend->resumeAllEffects(); }
    void preloadEffect(const std::string& path) { _backend->preloadEffect(path); }
    void unloadEffect(const std::string& path) { _backend->unloadEffect(path); }
    float getEffectsVolume() const { return _effectsVolume; }
    void setEffectsVolume(float volume);

private:
    // Private, so outside code can reach the object only through getInstance.
    Audio();
    std::unique_ptr<AudioBackend> _backend;
    float _musicVolume = 1;
    float _effectsVolume = 1;
};

}  // namespace engine

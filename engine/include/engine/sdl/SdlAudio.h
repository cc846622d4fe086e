#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Audio.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {
namespace sdl {

// Sounds through SDL_mixer: one background music (looped or once) and effects on
// mixing channels, each play with its own id. Paths are resolved through
// FileUtils. A sound that is missing or cannot be read is logged once and then
// stays silent; without a sound device everything stays silent (logged once).
// One of these at a time: SDL_mixer's device is process-wide.
class SdlMixerAudioBackend : public AudioBackend {
public:
    // `driver`: an SDL audio driver to insist on ("dummy" for headless runs), or
    // nullptr for SDL's choice (SDL_AUDIODRIVER is honoured).
    explicit SdlMixerAudioBackend(const char* driver = nullptr);
    ~SdlMixerAudioBackend() override;
    SdlMixerAudioBackend(const SdlMixerAudioBackend&) = delete;
    SdlMixerAudioBackend& operator=(const SdlMixerAudioBackend&) = delete;

    bool isOpen() const { return _open; }

    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void preloadBackgroundMusic(const std::string& path) override;
    // 0 when nothing plays (a bad sound, no free channel, no device).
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

    // Whether effect `id` is still sounding (for tests and tools).
    bool isEffectPlaying(unsigned int id) const;

private:
    Mix_Chunk* chunk(const std::string& path);
    Mix_Music* music(const std::string& path);
    // The resolved path, or "" after logging (once per path) that it is missing.
    std::string resolve(const std::string& path);
    void failed(const std::string& path, const std::string& reason);
    int channelOf(unsigned int id) const;

    bool _open = false;
    bool _subsystem = false;
    std::map<std::string, Mix_Chunk*> _chunks;
    std::map<std::string, Mix_Music*> _musics;
    std::set<std::string> _bad;
    std::vector<unsigned int> _channelIds;  // the id last started on each channel
    unsigned int _nextId = 1;
    float _effectsVolume = 1;
};

}  // namespace sdl
}  // namespace engine

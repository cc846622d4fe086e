/*
 * Plays effects and music through SDL_mixer, and stays silent instead of failing when there is no
 * device or a file cannot be read. Effects and music are loaded at first use and cached by path
 * until they are unloaded or the backend is destroyed. Each effect played gets an id, which
 * _channelIds ties to its mixer channel so that later calls can find it. _open guards the mixer
 * calls, and paths that failed are kept in _bad and not tried again.
 */
#include "engine/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {
namespace sdl {
namespace {

const int kChannels = 32;

int mixVolume(float volume) { return static_cast<int>(std::min(1.f, std::max(0.f, volume)) * MIX_MAX_VOLUME + 0.5f); }

}  // namespace

SdlMixerAudioBackend::SdlMixerAudioBackend(const char* driver) {
    // The hint has to be set before the audio subsystem starts, because SDL picks its driver then.
    // A null driver leaves the choice to SDL.
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no sound device (%s); sounds stay silent", SDL_GetError());
        // With _open still false, loading returns nullptr, playEffect() returns 0 and the controls
        // do nothing.
        return;
    }
    _subsystem = true;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("audio: cannot open the sound device (%s); sounds stay silent", Mix_GetError());
        return;
    }
    _open = true;
    Mix_AllocateChannels(kChannels);
    // One entry for each mixer channel, holding the id of the effect last started there; 0 means
    // none yet.
    _channelIds.assign(kChannels, 0);
}

SdlMixerAudioBackend::~SdlMixerAudioBackend() {
    if (_open) {
        // Playback stops before the sounds are freed, and they are freed before the mixer closes,
        // so the mixer never reads released samples.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& entry : _chunks) Mix_FreeChunk(entry.second);
        for (auto& entry : _musics) Mix_FreeMusic(entry.second);
        Mix_CloseAudio();
    }
    if (_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixerAudioBackend::failed(const std::string& path, const std::string& reason) {
    // insert() reports whether the path is new, so a sound asked for again and again is logged
    // once.
    if (_bad.insert(path).second) log("audio: %s '%s'; it stays silent", reason.c_str(), path.c_str());
}

std::string SdlMixerAudioBackend::resolve(const std::string& path) {
    std::string full = path.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty() || !FileUtils::getInstance()->isFileExist(full)) {
        failed(path, "no sound file");
        return std::string();
    }
    return full;
}

// Returns the cached chunk or loads it; nullptr means silence. The cache keeps ownership, so
// callers must not free it. A path that failed as music is refused here too, since _bad is shared.
Mix_Chunk* SdlMixerAudioBackend::chunk(const std::string& path) {
    if (!_open || _bad.count(path)) return nullptr;
    auto it = _chunks.find(path);
    if (it != _chunks.end()) return it->second;
    std::string full = resolve(path);
    if (full.empty()) return nullptr;
    Mix_Chunk* loaded = Mix_LoadWAV(full.c_str());
    if (!loaded) {
        failed(path, std::string("cannot read sound (") + Mix_GetError() + ")");
        return nullptr;
    }
    Mix_VolumeChunk(loaded, MIX_MAX_VOLUME);
    _chunks[path] = loaded;
    return loaded;
}

Mix_Music* SdlMixerAudioBackend::music(const std::string& path) {
    if (!_open || _bad.count(path)) return nullptr;
    auto it = _musics.find(path);
    if (it != _musics.end()) return it->second;
    std::string full = resolve(path);
    if (full.empty()) return nullptr;
    Mix_Music* loaded = Mix_LoadMUS(full.c_str());
    if (!loaded) {
        failed(path, std::string("cannot read music (") + Mix_GetError() + ")");
        return nullptr;
    }
    _musics[path] = loaded;
    return loaded;
}

void SdlMixerAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    Mix_Music* m = music(path);
    if (!m) return;
    Mix_HaltMusic();  // a fading music would make PlayMusic wait
    if (Mix_PlayMusic(m, loop ? -1 : 0) != 0) log("audio: cannot play music '%s': %s", path.c_str(), Mix_GetError());
}

void SdlMixerAudioBackend::stopBackgroundMusic() {
    if (_open) Mix_HaltMusic();
}

void SdlMixerAudioBackend::pauseBackgroundMusic() {
    if (_open) Mix_PauseMusic();
}

void SdlMixerAudioBackend::resumeBackgroundMusic() {
    if (_open) Mix_ResumeMusic();
}

bool SdlMixerAudioBackend::isBackgroundMusicPlaying() const {
    // SDL_mixer still counts paused music as playing, so the pause is asked for separately.
    return _open && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void SdlMixerAudioBackend::preloadBackgroundMusic(const std::string& path) { music(path); }

unsigned int SdlMixerAudioBackend::playEffect(const std::string& path, bool loop) {
    Mix_Chunk* c = chunk(path);
    if (!c) return 0;
    // -1 takes the first free channel, and a loop count of -1 repeats until the channel is halted.
    int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0 || channel >= static_cast<int>(_channelIds.size())) return 0;  // all channels busy
    // Volume belongs to the channel, so the current effects volume is set on whichever one was
    // chosen.
    Mix_Volume(channel, mixVolume(_effectsVolume));
    unsigned int id = _nextId++;
    // After the largest unsigned value the counter wraps to 0, which stands for "not played", so
    // it moves on to 1.
    if (_nextId == 0) _nextId = 1;
    _channelIds[static_cast<size_t>(channel)] = id;
    return id;
}

// Returns the channel last given to `id`, or -1 once another effect has taken it over. An effect
// that has ended keeps its entry until then, which is why isEffectPlaying() also asks the mixer.
int SdlMixerAudioBackend::channelOf(unsigned int id) const {
    if (!_open || id == 0) return -1;
    auto it = std::find(_channelIds.begin(), _channelIds.end(), id);
    return it == _channelIds.end() ? -1 : static_cast<int>(it - _channelIds.begin());
}

bool SdlMixerAudioBackend::isEffectPlaying(unsigned int id) const {
    int channel = channelOf(id);
    // Unlike the music query, this stays true for a paused effect.
    return channel >= 0 && Mix_Playing(channel);
}

void SdlMixerAudioBackend::stopEffect(unsigned int id) {
    int channel = channelOf(id);
    if (channel >= 0) Mix_HaltChannel(channel);
}

void SdlMixerAudioBackend::pauseEffect(unsigned int id) {
    int channel = channelOf(id);
    if (channel >= 0) Mix_Pause(channel);
}

void SdlMixerAudioBackend::resumeEffect(unsigned int id) {
    int channel = channelOf(id);
    if (channel >= 0) Mix_Resume(channel);
}

void SdlMixerAudioBackend::stopAllEffects() {
    if (_open) Mix_HaltChannel(-1);
}

void SdlMixerAudioBackend::pauseAllEffects() {
    if (_open) Mix_Pause(-1);
}

void SdlMixerAudioBackend::resumeAllEffects() {
    if (_open) Mix_Resume(-1);
}

void SdlMixerAudioBackend::preloadEffect(const std::string& path) { chunk(path); }

void SdlMixerAudioBackend::unloadEffect(const std::string& path) {
    auto it = _chunks.find(path);
    if (it == _chunks.end()) return;
    // A channel still playing the chunk would read freed samples.
    for (int channel = 0; channel < static_cast<int>(_channelIds.size()); ++channel) {
        if (Mix_GetChunk(channel) == it->second) Mix_HaltChannel(channel);
    }
    Mix_FreeChunk(it->second);
    _chunks.erase(it);
}

void SdlMixerAudioBackend::setBackgroundMusicVolume(float volume) {
    if (_open) Mix_VolumeMusic(mixVolume(volume));
}

void SdlMixerAudioBackend::setEffectsVolume(float volume) {
    // Stored even without a device; playEffect() applies it to each effect it starts, and the line
    // below to all channels at once.
    _effectsVolume = std::min(1.f, std::max(0.f, volume));
    if (_open) Mix_Volume(-1, mixVolume(_effectsVolume));
}

}  // namespace sdl
}  // namespace engine

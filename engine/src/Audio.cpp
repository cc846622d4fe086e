/*
 * Passes sound settings to an exchangeable backend and supplies a default one that writes calls
 * down. The recording backend stores each request with the engine's total time and tracks which
 * music would be playing, so its state can be queried afterwards. One mutex guards the call list,
 * the music state and the effect ids. Audio owns the backend and keeps volumes within 0 to 1.
 */
#include "engine/Audio.h"

#include <algorithm>

#include "engine/Director.h"

namespace engine {
namespace {

// Fields without a parameter here, such as volume and time, are filled in later by the setters and
// record().
RecordingAudioBackend::Call makeCall(const char* name, const std::string& path = "", unsigned int id = 0,
                                     bool loop = false) {
    RecordingAudioBackend::Call c;
    c.name = name;
    c.path = path;
    c.id = id;
    c.loop = loop;
    return c;
}

}  // namespace

// Takes _mutex itself, and std::mutex is not recursive: calling this with the lock held would
// deadlock. That is why the music methods record first and lock afterwards for their state.
void RecordingAudioBackend::record(Call call) {
    call.time = Director::getInstance()->getTotalTime();
    std::lock_guard<std::mutex> lock(_mutex);
    _calls.push_back(std::move(call));
}

void RecordingAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    record(makeCall("playBackgroundMusic", path, 0, loop));
    std::lock_guard<std::mutex> lock(_mutex);
    _music = path;
    _musicPlaying = true;
    // New music starts unpaused, even if the previous track was paused.
    _musicPaused = false;
}

void RecordingAudioBackend::stopBackgroundMusic() {
    record(makeCall("stopBackgroundMusic"));
    std::lock_guard<std::mutex> lock(_mutex);
    _musicPlaying = false;
    _musicPaused = false;
    _music.clear();
}

void RecordingAudioBackend::pauseBackgroundMusic() {
    record(makeCall("pauseBackgroundMusic"));
    std::lock_guard<std::mutex> lock(_mutex);
    // Pausing with no music is recorded but leaves the flag off.
    if (_musicPlaying) _musicPaused = true;
}

void RecordingAudioBackend::resumeBackgroundMusic() {
    record(makeCall("resumeBackgroundMusic"));
    std::lock_guard<std::mutex> lock(_mutex);
    // Needs no check for music: isBackgroundMusicPlaying() also asks for _musicPlaying, so
    // resuming after a stop does not report music.
    _musicPaused = false;
}

bool RecordingAudioBackend::isBackgroundMusicPlaying() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _musicPlaying && !_musicPaused;
}

void RecordingAudioBackend::preloadBackgroundMusic(const std::string& path) {
    record(makeCall("preloadBackgroundMusic", path));
}

unsigned int RecordingAudioBackend::playEffect(const std::string& path, bool loop) {
    // the commonest call (a cascade plays a hundred at once): written down in place, under one lock
    double time = Director::getInstance()->getTotalTime();
    std::lock_guard<std::mutex> lock(_mutex);
    // The id is taken under the same lock as the append, so ids follow the order of the list even
    // with several threads.
    unsigned int id = _nextId++;
    Call& call = _calls.emplace_back();
    // effectsPlayed() looks for exactly this text; change both together.
    call.name = "playEffect";
    call.path = path;
    call.id = id;
    call.loop = loop;
    call.time = time;
    return id;
}

// The id is written down unchecked, so a call for an effect that was never played is recorded as
// well.
void RecordingAudioBackend::stopEffect(unsigned int id) { record(makeCall("stopEffect", "", id)); }
void RecordingAudioBackend::pauseEffect(unsigned int id) { record(makeCall("pauseEffect", "", id)); }
void RecordingAudioBackend::resumeEffect(unsigned int id) { record(makeCall("resumeEffect", "", id)); }
void RecordingAudioBackend::stopAllEffects() { record(makeCall("stopAllEffects")); }
void RecordingAudioBackend::pauseAllEffects() { record(makeCall("pauseAllEffects")); }
void RecordingAudioBackend::resumeAllEffects() { record(makeCall("resumeAllEffects")); }
void RecordingAudioBackend::preloadEffect(const std::string& path) { record(makeCall("preloadEffect", path)); }
void RecordingAudioBackend::unloadEffect(const std::string& path) { record(makeCall("unloadEffect", path)); }

void RecordingAudioBackend::setBackgroundMusicVolume(float volume) {
    Call c = makeCall("setBackgroundMusicVolume");
    c.volume = volume;
    record(c);
}

void RecordingAudioBackend::setEffectsVolume(float volume) {
    Call c = makeCall("setEffectsVolume");
    c.volume = volume;
    record(c);
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on
// recording.
std::vector<RecordingAudioBackend::Call> RecordingAudioBackend::calls() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return std::vector<Call>(_calls.begin(), _calls.end());
}

// Paths come in the order played, and repeats are kept: the same effect played twice is listed
// twice.
std::vector<std::string> RecordingAudioBackend::effectsPlayed() const {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<std::string> out;
    for (const Call& c : _calls) {
        if (c.name == "playEffect") out.push_back(c.path);
    }
    return out;
}

// Paused music is still named here, although isBackgroundMusicPlaying() returns false for it. The
// result is empty once the music is stopped.
std::string RecordingAudioBackend::currentMusic() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _musicPlaying ? _music : "";
}

// Empties the list alone; the current music and the next effect id carry on, so ids from before
// and after do not clash.
void RecordingAudioBackend::clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _calls.clear();
}

Audio* Audio::getInstance() {
    static Audio* instance = new Audio();  // lives for the process
    return instance;
}

// The constructor and setBackend() both leave a backend in place, which the volume setters rely on
// when they call it without a null check.
Audio::Audio() : _backend(new RecordingAudioBackend()) {}

// Null brings back a fresh recorder. The previous backend is destroyed here along with anything it
// recorded, so pointers to it must not be kept.
void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
    _backend = backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>();
}

void Audio::setBackgroundMusicVolume(float volume) {
    // A volume of 1.5 becomes 1 and -0.2 becomes 0; the stored value and the one the backend gets
    // are the same.
    _musicVolume = std::clamp(volume, 0.f, 1.f);
    _backend->setBackgroundMusicVolume(_musicVolume);
}

void Audio::setEffectsVolume(float volume) {
    _effectsVolume = std::clamp(volume, 0.f, 1.f);
    _backend->setEffectsVolume(_effectsVolume);
}

}  // namespace engine

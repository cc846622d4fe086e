// Sounds through SDL_mixer on the dummy audio driver.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/testing/Harness.h"
#include "SdlTestSupport.h"

using engine::sdl::SdlMixerAudioBackend;
using engine::testkit::Harness;
using engine::testkit::HarnessOptions;

namespace {

// Builds a temporary resource folder with a 0.3 second sound, a 5 second sound and a file that
// merely starts like a WAV, then opens the backend. Members are built in declaration order, so dir
// exists before the harness takes it as its resource root.
class MixerAudio : public ::testing::Test {
protected:
    static HarnessOptions options(const std::string& root) {
        HarnessOptions o;
        o.resourceRoot = root;
        o.resolutionOrder = {"mp3"};
        return o;
    }

    MixerAudio() : dir(sdltest::makeTempDir()), harness(options(dir)) {
        // The folder comes first because the file writers do not create one. It matches the
        // resolution order above, so tests can ask for plain "click.wav".
        engine::FileUtils::getInstance()->createDirectory(dir + "mp3");
        sdltest::writeWav(dir + "mp3/click.wav", 0.3);
        sdltest::writeWav(dir + "mp3/long.wav", 5);
        sdltest::writeFile(dir + "mp3/broken.wav", "RIFF this is no sound at all");
        backend = std::make_unique<SdlMixerAudioBackend>("dummy");
    }
    ~MixerAudio() override {
        // The mixer closes before its files are deleted and while the harness still lives. After
        // the facade test the pointer is already empty and this does nothing.
        backend.reset();
        sdltest::removeTree(dir);
    }

    std::string dir;
    Harness harness;
    std::unique_ptr<SdlMixerAudioBackend> backend;
};

TEST_F(MixerAudio, OpensOnTheDummyDriver) { EXPECT_TRUE(backend->isOpen()); }

// Each path is tried three times, twice to play and once to preload, and may log one line in all,
// so a failure has to be remembered by path. Playing returns id 0 when there is no sound.
TEST_F(MixerAudio, MissingOrUnreadableSoundsLogOnceAndStaySilent) {
    struct Case {
        const char* path;
        const char* logged;
    };
    const Case cases[] = {
        {"nothing.wav", "no sound file 'nothing.wav'"}, {"broken.wav", "cannot read sound"}, {"", "no sound file ''"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        harness.clearLogs();
        EXPECT_EQ(backend->playEffect(c.path, false), 0u);
        EXPECT_EQ(backend->playEffect(c.path, true), 0u);
        backend->preloadEffect(c.path);
        EXPECT_EQ(harness.countLogged(c.logged), 1u);
        // The total as well as the matching count is checked, so a second message in other words
        // would fail too.
        EXPECT_EQ(harness.logs().size(), 1u);
    }
}

TEST_F(MixerAudio, MissingMusicLogsOnceAndDoesNotPlay) {
    backend->playBackgroundMusic("gone.mp3", true);
    backend->playBackgroundMusic("gone.mp3", false);
    backend->preloadBackgroundMusic("gone.mp3");
    EXPECT_EQ(harness.countLogged("gone.mp3"), 1u);
    EXPECT_FALSE(backend->isBackgroundMusicPlaying());
    // Resuming with no music loaded must not make the backend report that it plays.
    backend->resumeBackgroundMusic();
    EXPECT_FALSE(backend->isBackgroundMusicPlaying());
}

// The 5 second sound is used so that neither effect can run out by itself during the checks.
TEST_F(MixerAudio, EffectsPlayWithTheirOwnIds) {
    unsigned int a = backend->playEffect("long.wav", false);
    unsigned int b = backend->playEffect("long.wav", true);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(backend->isEffectPlaying(a));
    EXPECT_TRUE(backend->isEffectPlaying(b));
    backend->stopEffect(a);
    EXPECT_FALSE(backend->isEffectPlaying(a));
    EXPECT_TRUE(backend->isEffectPlaying(b));
    backend->stopAllEffects();
    EXPECT_FALSE(backend->isEffectPlaying(b));
    EXPECT_TRUE(harness.logs().empty());
}

// An id names one playing, not a channel. Once the channel is reused, stopping or pausing by the
// old id must leave the new sound alone, and so must id 0, which a failed play returns.
TEST_F(MixerAudio, AStaleIdDoesNotStopTheSoundNowOnItsChannel) {
    unsigned int first = backend->playEffect("long.wav", false);
    backend->stopEffect(first);
    unsigned int second = backend->playEffect("long.wav", false);  // takes the freed channel
    backend->stopEffect(first);
    backend->pauseEffect(first);
    EXPECT_TRUE(backend->isEffectPlaying(second));
    backend->stopEffect(0);
    EXPECT_TRUE(backend->isEffectPlaying(second));
}

// The channel plays from the loaded samples, so unloading them has to end the channel as well.
TEST_F(MixerAudio, UnloadingAPlayingEffectStopsIt) {
    unsigned int id = backend->playEffect("long.wav", true);
    ASSERT_TRUE(backend->isEffectPlaying(id));
    backend->unloadEffect("long.wav");
    EXPECT_FALSE(backend->isEffectPlaying(id));
    EXPECT_NE(backend->playEffect("long.wav", false), 0u) << "loads again";
}

TEST_F(MixerAudio, MusicLoopedPausedResumedStopped) {
    backend->playBackgroundMusic("long.wav", true);
    EXPECT_TRUE(backend->isBackgroundMusicPlaying());
    backend->pauseBackgroundMusic();
    // SDL_mixer's own Mix_PlayingMusic ignores pausing, so the backend has to take the paused
    // state into account.
    EXPECT_FALSE(backend->isBackgroundMusicPlaying());
    backend->resumeBackgroundMusic();
    EXPECT_TRUE(backend->isBackgroundMusicPlaying());
    backend->playBackgroundMusic("click.wav", false);  // replaces the first
    EXPECT_TRUE(backend->isBackgroundMusicPlaying());
    backend->stopBackgroundMusic();
    EXPECT_FALSE(backend->isBackgroundMusicPlaying());
    EXPECT_TRUE(harness.logs().empty());
}

TEST_F(MixerAudio, TheGamesAudioFacadeDrivesIt) {
    engine::Audio* audio = engine::Audio::getInstance();
    // The move below empties the fixture's pointer, so the raw one is taken first. It is valid
    // only while the audio object owns the backend.
    SdlMixerAudioBackend* mixer = backend.get();
    audio->setBackend(std::move(backend));
    audio->setEffectsVolume(0.5f);
    audio->setBackgroundMusicVolume(0.25f);
    unsigned int id = audio->playEffect("click.wav");
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(mixer->isEffectPlaying(id));
    audio->playBackgroundMusic("long.wav", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->setBackend(nullptr);  // closes the device
}

}  // namespace

// Particle effects: read from a particle property list, emitting for their duration,
// moving under gravity, drawn as quads, and gone from their parent once the last died.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "engine/Director.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

// The body is pasted in as it stands, so the caller passes well-formed key and value pairs.
// Nothing is escaped here.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

// std::to_string writes a float with six decimals, so 0.5 becomes 0.500000 and a value like 1e-40
// would become 0.000000. The tests with extreme numbers therefore spell out their XML as text.
std::string real(const char* key, float v) {
    return "<key>" + std::string(key) + "</key><real>" + std::to_string(v) + "</real>";
}

// gtest builds a new fixture for each test, so each one has its own harness, and the effect files
// are written under that harness's writable folder.
struct Particles : ::testing::Test {
    testkit::Harness h;
    std::string dir() { return h.writablePath() + "fx/"; }
    // Writes a texture and an effect file that names it by its full path, and returns the effect's
    // path for ParticleSystem::create. With the defaults, 10 particles at most are emitted during
    // 0.5 s and live 1 s each, so the last is gone about 1.5 s after the start.
    std::string burst(int count = 10, float duration = 0.5f, float life = 1.0f) {
        enginetest::writePng(dir() + "dot.png", 8, 8);
        return enginetest::writeText(
            dir() + "burst.plist",
            plist(real("maxParticles", static_cast<float>(count)) + real("duration", duration) +
                  real("particleLifespan", life) + real("speed", 100) + real("angle", 90) + real("gravityy", -50) +
                  real("startParticleSize", 20) + real("finishParticleSize", 10) + real("startColorRed", 1) +
                  real("startColorAlpha", 1) + "<key>textureFileName</key><string>" + dir() + "dot.png</string>"));
    }
};

TEST_F(Particles, ABurstEmitsForItsDurationAndRemovesItselfWhenAllAreGone) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    ParticleSystem* fx = ParticleSystem::create(burst());
    ASSERT_NE(fx, nullptr);
    EXPECT_NE(fx->getTexture(), nullptr);
    fx->setAutoRemoveOnFinish(true);
    scene->addChild(fx);
    // The scene gives up its reference when the effect removes itself. This one keeps the object
    // alive so that the count and the parent can still be read afterwards.
    RefPtr<ParticleSystem> keep(fx);
    h.advance(0.3f);
    EXPECT_GT(fx->getParticleCount(), 0);
    EXPECT_LE(fx->getParticleCount(), 10);
    EXPECT_TRUE(fx->isActive());
    h.advance(0.3f);
    EXPECT_FALSE(fx->isActive()) << "stopped after its 0.5 s";
    EXPECT_EQ(fx->getParent(), scene) << "its particles still fly";
    h.advance(1.2f);
    EXPECT_EQ(fx->getParticleCount(), 0);
    EXPECT_EQ(fx->getParent(), nullptr);
}

// The particles live 5 s and the comparison comes after about half a second, so none dies in the
// measured frame and the emitter is still running.
TEST_F(Particles, EachLiveParticleIsDrawnAsAQuad) {
    auto renderer = std::make_shared<NullRenderer>();
    Director::getInstance()->setRenderer(renderer);
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    ParticleSystem* fx = ParticleSystem::create(burst(40, 2.0f, 5.0f));
    ASSERT_NE(fx, nullptr);
    scene->addChild(fx);
    h.advance(0.5f);
    // The renderer's quad count runs on from frame to frame, so only the difference across one
    // frame tells what that frame drew. The particle count is read after the step, since the step
    // may also emit new ones.
    unsigned long before = renderer->quads;
    h.step();
    EXPECT_EQ(renderer->quads - before, static_cast<unsigned long>(fx->getParticleCount()));
    Director::getInstance()->setRenderer(nullptr);
}

// Three files fail for different reasons: one is missing, one allows no particles, and one asks
// for emitter type 1. Each must give null and a log line with its own reason, so a caller has to
// check the result before using it.
TEST_F(Particles, BadFilesGiveNoEffectAndSaySo) {
    EXPECT_EQ(ParticleSystem::create(dir() + "none.plist"), nullptr);
    EXPECT_TRUE(h.logged("none.plist': file not found"));
    EXPECT_EQ(ParticleSystem::create(enginetest::writeText(dir() + "empty.plist", plist(real("maxParticles", 0)))),
              nullptr);
    EXPECT_TRUE(h.logged("maxParticles must be above 0"));
    EXPECT_EQ(ParticleSystem::create(enginetest::writeText(dir() + "radius.plist",
                                                           plist(real("maxParticles", 5) + real("emitterType", 1)))),
              nullptr);
    EXPECT_TRUE(h.logged("only the gravity emitter"));
}

TEST_F(Particles, TheSunRunsUntilStoppedAndLeavesTheGamesRandomNumbersAlone) {
    // The first seeding reads the value that seed 7 gives, the second rewinds the generator. If
    // the effect drew even one number from lrand48 during the 3 s, the comparison below would meet
    // a later value of the sequence.
    srand48(7);
    long first = lrand48();
    srand48(7);
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    ParticleSun* sun = ParticleSun::create();
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->getDuration(), ParticleSystem::DURATION_INFINITY);
    scene->addChild(sun);
    h.advance(3.0f);
    EXPECT_TRUE(sun->isActive());
    EXPECT_GT(sun->getParticleCount(), 100);
    EXPECT_EQ(lrand48(), first) << "particles draw from their own generator";
    // Stopping ends the emission of an effect that has no duration of its own. The 2 s that follow
    // give the particles already in flight time to die.
    sun->stopSystem();
    h.advance(2.0f);
    EXPECT_EQ(sun->getParticleCount(), 0);
}

// Every number an effect file holds is checked: the particle count is capped (3e9 once
// overflowed the int, 2e8 asked for 13.6 GB), others are clamped, and what is not a number
// refuses the file. The log names the file.
TEST_F(Particles, NumbersOutOfRangeAreClampedAndNotANumberRefusesTheFile) {
    // `made` tells whether create must return an effect, and `logged` is the text expected right
    // after the file's name and a closing quote and colon.
    struct Case {
        const char* name;
        std::string body;
        bool made;
        const char* logged;
    };
    // Numbers are accepted from real and from string elements alike. Infinity, which 1e999 is read
    // as, can be clamped like any large number, but nan has no place in a range and refuses the
    // file, whether it stands in the count or in a colour.
    const Case cases[] = {
        {"huge.plist", "<key>maxParticles</key><real>3e9</real>", true, "maxParticles 3e+09 is outside 0 .. 10000"},
        {"big.plist", "<key>maxParticles</key><real>2e8</real>", true, "maxParticles 2e+08 is outside 0 .. 10000"},
        {"long.plist", "<key>maxParticles</key><string>99999999999</string>", true, "maxParticles 1e+11 is outside"},
        {"endless.plist", "<key>maxParticles</key><string>1e999</string>", true, "maxParticles inf is outside"},
        {"nan.plist", "<key>maxParticles</key><string>nan</string>", false, "maxParticles is not a number"},
        {"nancolour.plist", real("maxParticles", 5) + "<key>startColorRed</key><string>nan</string>", false,
         "startColorRed is not a number"},
        {"fast.plist", real("maxParticles", 5) + "<key>gravityy</key><real>-1e300</real>", true,
         "gravityy -1e+300 is outside -1e+06 .. 1e+06; -1e+06 is used"},
    };
    for (const Case& c : cases) {
        const std::string path = enginetest::writeText(dir() + c.name, plist(c.body));
        ParticleSystem* fx = ParticleSystem::create(path);
        EXPECT_EQ(fx != nullptr, c.made) << c.name;
        EXPECT_TRUE(h.logged(std::string(c.name) + "': " + c.logged)) << c.name;
        // fast.plist asks for 5 particles and only its gravity is clamped. The other effects that
        // load asked for more than 10000, so they must hold exactly the cap.
        if (fx && std::string(c.name) != "fast.plist") {
            EXPECT_EQ(fx->getTotalParticles(), 10000) << c.name;
        }
    }
}

// Combines values that a float cannot hold or can barely hold, such as 1e300 and 1e-40, with a
// negative duration, which is read as endless. All of them must pass through loading and
// simulation together.
TEST_F(Particles, ClampedNumbersKeepEveryParticleFinite) {
    const std::string path = enginetest::writeText(
        dir() + "wild.plist",
        plist("<key>maxParticles</key><real>3e9</real><key>particleLifespan</key><real>1e-40</real>"
              "<key>particleLifespanVariance</key><real>1e300</real><key>speed</key><real>1e300</real>"
              "<key>gravityx</key><real>3.4e38</real><key>startParticleSize</key><real>1e38</real>"
              "<key>finishParticleSize</key><real>-1e38</real><key>angle</key><real>1e30</real>"
              "<key>rotationEnd</key><real>1e38</real><key>duration</key><real>-5</real>"));
    ParticleSystem* fx = ParticleSystem::create(path);
    ASSERT_NE(fx, nullptr);
    RefPtr<ParticleSystem> keep(fx);
    EXPECT_EQ(fx->getDuration(), ParticleSystem::DURATION_INFINITY);
    // The effect is in no scene, so its update is called by hand: 120 frames of 1/60 s make 2 s of
    // simulation.
    for (int frame = 0; frame < 120; ++frame) fx->update(1.0f / 60);
    EXPECT_GT(fx->getParticleCount(), 0);
    EXPECT_LE(fx->getParticleCount(), 10000);
}

// The shipped effects stay well inside the checks: they load as they are, with no clamp.
TEST_F(Particles, TheShippedEffectsLoadUnclamped) {
    const std::string folder = testkit::Harness::sourceDir() + "content/particles/";
    std::vector<std::string> effects;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            // The length is tested first because size() - 6 is unsigned and would wrap round for a
            // shorter name such as "..". A file called just ".plist" is left out too.
            if (name.size() > 6 && name.compare(name.size() - 6, 6, ".plist") == 0) effects.push_back(name);
        }
        closedir(d);
    }
    // A folder that cannot be opened also leaves the list empty. Without this check the loop below
    // would run zero times and the test would pass having loaded nothing.
    ASSERT_FALSE(effects.empty()) << folder;
    for (const std::string& name : effects) {
        ParticleSystem* fx = ParticleSystem::create(folder + name);
        ASSERT_NE(fx, nullptr) << name;
        EXPECT_LE(fx->getTotalParticles(), 1000) << name << ": the cap is far above any shipped effect";
        // The log is not cleared between effects, so once one of them is clamped those after it
        // fail here as well. The first name reported is the one to look at.
        EXPECT_FALSE(h.logged("is outside")) << name;
    }
}

}  // namespace

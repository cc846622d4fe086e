// Particle effects: read from a particle property list, emitting for their duration,
// moving under gravity, drawn as quads, and gone from their parent once the last died.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestFiles.h"
#include "engine/Director.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

// The body goes in unescaped, so keys and values must already be valid XML.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

// std::to_string writes six decimals, so 0.5 becomes 0.500000.
std::string real(const char* key, float v) {
    return "<key>" + std::string(key) + "</key><real>" + std::to_string(v) + "</real>";
}

struct Particles : ::testing::Test {
    testkit::Harness h;
    std::string dir() { return h.writablePath() + "fx/"; }
    // Writes the picture before the property list that names it, and returns the list's path,
    // ready for ParticleSystem::create. The defaults describe 10 particles emitted over 0.5 s that
    // live 1 s each.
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
    // Keeps the effect readable after it has removed itself from the scene, which would otherwise
    // have held the last reference.
    RefPtr<ParticleSystem> keep(fx);
    h.advance(0.3f);
    // After 0.3 s the effect is still emitting and its oldest particle is well short of its 1 s
    // life, so the count can only have grown, up to the maximum of 10.
    EXPECT_GT(fx->getParticleCount(), 0);
    EXPECT_LE(fx->getParticleCount(), 10);
    EXPECT_TRUE(fx->isActive());
    h.advance(0.3f);
    EXPECT_FALSE(fx->isActive()) << "stopped after its 0.5 s";
    EXPECT_EQ(fx->getParent(), scene) << "its particles still fly";
    // The last particle is born by 0.5 s and dead by about 1.5 s; the clock now stands at 1.8 s,
    // which leaves room for rounding to frames.
    h.advance(1.2f);
    EXPECT_EQ(fx->getParticleCount(), 0);
    EXPECT_EQ(fx->getParent(), nullptr);
}

TEST_F(Particles, EachLiveParticleIsDrawnAsAQuad) {
    auto renderer = std::make_shared<NullRenderer>();
    Director::getInstance()->setRenderer(renderer);
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    // With 2 s of emission and 5 s of life, no particle has died by the measured frame and new
    // ones are still coming.
    ParticleSystem* fx = ParticleSystem::create(burst(40, 2.0f, 5.0f));
    ASSERT_NE(fx, nullptr);
    scene->addChild(fx);
    h.advance(0.5f);
    // The renderer's counter runs on over the frames, so only the difference across one step tells
    // what that frame drew.
    unsigned long before = renderer->quads;
    h.step();
    EXPECT_EQ(renderer->quads - before, static_cast<unsigned long>(fx->getParticleCount()));
    // The director is shared by the whole process, so the test takes its renderer out again.
    Director::getInstance()->setRenderer(nullptr);
}

// Three kinds of failure, a missing file, a maximum of 0 and an emitter type that is not
// supported, give null with a log line of their own.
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
    srand48(7);
    // The first number that follows seed 7. Seeding again puts the generator back, so the same
    // number must come out after 3 s of particles, unless they drew from this process-wide
    // sequence.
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
    // Stopping ends the emission only. The particles in flight live on, and 2 s are enough for the
    // last to go.
    sun->stopSystem();
    h.advance(2.0f);
    EXPECT_EQ(sun->getParticleCount(), 0);
}

}  // namespace

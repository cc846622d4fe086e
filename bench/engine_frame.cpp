// One headless frame of a busy scene: 400 sprites, each running a repeating
// sequence of move, scale and fade.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/testing/Harness.h"

using namespace engine;

static void BM_HeadlessFrame400Sprites(benchmark::State& state) {
    testkit::Harness h;
    Director* d = Director::getInstance();
    d->setRenderer(std::make_shared<NullRenderer>());
    // Held by a RefPtr for the whole run, so the texture does not depend on the sprites or the
    // autorelease pool.
    RefPtr<Texture2D> tex(Texture2D::create(64, 64));
    Scene* scene = Scene::create();
    for (int i = 0; i < 400; ++i) {
        Sprite* s = Sprite::createWithTexture(tex.get(), Rect(0, 0, 32, 32));
        // Twenty columns 40 apart and twenty rows 60 apart: sprite 399 stands at (760, 1140).
        s->setPosition(static_cast<float>(i % 20) * 40, static_cast<float>(i / 20) * 60);
        scene->addChild(s, i % 7);
        // The two moves cancel out, so no sprite drifts however long the run; one cycle takes 0.5
        // + 0.3 + 0.4 + 0.5 + 0.3 = 2 s, or 120 frames.
        s->runAction(RepeatForever::create(Sequence::create(
            MoveBy::create(0.5f, Vec2(10, 5)), ScaleTo::create(0.3f, 1.2f), FadeTo::create(0.4f, 100),
            MoveBy::create(0.5f, Vec2(-10, -5)), Spawn::create(ScaleTo::create(0.3f, 1.0f), FadeIn::create(0.3f)))));
    }
    d->runWithScene(scene);
    d->mainLoop(1.0f / 60);
    for (auto _ : state) d->mainLoop(1.0f / 60);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeadlessFrame400Sprites)->Unit(benchmark::kMicrosecond);

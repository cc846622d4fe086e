// Particle effects (particle property lists): read, then a second of frames emitted, moved and
// drawn. A picture named "tiles.png" loads.
#include "FuzzSupport.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzsupport::write("effect.plist", data, size);
    if (engine::ParticleSystem* fx = engine::ParticleSystem::create(path)) {
        engine::NullRenderer renderer;
        for (int frame = 0; frame < 12; ++frame) {
            fx->update(1.0f / 12);
            fx->draw(&renderer, engine::AffineTransform::IDENTITY);
        }
    }
    fuzzsupport::endOfInput();
    return 0;
}

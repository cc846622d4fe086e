#include <cmath>
#include <memory>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/sdl/DesktopApp.h"
#include "engine/sdl/SdlAudio.h"

namespace engine {
namespace sdl {
namespace {

// Installs SDL_mixer sounds unless they already are; true when it did.
bool installAudio(const char* driver) {
    Audio* audio = Audio::getInstance();
    if (dynamic_cast<SdlMixerAudioBackend*>(audio->getBackend())) return false;
    audio->setBackend(std::make_unique<SdlMixerAudioBackend>(driver));
    return true;
}

// Closes the sound device while SDL still runs, rather than at exit.
void removeAudio(bool installed) {
    if (installed) Audio::getInstance()->setBackend(nullptr);
}

}  // namespace

int runWindowed(const AppHooks& hooks, const WindowOptions& options) {
    bool audio = installAudio(nullptr);
    int rc = 0;
    {
        // Open (hidden) before launching, so what the game draws while it
        // launches (render textures) has a renderer.
        SdlWindowBackend window(hooks);
        if (window.open(options, false)) {
            if (hooks.launch) hooks.launch();
            window.show();
            window.run();
        } else {
            rc = 1;
        }
    }
    removeAudio(audio);
    return rc;
}

int runHeadless(double seconds, const AppHooks& hooks) {
    bool audio = installAudio("dummy");
    if (hooks.launch) hooks.launch();
    Director* director = Director::getInstance();
    std::shared_ptr<Renderer> renderer;
    if (!director->getRenderer()) {
        renderer = std::make_shared<NullRenderer>();
        director->setRenderer(renderer);
    }
    double interval = director->getAnimationInterval() > 0 ? director->getAnimationInterval() : 1.0 / 60;
    long frames = seconds > 0 ? std::lround(seconds / interval) : 0;
    for (long i = 0; i < frames && !director->isEnded(); ++i) director->mainLoop(static_cast<float>(interval));
    if (!director->isEnded() && hooks.onBackground) hooks.onBackground();
    if (renderer && director->getRenderer() == renderer.get()) director->setRenderer(nullptr);
    removeAudio(audio);
    return 0;
}

}  // namespace sdl
}  // namespace engine

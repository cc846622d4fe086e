#pragma once
// The application: the game's delegate derives from it, and the host (the phone's
// glue, the desktop program, a test) calls its hooks.

namespace engine {

// The application whose hooks the host calls. Creating one registers it.
class Application {
public:
    Application();
    virtual ~Application();
    // The registered application, or nullptr.
    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // Hands the GL context attributes to the view (GLView::setGLContextAttrs).
    virtual void initGLContextAttrs() {}

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
};

}  // namespace engine

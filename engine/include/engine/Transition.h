#pragma once
#include "engine/Color.h"
#include "engine/Scene.h"

namespace engine {

class LayerColor;

// A scene that shows the change from the running scene to a new one. Input is
// blocked while it runs. The director hands it the outgoing scene; when done
// it replaces itself with the incoming scene. The outgoing scene of a replace
// is cleaned up and released then; that of a push stays, paused, on the stack.
class TransitionScene : public Scene {
public:
    ~TransitionScene() override;
    Scene* getInScene() const { return _in.get(); }
    Scene* getOutScene() const { return _out.get(); }
    float getDuration() const { return _duration; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;

    // Called by the director when the transition takes over.
    void setOutgoing(Scene* out, bool cleanupOut);

protected:
    bool initWithDuration(float duration, Scene* in);
    virtual void startTransition() { finish(); }
    void finish();
    void hideOutShowIn();

    RefPtr<Scene> _in;
    RefPtr<Scene> _out;
    float _duration = 0;
    bool _cleanupOut = true;
    bool _showIn = false;
    bool _finished = false;
};

// Fades to a colour over the first half, then from it over the second.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene);
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);

protected:
    void startTransition() override;

private:
    Color3B _color = Color3B::BLACK;
    LayerColor* _layer = nullptr;  // a child
};

}  // namespace engine

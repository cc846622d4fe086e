#pragma once
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Value.h"

namespace engine {

class Texture2D;

// A small emitter of textured quads in gravity mode: each particle is born at the
// emitter (within a position variance), flies at a speed and angle, falls with the
// gravity, and changes size, colour and spin over its life. Particles live in the
// node's own space. With a finite duration the emitter stops after it and, once
// the last particle died, can remove itself from its parent.
class ParticleSystem : public Node {
public:
    static constexpr float DURATION_INFINITY = -1;

    // From a particle property list (the common particle-designer keys); null,
    // logged with the file's name, when the file is missing, holds no particles or a
    // number that is none. Numbers out of their range (the particle count above
    // 10000, say) are clamped, with a log line.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithTotalParticles(int count);

    bool initWithTotalParticles(int count);
    bool initWithFile(const std::string& plistFile);
    bool initWithDictionary(const ValueMap& dict, const std::string& fileForLog);

    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform) override;

    void setTexture(Texture2D* texture);
    // Part of a texture (a sprite frame's region, in texture pixels from the top-left).
    void setTextureWithRect(Texture2D* texture, const Rect& rect);
    Texture2D* getTexture() const { return _texture.get(); }

    void setAutoRemoveOnFinish(bool on) { _autoRemove = on; }
    bool isAutoRemoveOnFinish() const { return _autoRemove; }
    void stopSystem();
    void resetSystem();
    bool isActive() const { return _active; }
    int getParticleCount() const { return static_cast<int>(_particles.size()); }

    void setTotalParticles(int n) { _total = n > 0 ? n : 0; }
    int getTotalParticles() const { return _total; }
    void setDuration(float d) { _duration = d; }
    float getDuration() const { return _duration; }
    void setEmissionRate(float r) { _emissionRate = r; }
    float getEmissionRate() const { return _emissionRate; }
    void setLife(float l) { _life = l; }
    float getLife() const { return _life; }
    void setLifeVar(float v) { _lifeVar = v; }
    void setStartSize(float s) { _startSize = s; }
    float getStartSize() const { return _startSize; }
    void setStartSizeVar(float v) { _startSizeVar = v; }
    void setEndSize(float s) { _endSize = s; }
    float getEndSize() const { return _endSize; }
    void setEndSizeVar(float v) { _endSizeVar = v; }
    void setStartColor(const Color4F& c) { _startColor = c; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColorVar(const Color4F& c) { _startColorVar = c; }
    void setEndColor(const Color4F& c) { _endColor = c; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColorVar(const Color4F& c) { _endColorVar = c; }
    void setSpeed(float s) { _speed = s; }
    void setSpeedVar(float v) { _speedVar = v; }
    void setAngle(float a) { _angle = a; }
    void setAngleVar(float v) { _angleVar = v; }
    void setGravity(const Vec2& g) { _gravity = g; }
    void setPosVar(const Vec2& v) { _posVar = v; }
    void setStartSpin(float s) { _startSpin = s; }
    void setEndSpin(float s) { _endSpin = s; }
    // Additive blending is drawn as ordinary blending; kept so files that ask for it load.
    void setBlendAdditive(bool on) { _additive = on; }
    bool isBlendAdditive() const { return _additive; }

protected:
    struct Particle {
        Vec2 pos, dir;
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
    };
    void addParticle();

    std::vector<Particle> _particles;
    RefPtr<Texture2D> _texture;
    Rect _texRect;
    bool _active = true;
    bool _autoRemove = false;
    bool _additive = false;
    int _total = 0;
    float _elapsed = 0, _emitCounter = 0;
    float _duration = DURATION_INFINITY, _emissionRate = 0;
    float _life = 1, _lifeVar = 0;
    float _startSize = 10, _startSizeVar = 0, _endSize = -1, _endSizeVar = 0;
    Color4F _startColor{1, 1, 1, 1}, _startColorVar{0, 0, 0, 0}, _endColor{1, 1, 1, 0}, _endColorVar{0, 0, 0, 0};
    float _speed = 0, _speedVar = 0, _angle = 90, _angleVar = 0;
    float _startSpin = 0, _endSpin = 0;
    Vec2 _gravity, _posVar;
};

// The ready-made sun: a warm glow rising from the emitter, endless until stopped.
class ParticleSun : public ParticleSystem {
public:
    static ParticleSun* create();
    bool init() override;
};

}  // namespace engine

/*
 * Emits, moves and draws short-lived particles under gravity, set up from a property list, by a
 * particle count, or with the fixed values of ParticleSun. The create functions build the object,
 * run an init method and autorelease it only on success. From then on update() does the work each
 * frame: it adds particles at the emission rate, ages and moves the living ones, and may take the
 * finished node off its parent. draw() changes no particle; it turns each into one textured quad.
 * Particles store their changes per second, worked out once at birth in addParticle(), so a frame
 * needs only multiplications by dt.
 */
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {
namespace {

// Particles draw from their own generator, so an effect never shifts the game's lrand48 sequence.
float minusOneToOne(unsigned int& state) {
    // The unsigned product wraps by design. The low 8 bits are dropped and the other 24 give 0 to
    // 16777215, which the division maps to 0 to 2, so both -1 and 1 can come out.
    state = state * 1664525u + 1013904223u;
    return static_cast<float>((state >> 8) & 0xffffff) / 8388607.5f - 1.0f;
}

// Far above what an effect needs (the shipped ones use tens, the sun 350): an effect file
// cannot make the emitter ask for gigabytes.
constexpr double kMaxParticles = 10000;

// The numbers of one effect file, each kept within a range where the emitter's arithmetic
// stays finite. Not a number refuses the file; out of range is clamped, with a log line.
class Numbers {
public:
    // Only references are kept, so the dictionary and the file name must outlive this object.
    Numbers(const ValueMap& dict, const std::string& file) : _dict(dict), _file(file) {}

    // A missing key gives the fallback silently and without clamping. A bad value clears _ok for
    // good, so a caller can read many numbers and test ok() once at the end.
    float get(const char* key, double low, double high, double fallback = 0) {
        auto it = _dict.find(key);
        if (it == _dict.end()) return static_cast<float>(fallback);
        double v = it->second.asDouble();
        // Has to come before the range test: comparisons with NaN are false, so it would pass as
        // in range. Infinities are caught below and clamped.
        if (std::isnan(v)) {
            log("ParticleSystem '%s': %s is not a number", _file.c_str(), key);
            _ok = false;
            return static_cast<float>(fallback);
        }
        if (v < low || v > high) {
            double kept = v < low ? low : high;
            log("ParticleSystem '%s': %s %g is outside %g .. %g; %g is used", _file.c_str(), key, v, low, high, kept);
            v = kept;
        }
        return static_cast<float>(v);
    }
    bool ok() const { return _ok; }

private:
    const ValueMap& _dict;
    const std::string& _file;
    bool _ok = true;
};

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* p = new (std::nothrow) ParticleSystem();
    if (p && p->initWithFile(plistFile)) {
        p->autorelease();
        return p;
    }
    // Also reached when the allocation failed; deleting null does nothing. The object is not in
    // the autorelease pool yet, so this is its only release.
    delete p;
    return nullptr;
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
    auto* p = new (std::nothrow) ParticleSystem();
    if (p && p->initWithTotalParticles(count)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

// Sets the limit and starts the updates, but leaves _emissionRate to the caller; update() emits
// only while that is above 0. A negative count becomes 0.
bool ParticleSystem::initWithTotalParticles(int count) {
    if (!Node::init()) return false;
    _total = std::max(0, count);
    // room for a sane effect at once; a larger one grows as it emits
    _particles.reserve(static_cast<size_t>(std::min(_total, static_cast<int>(kMaxParticles))));
    _active = true;
    scheduleUpdate();
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    // The resolved path is used for reading, while log lines carry the name the caller gave.
    std::string full = files->fullPathForFilename(plistFile);
    if (full.empty()) {
        log("ParticleSystem '%s': file not found", plistFile.c_str());
        return false;
    }
    ValueMap dict = files->getValueMapFromFile(full);
    if (dict.empty()) {
        log("ParticleSystem '%s': not a particle property list", plistFile.c_str());
        return false;
    }
    return initWithDictionary(dict, plistFile);
}

bool ParticleSystem::initWithDictionary(const ValueMap& dict, const std::string& fileForLog) {
    Numbers n(dict, fileForLog);
    constexpr double kTime = 3600;       // seconds
    constexpr double kSize = 4096;       // points
    constexpr double kDistance = 1e5;    // points, and points a second
    constexpr double kGravity = 1e6;     // points a second squared
    constexpr double kTurn = 360 * 100;  // degrees
    float count = n.get("maxParticles", 0, kMaxParticles);
    if (!n.ok()) return false;
    // The count is cut to a whole number later, so 0.5 is refused here and 10.7 becomes 10. A
    // missing key reads as 0 and is refused too.
    if (count < 1) {
        log("ParticleSystem '%s': maxParticles must be above 0", fileForLog.c_str());
        return false;
    }
    float emitter = n.get("emitterType", -1e9, 1e9);
    // A file without this key reads as 0 and is accepted.
    if (!n.ok() || emitter != 0) {
        log("ParticleSystem '%s': only the gravity emitter (type 0) is drawn", fileForLog.c_str());
        return false;
    }
    // Read straight into the emitter; it starts (and is scheduled) only once every number is good.
    // A negative duration is the designers' "for ever".
    _duration = n.get("duration", -kTime, kTime, DURATION_INFINITY);
    if (_duration < 0) _duration = DURATION_INFINITY;
    _life = n.get("particleLifespan", 0, kTime, 1);
    _lifeVar = n.get("particleLifespanVariance", -kTime, kTime);
    _startSize = n.get("startParticleSize", 0, kSize, 10);
    _startSizeVar = n.get("startParticleSizeVariance", -kSize, kSize);
    // -1: the end size is the start size
    _endSize = n.get("finishParticleSize", -1, kSize, -1);
    _endSizeVar = n.get("finishParticleSizeVariance", -kSize, kSize);
    // Reads four keys by adding the channel names to the prefix. Variances pass -1 as the low end
    // since they may be negative; the sign hardly matters, as they are multiplied by a number from
    // -1 to 1.
    auto colour = [&n](const char* prefix, double low) {
        std::string p(prefix);
        return Color4F(n.get((p + "Red").c_str(), low, 1), n.get((p + "Green").c_str(), low, 1),
                       n.get((p + "Blue").c_str(), low, 1), n.get((p + "Alpha").c_str(), low, 1));
    };
    _startColor = colour("startColor", 0);
    _startColorVar = colour("startColorVariance", -1);
    _endColor = colour("finishColor", 0);
    _endColorVar = colour("finishColorVariance", -1);
    _speed = n.get("speed", -kDistance, kDistance);
    _speedVar = n.get("speedVariance", -kDistance, kDistance);
    _angle = n.get("angle", -kTurn, kTurn, 90);
    _angleVar = n.get("angleVariance", -kTurn, kTurn);
    _gravity = Vec2(n.get("gravityx", -kGravity, kGravity), n.get("gravityy", -kGravity, kGravity));
    _posVar = Vec2(n.get("sourcePositionVariancex", -kDistance, kDistance),
                   n.get("sourcePositionVariancey", -kDistance, kDistance));
    _startSpin = n.get("rotationStart", -kTurn, kTurn);
    _endSpin = n.get("rotationEnd", -kTurn, kTurn);
    _additive = n.get("blendFuncDestination", -1e9, 1e9) == 1;
    if (!n.ok()) return false;

    if (!initWithTotalParticles(static_cast<int>(count))) return false;
    // Spreads the births over one lifetime: 100 particles living 2 seconds give 50 a second, so
    // the first die about when the limit is reached. A life of 0 gives a rate of 0, and nothing is
    // emitted.
    _emissionRate = _life > 0 ? _total / _life : 0;

    auto tex = dict.find("textureFileName");
    if (tex != dict.end() && !tex->second.asString().empty()) {
        const std::string name = tex->second.asString();
        // A frame already in the sprite frame cache wins over an image file of the same name, and
        // then only its rectangle of the sheet is used.
        if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
            setTextureWithRect(frame->getTexture(), frame->getRect());
        } else if (Texture2D* t = Director::getInstance()->getTextureCache()->addImage(name)) {
            setTexture(t);
        } else {
            log("ParticleSystem '%s': no picture '%s'; particles stay invisible", fileForLog.c_str(), name.c_str());
        }
    }
    return true;
}

// Uses the whole picture. Null gives an empty rectangle, and draw() then returns at once.
void ParticleSystem::setTexture(Texture2D* texture) {
    setTextureWithRect(texture, texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect());
}

void ParticleSystem::setTextureWithRect(Texture2D* texture, const Rect& rect) {
    _texture = texture;
    _texRect = rect;
}

// Ends emission only: particles already alive play out their time in update().
void ParticleSystem::stopSystem() {
    _active = false;
    _elapsed = _duration;
    _emitCounter = 0;
}

// Starts emission again from time zero and drops the living particles at once.
void ParticleSystem::resetSystem() {
    _active = true;
    _elapsed = 0;
    _particles.clear();
}

void ParticleSystem::addParticle() {
    // One sequence shared by all emitters, without a lock, so they must be updated on the same
    // thread. It starts from the same seed in each run.
    static unsigned int seed = 12345u;
    Particle p;
    // With a life of 1 and a variance of 0.5 this gives 0.5 to 1.5 seconds. A particle that gets 0
    // is removed in the same update() that made it.
    p.timeToLive = std::max(0.0f, _life + _lifeVar * minusOneToOne(seed));
    p.pos = Vec2(_posVar.x * minusOneToOne(seed), _posVar.y * minusOneToOne(seed));
    // Both end points are clamped before the change per second is taken, so the colour runs
    // between two valid colours.
    auto clamp01 = [](float v) { return std::min(1.0f, std::max(0.0f, v)); };
    Color4F start(clamp01(_startColor.r + _startColorVar.r * minusOneToOne(seed)),
                  clamp01(_startColor.g + _startColorVar.g * minusOneToOne(seed)),
                  clamp01(_startColor.b + _startColorVar.b * minusOneToOne(seed)),
                  clamp01(_startColor.a + _startColorVar.a * minusOneToOne(seed)));
    Color4F end(clamp01(_endColor.r + _endColorVar.r * minusOneToOne(seed)),
                clamp01(_endColor.g + _endColorVar.g * minusOneToOne(seed)),
                clamp01(_endColor.b + _endColorVar.b * minusOneToOne(seed)),
                clamp01(_endColor.a + _endColorVar.a * minusOneToOne(seed)));
    p.color = start;
    // a particle living a few microseconds would turn its changes a second into infinities
    float life = p.timeToLive > 1e-3f ? p.timeToLive : 1e-3f;
    p.deltaColor =
        Color4F((end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life, (end.a - start.a) / life);
    p.size = std::max(0.0f, _startSize + _startSizeVar * minusOneToOne(seed));
    // an end size of -1 keeps the start size
    float endSize = _endSize < 0 ? p.size : std::max(0.0f, _endSize + _endSizeVar * minusOneToOne(seed));
    // Growing from 10 to 30 over 2 seconds gives 10 a second.
    p.deltaSize = (endSize - p.size) / life;
    p.rotation = _startSpin;
    p.deltaRotation = (_endSpin - _startSpin) / life;
    // Degrees become radians, counted from the positive x axis: 90 sends the particle along
    // positive y.
    float angle = (_angle + _angleVar * minusOneToOne(seed)) * static_cast<float>(M_PI) / 180.0f;
    float speed = _speed + _speedVar * minusOneToOne(seed);
    p.dir = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
    _particles.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (_active && _emissionRate > 0) {
        // Seconds between two births, not births per second: an emission rate of 50 gives 0.02.
        float rate = 1.0f / _emissionRate;
        // Time does not add up while the system is full, otherwise the first free places would be
        // filled in a burst.
        if (static_cast<int>(_particles.size()) < _total) _emitCounter += dt;
        // What is left in the counter carries over to the next frame. With 0.02 between births and
        // a counter of 0.05, two particles are added and 0.01 remains, so the rate does not depend
        // on the frame rate.
        while (static_cast<int>(_particles.size()) < _total && _emitCounter > rate) {
            addParticle();
            _emitCounter -= rate;
        }
        _elapsed += dt;
        // A negative duration never ends. Stopping here halts births only; the loop below still
        // moves the particles in this frame.
        if (_duration >= 0 && _elapsed >= _duration) stopSystem();
    }
    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, which avoids shifting the rest but changes the
            // drawing order. The index stays put so that the moved particle is updated too, and p
            // must not be used after this.
            _particles[i] = _particles.back();
            _particles.pop_back();
            continue;
        }
        // Velocity changes first and the new velocity moves the particle. From rest, with gravity
        // -100 and dt 0.1, dir becomes -10 and the position moves by -1.
        p.dir = p.dir + _gravity * dt;
        p.pos = p.pos + p.dir * dt;
        p.color = Color4F(p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                          p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt);
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    // Waits until the last particle is gone, so an effect fades out fully. It stays the final step
    // because removal from the parent may free this object.
    if (!_active && _particles.empty() && _autoRemove && getParent()) {
        unscheduleUpdate();
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!_texture || _texRect.size.width <= 0 || _texRect.size.height <= 0) return;
    uint8_t opacity = getDisplayedOpacity();
    Color3B tint = getDisplayedColor();
    for (const Particle& p : _particles) {
        // Limits the channel to 0 to 1 and scales it by the node's tint or opacity: 0.5 with 255
        // gives 128. The limit matters because the stored colour is a running sum that can drift
        // slightly out of range.
        auto byte = [](float v, uint8_t by) {
            return static_cast<uint8_t>(std::lround(std::min(1.0f, std::max(0.0f, v)) * by));
        };
        // The particle size is the length of the picture's longer side: a 64 by 32 picture at size
        // 16 gets scale 0.25 and is drawn 16 by 8.
        float scale = p.size / std::max(_texRect.size.width, _texRect.size.height);
        // the particle's own place, spin and size, then the node's transform
        AffineTransform local = AffineTransform::translation(p.pos.x, p.pos.y)
                                    .concat(AffineTransform::rotation(p.rotation))
                                    .concat(AffineTransform::scaling(scale, scale));
        QuadCommand cmd;
        cmd.texture = _texture.get();
        cmd.texRect = _texRect;
        // Centred on the origin, so rotation and scaling act about the middle of the picture.
        cmd.quad = Rect(-_texRect.size.width / 2, -_texRect.size.height / 2, _texRect.size.width, _texRect.size.height);
        cmd.transform = transform.concat(local);
        cmd.color = Color4B(byte(p.color.r, tint.r), byte(p.color.g, tint.g), byte(p.color.b, tint.b),
                            byte(p.color.a, opacity));
        renderer->drawQuad(cmd);
    }
}

ParticleSun* ParticleSun::create() {
    auto* p = new (std::nothrow) ParticleSun();
    if (p && p->init()) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

// Runs the base set-up first because the emission rate below needs _total, then fills in by hand
// what a file would otherwise supply.
bool ParticleSun::init() {
    if (!initWithTotalParticles(350)) return false;
    _additive = true;
    _duration = DURATION_INFINITY;
    _gravity = Vec2::ZERO;
    _angle = 90;
    // A variance of 360 around 90 covers all directions, so particles leave the centre on every
    // side.
    _angleVar = 360;
    _speed = 20;
    _speedVar = 5;
    _posVar = Vec2::ZERO;
    _life = 1;
    _lifeVar = 0.5f;
    _startSize = 30;
    _startSizeVar = 10;
    // Negative, so addParticle() keeps each particle at its start size.
    _endSize = -1;
    // 350 particles over a mean life of 1 second make 350 births a second.
    _emissionRate = _total / _life;
    _startColor = Color4F(0.76f, 0.25f, 0.12f, 1);
    _startColorVar = Color4F(0, 0, 0, 0);
    _endColor = Color4F(0, 0, 0, 1);
    _endColorVar = Color4F(0, 0, 0, 0);
    return true;
}

}  // namespace engine

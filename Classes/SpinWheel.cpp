/*
 * Turns a random draw into a final angle and then plays the way there. startSpin fixes the target
 * angle and a scale, update follows an arctangent curve step by step, and endSpin reads the sector
 * back from the angle and passes its name to the callback after the bounce. m_rest_angle carries
 * the position from one spin to the next, and m_spinning blocks a new start until the bounce is
 * over.
 */
#include "SpinWheel.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"

SpinWheel* SpinWheel::_instance = nullptr;

namespace {

// The speed curve's integral from 0 to t, in degrees per unit of f.
double curve(float t, float centre, float width) {
    // The speed peaks at `centre`, and a larger `width` flattens the peak. The second term makes
    // the result 0 at t = 0, so the wheel starts without a jump.
    return std::atan(static_cast<double>((t - centre) / width)) - std::atan(static_cast<double>(-centre / width));
}

}  // namespace

SpinWheel* SpinWheel::create(const std::string& picture, const std::vector<std::string>& names) {
    SpinWheel* wheel = new (std::nothrow) SpinWheel();
    if (wheel == nullptr) return nullptr;
    engine::Texture2D* texture = engine::Director::getInstance()->getTextureCache()->addImage(picture);
    if (texture == nullptr ||
        !wheel->initWithTexture(texture, engine::Rect(engine::Vec2(0, 0), texture->getContentSize()), false)) {
        delete wheel;
        return nullptr;
    }
    wheel->autorelease();
    wheel->m_names = names;
    wheel->m_percentages.clear();
    wheel->m_running_sums.clear();
    // Set after the picture has loaded, so a failed create leaves the earlier wheel in place.
    _instance = wheel;
    wheel->m_spinning = false;
    wheel->m_rest_angle = 0;
    wheel->setSpinParams(6.0f, 10, 2.0f, 1.0f);
    return wheel;
}

SpinWheel::~SpinWheel() {
    // The facade reaches the wheel through the instance: never leave it pointing here.
    if (_instance == this) _instance = nullptr;
}

// Percentages follow the order of the names and should add up to 100. {50, 30, 20} gives the sums
// {50, 80, 100}; an empty list makes the sectors equally likely.
void SpinWheel::setProbFromAnchorage(const std::vector<int>& percentages) {
    m_percentages = percentages;
    m_running_sums.clear();
    int sum = 0;
    for (int p : m_percentages) {
        sum += p;
        m_running_sums.push_back(sum);
    }
}

void SpinWheel::setSpinParams(float duration, int turns, float curveCentre, float curveWidth) {
    m_duration = duration;
    m_turns = turns;
    m_curve_centre = curveCentre;
    m_curve_width = curveWidth;
}

void SpinWheel::startSpin(std::function<void(std::string)> onResult, bool) {
    if (m_spinning) return;
    if (m_names.empty()) {
        engine::log("SpinWheel: no sectors, nothing to spin");
        return;
    }
    m_callback = std::move(onResult);
    m_won.clear();
    const unsigned n = static_cast<unsigned>(m_names.size());
    const float nf = static_cast<float>(n);
    const float rest = m_rest_angle;
    const float turns = static_cast<float>(m_turns * 360);

    if (!m_percentages.empty()) {
        // With those sums a draw of 79 passes 50 and stops at 80, which is sector 1. A sector of 0
        // percent repeats the sum before it and is never drawn.
        const long r = lrand48() % 100;
        unsigned k = 0;
        while (k < m_running_sums.size() && m_running_sums[k] <= r) ++k;
        // Sectors from where the wheel rests back to sector 0.
        const int s = static_cast<int>(nf - (rest - 10.0f) * nf / 360.0f);
        // Makes the turn relative to the resting place. With 8 sectors and the wheel at 90
        // degrees, s is 6; for sector 0 that means 6 * 45 = 270 degrees, ending on 360.
        m_picked = static_cast<int>((k + static_cast<unsigned>(s)) % n);
        m_target_angle = turns + static_cast<float>(m_picked) * 360.0f / nf;
    } else {
        const int j = engine::randomSlot(engine::random01(), static_cast<int>(n));
        m_target_angle = turns + static_cast<float>(j) * 360.0f / nf;
    }
    // Scales the curve so that it reaches the target angle exactly at m_duration. With the default
    // parameters about 45 percent of the way is done at 2 of the 6 seconds.
    m_scale = static_cast<float>(m_target_angle / curve(m_duration, m_curve_centre, m_curve_width));
    m_elapsed = 0;
    m_offset = 0;
    m_spinning = true;
    scheduleUpdate();
}

void SpinWheel::update(float) {
    // A fixed step, so a spin lasts a fixed number of frames whatever their length.
    m_elapsed += 1.0f / 60;
    if (m_elapsed <= m_duration) {
        m_offset = static_cast<float>(m_scale * curve(m_elapsed, m_curve_centre, m_curve_width));
        setRotation(m_rest_angle + m_offset);
        return;
    }
    endSpin();
}

std::string SpinWheel::getPendingResult() const {
    if (!m_spinning || m_names.empty()) return "";
    // m_rest_angle already includes the target by now, so the sum below would count it twice.
    if (!m_won.empty()) return m_won;  // stopped, bouncing
    // the same sum and rounding as the stop below
    const unsigned n = static_cast<unsigned>(m_names.size());
    const float angle = m_rest_angle + m_target_angle;
    unsigned k = static_cast<unsigned>(static_cast<int>((angle + 10.0f) * static_cast<float>(n) / 360.0f));
    return m_names[k % n];
}

void SpinWheel::endSpin() {
    const unsigned n = static_cast<unsigned>(m_names.size());
    m_rest_angle += m_target_angle;
    // The 10 degrees keep a float just short of a sector's edge from being cut down to the sector
    // before.
    unsigned k = static_cast<unsigned>(static_cast<int>((m_rest_angle + 10.0f) * static_cast<float>(n) / 360.0f));
    // Whole turns are taken off so the angle stays small: 3960 degrees with 8 sectors gives k =
    // 88, which is 11 turns, and leaves 0.
    m_rest_angle -= static_cast<float>((k / n) * 360u);
    k %= n;
    const std::string won = m_names[k];
    m_won = won;
    runAction(engine::Sequence::create(engine::RotateBy::create(0.3f, 10.0f), engine::RotateBy::create(0.5f, -10.0f),
                                       engine::CallFunc::create([this, won]() {
                                           setRotation(m_rest_angle);
                                           // Cleared before the callback, which could not start
                                           // another spin otherwise.
                                           m_spinning = false;
                                           // A copy: the callback may start the next spin and replace it.
                                           std::function<void(std::string)> done = m_callback;
                                           if (done) done(won);
                                       })));
    // Without this the next frame would end the spin again and add the target angle a second time.
    unscheduleUpdate();
}

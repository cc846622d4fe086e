#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Sprite.h"

// The lucky wheel: a sprite that spins to a sector picked before it starts turning,
// bounces to rest on it and then reports the sector's name. It knows nothing of
// prizes or costs. Sector k shows when the wheel is turned k * 360 / n clockwise.
class SpinWheel : public engine::Sprite {
public:
    // nullptr when the picture cannot be loaded (the last wheel stays the instance).
    static SpinWheel* create(const std::string& picture, const std::vector<std::string>& names);
    // The wheel last created, or nullptr once that wheel has been destroyed.
    static SpinWheel* getInstance() { return _instance; }

    ~SpinWheel() override;

    void setProbFromAnchorage(const std::vector<int>& percentages);
    void setSpinParams(float duration, int turns, float curveCentre, float curveWidth);
    // Ignored while a spin (or its bounce) runs; `flag` is not read.
    void startSpin(std::function<void(std::string)> onResult, bool flag);
    void update(float dt) override;

    bool isSpinning() const { return m_spinning; }
    float getRestAngle() const { return m_rest_angle; }
    float getTargetAngle() const { return m_target_angle; }
    int getPicked() const { return m_picked; }
    const std::vector<std::string>& getNames() const { return m_names; }
    // The sector the running spin will stop on ("" when it is not spinning), so a
    // window that goes mid-spin can still pay what was won.
    std::string getPendingResult() const;

private:
    SpinWheel() = default;
    void endSpin();

    static SpinWheel* _instance;

    std::function<void(std::string)> m_callback;
    std::vector<int> m_percentages;
    std::vector<int> m_running_sums;
    std::vector<std::string> m_names;
    std::string m_won;  // the sector of the last stop, until the next spin
    float m_duration = 6.0f;
    float m_scale = 0;
    int m_turns = 10;
    float m_target_angle = 0;
    float m_rest_angle = 0;
    float m_curve_centre = 2.0f;
    float m_curve_width = 1.0f;
    int m_picked = 0;
    float m_elapsed = 0;
    float m_offset = 0;
    bool m_spinning = false;
};

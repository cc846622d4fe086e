/*
 * Turns tables of frame names into ready-to-run animations, and small scale and rotation recipes
 * into action sequences. getAnim() looks a row up by its number and goes through a cache of shared
 * Animation objects, while girlCry() and box_an() build a new one on each call. Unknown animation
 * types give an Animate without frames, unknown action types give null. The frameNames() functions
 * read the same tables, so the names they report match what is played.
 */
#include "MyAnimation.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "VisibleRect.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/SpriteFrameCache.h"

namespace {

using Names = std::vector<std::string>;

// One animation: its frames in play order, the seconds each frame stays, and how often the whole
// run repeats. Three frames at 0.1 s with 3 loops last 0.9 s.
struct AnimRow {
    Names frames;
    float delay;
    unsigned int loops;
};

const unsigned int kForever = engine::REPEAT_FOREVER;

// The pattern must hold exactly one integer conversion. Names longer than 95 characters would be
// cut by the buffer.
std::string frameName(const char* pattern, int n) {
    char name[96];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// `pattern` numbered from `first` to `last`, both included, either direction.
Names run(const char* pattern, int first, int last) {
    Names names;
    int step = first <= last ? 1 : -1;
    // The end test stands after the push, so the last number is included and equal bounds give one
    // name. From 5 to 2 the result is 5, 4, 3, 2.
    for (int n = first;; n += step) {
        names.push_back(frameName(pattern, n));
        if (n == last) break;
    }
    return names;
}

// For orders that are no plain count. A list such as 1, 2, 3, 2 swings back and forth when looped,
// without showing an end frame twice in a row.
Names numbered(const char* pattern, std::initializer_list<int> numbers) {
    Names names;
    for (int n : numbers) names.push_back(frameName(pattern, n));
    return names;
}

// Takes the first list by value, so the caller's list is not changed. Joining 1 to 6 with 5 to 2
// gives ten frames that loop there and back, with neither 1 nor 6 doubled at the turn.
Names join(Names a, const Names& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Indexed by ANIM_TYPE.
const std::vector<AnimRow>& animTable() {
    // The position of a row is its number, so a row added or removed in the middle shifts all that
    // follow; the enum has to change with it. getAnim() and the cache take their bounds from this
    // table's size.
    static const std::vector<AnimRow> rows = {
        {run("upgrade_light_%02d.png", 1, 5), 0.2f, 1},
        {run("prop_nest_ef_%02d.png", 1, 7), 0.1f, 1},
        {{"sun_status1_1.png", "sun_status1_2.png", "sun_status1_1.png"}, 0.1f, 1},
        {{"sun_status2_1.png", "sun_status2_2.png"}, 0.3f, 1},
        {run("sun_status2_border_%d.png", 1, 5), 0.1f, 1},
        {run("sun_flame_ef_%02d.png", 1, 5), 0.1f, 1},
        {run("add_star_ef_%02d.png", 1, 6), 0.13f, 1},
        {run("daily_bonus_ef_%02d.png", 1, 8), 0.1f, 1},
        {run("bubble_broke_ef_%02d.png", 1, 6), 0.1f, 1},
        {run("bomb_explosing_%02d.png", 1, 6), 0.1f, 1},
        {run("prop_butterfly_ef_%02d.png", 1, 6), 0.1f, 1},
        {run("kettle_water_%02d.png", 1, 3), 0.1f, 3},
        {run("prop_star_broken_ef_%02d.png", 1, 7), 0.1f, 1},
        {run("prop_star_run_ef_%02d.png", 1, 5), 0.1f, 1},
        {run("prop_select_ef_%02d.png", 1, 3), 0.1f, kForever},
        {join(run("worm_eat_%02d.png", 1, 5), run("worm_eat_%02d.png", 2, 5)), 0.1f, 1},
        {numbered("worm_dizzy_%02d.png", {1, 2, 3, 2}), 0.1f, kForever},
        {run("main_worm_%02d.png", 1, 3), 0.1f, 1},
        {{"dog_status1_01.png", "dog_status2_01.png", "dog_status3_01.png"}, 0.1f, 1},
        {numbered("dog_status1_eye_%02d.png", {1, 2, 1}), 0.2f, 1},
        {numbered("dog_status2_eye_%02d.png", {1, 2, 1}), 0.2f, 1},
        {numbered("dog_status3_eye_%02d.png", {1, 2, 1}), 0.2f, 1},
        {run("bomb_explosing_%02d.png", 1, 6), 0.1f, 1},
        {run("game_flash_x_%02d.png", 1, 4), 0.1f, 1},
        {run("game_flash_y_%02d.png", 1, 4), 0.1f, 1},
        {run("game_cross_%02d.png", 1, 4), 0.1f, 1},
        {run("flower_dismiss_ef_%02d.png", 1, 6), 0.04f, 1},
        {run("game_eff_prop_w_%d.png", 1, 7), 0.1f, 1},
        {run("game_eff_shitou_%d.png", 1, 4), 0.1f, 1},
        {join(run("ht_%02d.png", 1, 6), run("ht_%02d.png", 5, 2)), 0.1f, kForever},
        {run("level_tip_%02d.png", 1, 6), 0.17142858f, kForever},
        {run("gk-%02d.png", 1, 9), 0.2f, 1},
        {run("play-%d.png", 0, 6), 0.1f, 1},
        {run("break_ice_%02d.png", 1, 7), 0.1f, 1},
        {run("stone-%d.png", 0, 3), 0.1f, 1},
        {run("break_stone_star-%d.png", 1, 7), 0.1f, 1},
        {run("explosion_star_%02d.png", 1, 7), 0.1f, 1},
        {{"prop_1_box.png", "prop_1_box_1.png", "prop_1_box_2.png"}, 0.1f, 1},
        {{"prop_2_box.png", "prop_2_box_1.png", "prop_2_box_2.png"}, 0.2f, 1},
        {{"prop_3_box.png", "prop_3_box_1.png", "prop_3_box_2.png"}, 0.2f, 1},
        {{"prop_4_box.png", "prop_4_box_1.png", "prop_4_box_2.png"}, 0.2f, 1},
        {{"prop_5_box.png", "prop_5_box_1.png", "prop_5_box_2.png"}, 0.2f, 1},
        {{"prop_6_box.png", "prop_6_box_1.png", "prop_6_box_2.png"}, 0.2f, 1},
        {numbered("bird_red_%d.png", {1, 2, 3, 2}), 0.2f, 1},
        {numbered("bird_blue_%d.png", {1, 2, 3, 2}), 0.2f, 1},
    };
    return rows;
}

// Animations the screens play by name rather than by number.
const AnimRow& girlCryRow() {
    static const AnimRow row = {run("girl_cry_%02d.png", 1, 4), 0.1f, kForever};
    return row;
}

// The piece animations of box_an: by piece type and mode (-1: any mode).
struct PieceAnimRow {
    int pieceType;
    int mode;
    AnimRow anim;
};

const std::vector<PieceAnimRow>& pieceAnimTable() {
    // box_an() takes the first row that fits, so a row with mode -1 placed before others of the
    // same type would hide them. Type 28 has rows for modes 1 to 3 and none for the rest.
    static const std::vector<PieceAnimRow> rows = {
        {1, -1, {{"blue_0.png"}, 0.075f, 1}},
        {2, -1, {{"green_0.png"}, 0.075f, 1}},
        {3, -1, {{"red_0.png"}, 0.075f, 1}},
        {4, -1, {{"purple_0.png"}, 0.075f, 1}},
        {5, -1, {{"yellow_0.png"}, 0.075f, 1}},
        {33, -1, {{"rabbit_ear_1_3.png"}, 0.075f, 1}},
        {28, 1, {numbered("worm_eat_%02d.png", {1, 2, 3, 3, 3, 2, 1, 8, 9, 10, 11, 12, 13, 14, 15}), 0.1f, 1}},
        {28, 2, {run("worm_dizzy_0%d.png", 1, 6), 0.1f, kForever}},
        {28, 3, {run("worm_die_%02d.png", 1, 3), 0.1f, 2}},
    };
    return rows;
}

// Builds a new Animation on each call; sharedAnimation() is the counterpart that reuses them.
engine::Animate* makeAnimate(const Names& frames, float delay, unsigned int loops) {
    engine::Animation* animation = engine::Animation::create();
    for (const std::string& name : frames) {
        // A sheet without this frame is a content fault: say which, and play the rest.
        if (!animation->addSpriteFrameWithName(name)) engine::log("MyAnimation: no sprite frame \"%s\"", name.c_str());
    }
    animation->setDelayPerUnit(delay);
    animation->setLoops(loops);
    return engine::Animate::create(animation);
}

// The animations of the table, built once from their frames and shared by every
// Animate made from them (nothing changes an animation once built): a cascade clears a
// hundred pieces in one step. Kept while the sprite-frame cache holds the same frames;
// one with a missing frame is built, and its fault logged, on every call.
// Main thread only, as every node; never freed, so that no frame outlives its texture
// at exit.
engine::Animation* sharedAnimation(size_t index, const AnimRow& row) {
    struct Shared {
        engine::RefPtr<engine::Animation> animation;
        // The frame cache's generation at the time this animation was built.
        unsigned long long generation = 0;
    };
    // One slot per table row, allocated on the first call. The size is fixed from then on, so the
    // index must lie within the table; getAnim() checks that.
    static auto* shared = new std::vector<Shared>(animTable().size());
    unsigned long long generation = engine::SpriteFrameCache::getInstance()->getGeneration();
    Shared& slot = (*shared)[index];
    // Equal generations mean the frame cache has not changed since, so the stored frames are still
    // the ones it holds.
    if (slot.animation && slot.generation == generation) return slot.animation.get();
    // Dropped before the rebuild: if a frame is now missing, the slot stays empty instead of
    // keeping outdated frames.
    slot.animation = nullptr;
    engine::Animation* animation = engine::Animation::create();
    bool whole = true;
    for (const std::string& name : row.frames) {
        if (!animation->addSpriteFrameWithName(name)) {
            engine::log("MyAnimation: no sprite frame \"%s\"", name.c_str());
            whole = false;
        }
    }
    animation->setDelayPerUnit(row.delay);
    animation->setLoops(row.loops);
    // An incomplete animation is returned but not stored, so a later call picks up the missing
    // frame once its sheet is registered.
    if (whole) {
        slot.animation = animation;
        slot.generation = generation;
    }
    return animation;
}

// Stands in for an unknown animation: it shows nothing, yet callers get an object they can put in
// a sequence without a null test.
engine::Animate* emptyAnimate() { return makeAnimate(Names(), 0.0f, 1); }

// A factor times the common scale, in double precision, rounded to float.
float times(double factor, float scale) { return static_cast<float>(factor * static_cast<double>(scale)); }

engine::ScaleTo* scaleTo(float duration, float scale) { return engine::ScaleTo::create(duration, scale); }

engine::ScaleTo* scaleTo(float duration, float sx, float sy) { return engine::ScaleTo::create(duration, sx, sy); }

}  // namespace

// The number is checked against the table, so a value outside it gives the empty animation and
// never reaches the cache.
engine::Animate* MyAnimation::getAnim(ANIM_TYPE type) {
    const std::vector<AnimRow>& rows = animTable();
    int index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(rows.size())) return emptyAnimate();
    // Each call makes its own Animate over the shared Animation, so several nodes can play the
    // same one at different points in time.
    return engine::Animate::create(sharedAnimation(static_cast<size_t>(index), rows[static_cast<size_t>(index)]));
}

// x is the node's resting scale for the jelly, press and breathe actions, which end at it. The
// popup actions use the common screen scale instead, and the others work with fixed values and
// ignore x.
engine::ActionInterval* MyAnimation::getAction(ACTION_TYPE type, float x) {
    using engine::RotateTo;
    using engine::Sequence;
    switch (type) {
        // Overshoots twice, the second time less. With a common scale of 0.8 the steps are 0.96,
        // 0.8, 0.84 and 0.8, in 0.4 s altogether.
        case ACTION_POPUP_OPEN:
            return Sequence::create(
                scaleTo(0.1f, times(1.2, VisibleRect::getScale())), scaleTo(0.1f, VisibleRect::getScale()),
                scaleTo(0.1f, times(1.05, VisibleRect::getScale())), scaleTo(0.1f, VisibleRect::getScale()));
        // Swells briefly and then shrinks to a tenth of the common scale, not to zero: the node is
        // still there afterwards, and taking it away is up to the caller.
        case ACTION_POPUP_CLOSE:
            return Sequence::create(scaleTo(0.1f, times(1.2, VisibleRect::getScale())),
                                    scaleTo(0.2f, times(0.1, VisibleRect::getScale())));
        // Stretches one axis while squeezing the other, swaps them, returns to x, then repeats at
        // half the strength. It takes 0.32 s.
        case ACTION_JELLY:
            return Sequence::create(scaleTo(0.04f, times(0.7, x), times(1.3, x)),
                                    scaleTo(0.08f, times(1.3, x), times(0.7, x)), scaleTo(0.04f, x, x),
                                    scaleTo(0.04f, times(0.85, x), times(1.15, x)),
                                    scaleTo(0.08f, times(1.15, x), times(0.85, x)), scaleTo(0.04f, x, x));
        // The outer legs turn 10 degrees in 0.15 s and the inner ones 20 degrees in 0.3 s, so the
        // speed stays even. The angles are absolute: the node ends upright whatever its rotation
        // was before.
        case ACTION_SHAKE:
            return Sequence::create(RotateTo::create(0.15f, 10), RotateTo::create(0.3f, -10),
                                    RotateTo::create(0.3f, 10), RotateTo::create(0.3f, -10),
                                    RotateTo::create(0.15f, 0));
        // Like the jelly, but in fixed scales around 1: a node resting at another scale ends at 1.
        case ACTION_SQUASH:
            return Sequence::create(scaleTo(0.08f, 0.9f, 1.1f), scaleTo(0.16f, 1.1f, 0.9f), scaleTo(0.08f, 1, 1),
                                    scaleTo(0.08f, 0.97f, 1.03f), scaleTo(0.16f, 1.03f, 0.97f), scaleTo(0.08f, 1, 1));
        case ACTION_PRESS: return Sequence::create(scaleTo(0.05f, times(0.9, x)), scaleTo(0.05f, x));
        // Ends at 0.55 on both axes, so the node stays small.
        case ACTION_SHRINK_WOBBLE:
            return Sequence::create(scaleTo(0.1f, 0.66f, 0.44f), scaleTo(0.2f, 0.44f, 0.66f),
                                    scaleTo(0.1f, 0.55f, 0.55f));
        // A single breath of 2 s; a lasting effect needs the caller to repeat it.
        case ACTION_BREATHE:
            return Sequence::create(scaleTo(1.0f, times(1.05, x), times(1.05, x)), scaleTo(1.0f, x, x));
    }
    // Unlike getAnim(), an unknown type gives null here, so the result needs a test before it is
    // run.
    return nullptr;
}

engine::Animate* MyAnimation::girlCry() {
    const AnimRow& row = girlCryRow();
    return makeAnimate(row.frames, row.delay, row.loops);
}

// A row fits when its type matches and its mode is either negative or equal. box_an(3, 7)
// therefore plays the red piece, while box_an(28, 4) finds no row and gives the empty animation.
engine::Animate* MyAnimation::box_an(int pieceType, int mode) {
    for (const PieceAnimRow& row : pieceAnimTable()) {
        if (row.pieceType == pieceType && (row.mode < 0 || row.mode == mode))
            return makeAnimate(row.anim.frames, row.anim.delay, row.anim.loops);
    }
    return emptyAnimate();
}

// Lists the frames of all three tables in order of first appearance, each name once. The
// bomb_explosing frames, for example, stand in two rows but appear here a single time.
std::vector<std::string> MyAnimation::frameNames() {
    std::vector<std::string> names;
    std::set<std::string> seen;
    auto add = [&](const Names& frames) {
        for (const std::string& name : frames) {
            // insert() reports in second whether the name was new, which makes the test and the
            // marking one step.
            if (seen.insert(name).second) names.push_back(name);
        }
    };
    for (const AnimRow& row : animTable()) add(row.frames);
    for (const PieceAnimRow& row : pieceAnimTable()) add(row.anim.frames);
    add(girlCryRow().frames);
    return names;
}

// Gives one row's frames as played, repeats included: an eye animation numbered 1, 2, 1 returns
// its first name twice. A number outside the table gives an empty list.
std::vector<std::string> MyAnimation::frameNames(ANIM_TYPE type) {
    const std::vector<AnimRow>& rows = animTable();
    int index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(rows.size())) return {};
    return rows[static_cast<size_t>(index)].frames;
}

engine::Animate* MyAnimation::boxSelected() { return emptyAnimate(); }

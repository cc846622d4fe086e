#pragma once

#include <string>
#include <vector>

namespace engine {
class Animate;
class ActionInterval;
}  // namespace engine

// Named frame animations.
enum ANIM_TYPE {
    ANIM_UPGRADE_LIGHT = 0,
    ANIM_PROP_NEST_EF,
    ANIM_SUN_STATUS1,
    ANIM_SUN_STATUS2,
    ANIM_SUN_STATUS2_BORDER,
    ANIM_SUN_FLAME_EF,
    ANIM_ADD_STAR_EF,
    ANIM_DAILY_BONUS_EF,
    ANIM_BUBBLE_BROKE_EF,
    ANIM_BOMB_EXPLOSING,
    ANIM_PROP_BUTTERFLY_EF,
    ANIM_KETTLE_WATER,
    ANIM_PROP_STAR_BROKEN_EF,
    ANIM_PROP_STAR_RUN_EF,
    ANIM_PROP_SELECT_EF,
    ANIM_WORM_EAT,
    ANIM_WORM_DIZZY,
    ANIM_MAIN_WORM,
    ANIM_DOG_STATUS,
    ANIM_DOG_STATUS1_EYE,
    ANIM_DOG_STATUS2_EYE,
    ANIM_DOG_STATUS3_EYE,
    ANIM_BOMB_EXPLOSING_2,
    ANIM_GAME_FLASH_X,
    ANIM_GAME_FLASH_Y,
    ANIM_GAME_CROSS,
    ANIM_FLOWER_DISMISS_EF,
    ANIM_GAME_EFF_PROP_W,
    ANIM_GAME_EFF_SHITOU,
    ANIM_HT,
    ANIM_LEVEL_TIP,
    ANIM_GK,
    ANIM_PLAY,
    ANIM_BREAK_ICE,
    ANIM_STONE,
    ANIM_BREAK_STONE_STAR,
    ANIM_EXPLOSION_STAR,
    ANIM_PROP_1_BOX,
    ANIM_PROP_2_BOX,
    ANIM_PROP_3_BOX,
    ANIM_PROP_4_BOX,
    ANIM_PROP_5_BOX,
    ANIM_PROP_6_BOX,
    ANIM_BIRD_RED,
    ANIM_BIRD_BLUE,
};

// Button and dialog effects.
enum ACTION_TYPE {
    ACTION_POPUP_OPEN = 0,
    ACTION_POPUP_CLOSE,
    ACTION_JELLY,
    ACTION_SHAKE,
    ACTION_SQUASH,
    ACTION_PRESS,
    ACTION_SHRINK_WOBBLE,
    ACTION_BREATHE,
};

// Canned effects: new actions on every call, not yet running. Frames come from the
// sprite-frame cache; a frame missing there is logged by name and left out.
class MyAnimation {
public:
    // A number outside the table gives an animation without frames (ends at once).
    static engine::Animate* getAnim(ANIM_TYPE type);
    // `scale` is the widget's resting scale; null for a number outside the table.
    static engine::ActionInterval* getAction(ACTION_TYPE type, float scale);
    static engine::Animate* box_an(int pieceType, int mode);
    // The mascot crying over a lost round on the failure title: its frames, looped for ever.
    static engine::Animate* girlCry();
    // Unused: kept because the game's interface names it.
    static engine::Animate* boxSelected();
    // Every frame name getAnim, box_an and girlCry can play, each once, in table order: the sheets must hold them all.
    static std::vector<std::string> frameNames();
    // The frames getAnim(type) plays, in order; none for a number outside the table.
    static std::vector<std::string> frameNames(ANIM_TYPE type);
};

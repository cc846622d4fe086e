#pragma once

// The in-round boosters, in the order of their prop keys.
enum PROP_TYPE {
    PROP_SHOVEL = 0,
    PROP_SCISSOR = 1,
    PROP_STAR = 2,
    PROP_NEST = 3,
    PROP_KETTLE = 4,
    PROP_BIRD = 5,
};

// The economy's name of each booster, indexed by PROP_TYPE.
constexpr const char* kPropKeys[] = {"SHOVEL", "SCISSOR", "STAR", "NEST", "KETTLE", "BIRD"};

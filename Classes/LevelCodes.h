#pragma once
// The codes of the level data (the level table's items and the tile maps' objects)
// as piece types. Shared with the level builder, so both read the data alike.
#include "BoxType.h"

// The level data orders the colours blue, green, purple, red, yellow; the piece
// types order them blue, green, red, purple, yellow: hence the crossings.
inline int translateLevelCode(int code) {
    switch (code) {
        case 8: return BOX_TYPE_EGG;
        case 9: return BOX_TYPE_BROKEN_EGG;
        case 10: return BOX_TYPE_CHICK;
        case 20: return BOX_TYPE_SUNFLOWER;
        case 21: return BOX_TYPE_FRUIT_1;
        case 22: return BOX_TYPE_FRUIT_2;
        case 23: return BOX_TYPE_FRUIT_4;
        case 24: return BOX_TYPE_FRUIT_3;
        case 25: return BOX_TYPE_FRUIT_5;
        case 26: return BOX_TYPE_ICE;
        case 29: return BOX_TYPE_CAT;
        case 30: return BOX_TYPE_WORM;
        case 35: return BOX_TYPE_BLUE;
        case 36: return BOX_TYPE_GREEN;
        case 37: return BOX_TYPE_PURPLE;
        case 38: return BOX_TYPE_RED;
        case 39: return BOX_TYPE_YELLOW;
        case 40: return BOX_TYPE_BAD_BLUE;
        case 41: return BOX_TYPE_BAD_GREEN;
        case 42: return BOX_TYPE_BAD_PURPLE;
        case 43: return BOX_TYPE_BAD_RED;
        case 44: return BOX_TYPE_BAD_YELLOW;
        case 45: return BOX_TYPE_BOMB_BLUE;
        case 46: return BOX_TYPE_BOMB_GREEN;
        case 47: return BOX_TYPE_BOMB_PURPLE;
        case 48: return BOX_TYPE_BOMB_RED;
        case 49: return BOX_TYPE_BOMB_YELLOW;
        case 50: return BOX_TYPE_STONE;
        case 52: return BOX_TYPE_DRAGON_FRUIT;
        default: return 0;
    }
}

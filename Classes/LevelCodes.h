#pragma once
// The codes of the level data (the level table's items and the tile maps' objects)
// as piece types. Shared with the level builder, so both read the data alike.

// The level data orders the colours blue, green, purple, red, yellow; the piece
// types order them blue, green, red, purple, yellow: hence the crossings.
inline int translateLevelCode(int code) {
    switch (code) {
    case 8: return 7;
    case 9: return 14;
    case 10: return 15;
    case 20: return 16;
    case 21: return 17;
    case 22: return 18;
    case 23: return 20;
    case 24: return 19;
    case 25: return 21;
    case 26: return 29;
    case 29: return 27;
    case 30: return 28;
    case 35: return 1;
    case 36: return 2;
    case 37: return 4;
    case 38: return 3;
    case 39: return 5;
    case 40: return 9;
    case 41: return 10;
    case 42: return 12;
    case 43: return 11;
    case 44: return 13;
    case 45: return 22;
    case 46: return 23;
    case 47: return 25;
    case 48: return 24;
    case 49: return 26;
    case 50: return 31;
    case 52: return 32;
    default: return 0;
    }
}

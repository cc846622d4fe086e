#include "codes.h"

namespace levelbuild {

CodeKind codeKind(int code)
{
    switch (code) {
    case 6:
    case 7:
        return CodeKind::Hole;
    case 8:
    case 9:
    case 10:
    case 50:
    case 52:
        return CodeKind::Piece;
    case 20:
        return CodeKind::Sunflower;
    case 26:
        return CodeKind::Ice;
    case 27:
    case 28:
        return CodeKind::GreenLand;
    case 29:
        return CodeKind::Cat;
    case 30:
        return CodeKind::Worm;
    case 51:
        return CodeKind::EggMarker;
    default:
        break;
    }
    if (code >= 21 && code <= 25)
        return CodeKind::Seedling;
    if (code >= 35 && code <= 49)
        return CodeKind::Piece;
    return CodeKind::Unknown;
}

int translateType(int code)
{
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

bool keepsPiecesOut(CodeKind kind)
{
    return kind == CodeKind::Hole || kind == CodeKind::Sunflower || kind == CodeKind::Seedling ||
           kind == CodeKind::Cat || kind == CodeKind::Worm;
}

int colourClass(int t)
{
    switch (t) {
    case 1: case 9: case 22: return 0;
    case 2: case 10: case 23: return 1;
    case 3: case 11: case 24: return 2;
    case 4: case 12: case 25: return 3;
    case 5: case 13: case 26: return 4;
    default: return -1;
    }
}

bool canSpawn(int code)
{
    return code == 8 || code == 9 || code == 10 || code == 50 || (code >= 35 && code <= 44);
}

bool isBombFruit(int code)
{
    return code >= 45 && code <= 49;
}

} // namespace levelbuild

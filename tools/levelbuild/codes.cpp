#include "codes.h"

#include "LevelCodes.h"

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

int translateType(int code) { return translateLevelCode(code); }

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

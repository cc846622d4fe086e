/*
 * Sorts level-file codes into kinds and answers questions about them. codeKind, canSpawn and
 * isBombFruit take the raw code, while colourClass takes the piece type that translateType
 * returns.
 */
#include "codes.h"

#include "LevelCodes.h"

namespace levelbuild {

CodeKind codeKind(int code) {
    switch (code) {
        case 6:
        case 7: return CodeKind::Hole;
        case 8:
        case 9:
        case 10:
        case 50:
        case 52: return CodeKind::Piece;
        case 20: return CodeKind::Sunflower;
        case 26: return CodeKind::Ice;
        case 27:
        case 28: return CodeKind::GreenLand;
        case 29: return CodeKind::Cat;
        case 30: return CodeKind::Worm;
        case 51: return CodeKind::EggMarker;
        default: break;
    }
    if (code >= 21 && code <= 25) return CodeKind::Seedling;
    if (code >= 35 && code <= 49) return CodeKind::Piece;
    return CodeKind::Unknown;
}

int translateType(int code) { return translateLevelCode(code); }

// Ice, green land and the egg marker are not listed, so a piece may share their cell.
bool keepsPiecesOut(CodeKind kind) {
    return kind == CodeKind::Hole || kind == CodeKind::Sunflower || kind == CodeKind::Seedling ||
           kind == CodeKind::Cat || kind == CodeKind::Worm;
}

int colourClass(int t) {
    if (isPlainColour(t)) return t - BOX_TYPE_BLUE;
    if (isSpoiledColour(t)) return t - BOX_TYPE_BAD_BLUE;
    if (isBombFruit(t)) return t - BOX_TYPE_BOMB_BLUE;
    return -1;
}

// Narrower than CodeKind::Piece: the bomb fruits 45..49 and code 52 are pieces but are refused
// here.
bool canSpawn(int code) { return code == 8 || code == 9 || code == 10 || code == 50 || (code >= 35 && code <= 44); }

bool isBombFruit(int code) { return code >= 45 && code <= 49; }

}  // namespace levelbuild

#pragma once

// Kept free of the engine: the level builder reads the same codes.

// Piece type codes shared by the board, the level data, the targets and the screens.
enum BOX_TYPE {
    BOX_TYPE_BLUE = 1,
    BOX_TYPE_GREEN = 2,
    BOX_TYPE_RED = 3,
    BOX_TYPE_PURPLE = 4,
    BOX_TYPE_YELLOW = 5,
    BOX_TYPE_COLOR = 6,
    BOX_TYPE_EGG = 7,
    BOX_TYPE_NULL = 8,
    BOX_TYPE_BAD_BLUE = 9,
    BOX_TYPE_BAD_GREEN = 10,
    BOX_TYPE_BAD_RED = 11,
    BOX_TYPE_BAD_PURPLE = 12,
    BOX_TYPE_BAD_YELLOW = 13,
    BOX_TYPE_BROKEN_EGG = 14,
    BOX_TYPE_CHICK = 15,
    BOX_TYPE_SUNFLOWER = 16,
    BOX_TYPE_FRUIT_1 = 17,
    BOX_TYPE_FRUIT_2 = 18,
    BOX_TYPE_FRUIT_3 = 19,
    BOX_TYPE_FRUIT_4 = 20,
    BOX_TYPE_FRUIT_5 = 21,
    BOX_TYPE_BOMB_BLUE = 22,
    BOX_TYPE_BOMB_GREEN = 23,
    BOX_TYPE_BOMB_RED = 24,
    BOX_TYPE_BOMB_PURPLE = 25,
    BOX_TYPE_BOMB_YELLOW = 26,
    BOX_TYPE_CAT = 27,
    BOX_TYPE_WORM = 28,
    BOX_TYPE_ICE = 29,
    BOX_TYPE_POTION = 30,
    BOX_TYPE_STONE = 31,
    BOX_TYPE_DRAGON_FRUIT = 32,
    BOX_TYPE_RABBIT = 33,
    BOX_TYPE_BAD_RABBIT = 34,
};

// What a piece (and a cell) is doing.
enum BOX_ACTION_TYPE {
    BOX_ACTION_NONE = 100,
    BOX_ACTION_CLEAR = 101,
    BOX_ACTION_WAIT = 102,
};

// The ranges of piece types the rules tell apart.
// The five colours a level draws from.
constexpr bool isPlainColour(int type) { return type >= BOX_TYPE_BLUE && type <= BOX_TYPE_YELLOW; }
// A plain colour or the rabbit: a piece that lines up with its own kind and carries nothing.
constexpr bool isPlainPiece(int type) { return isPlainColour(type) || type == BOX_TYPE_RABBIT; }
// The five spoiled colours (the spoiled rabbit not among them).
constexpr bool isSpoiledColour(int type) { return type >= BOX_TYPE_BAD_BLUE && type <= BOX_TYPE_BAD_YELLOW; }
// Every spoiled piece: a line holding one is cleared without credit.
constexpr bool isSpoiled(int type) { return isSpoiledColour(type) || type == BOX_TYPE_BAD_RABBIT; }
constexpr bool isBombFruit(int type) { return type >= BOX_TYPE_BOMB_BLUE && type <= BOX_TYPE_BOMB_YELLOW; }
// The five harvest fruits of the seedlings.
constexpr bool isFruit(int type) { return type >= BOX_TYPE_FRUIT_1 && type <= BOX_TYPE_FRUIT_5; }
// An egg at any stage: egg, broken egg, chick.
constexpr bool isEggOrChick(int type) {
    return type == BOX_TYPE_EGG || type == BOX_TYPE_BROKEN_EGG || type == BOX_TYPE_CHICK;
}

// The plain piece of a spoiled one; other types are returned as they are.
constexpr int unspoiledOf(int type) {
    return isSpoiledColour(type)         ? type - (BOX_TYPE_BAD_BLUE - BOX_TYPE_BLUE)
           : type == BOX_TYPE_BAD_RABBIT ? BOX_TYPE_RABBIT
                                         : type;
}

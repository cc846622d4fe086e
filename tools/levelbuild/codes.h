#pragma once

// The object codes of the level files and the piece types they stand for.
namespace levelbuild {

enum class CodeKind {
    Unknown,
    Hole,       // 6 pass-through, 7 blocking
    Piece,      // eggs, colours, spoiled, bomb fruits, stone, dragon fruit
    Sunflower,  // 20
    Seedling,   // 21..25
    Ice,        // 26
    GreenLand,  // 27 closed, 28 open
    Cat,        // 29
    Worm,       // 30
    EggMarker,  // 51, where dragon fruits are collected
};

CodeKind codeKind(int code);

// Piece type of a level-data code, 0 when the code has none (the game's translation table).
int translateType(int code);

// Layers that keep real pieces out of their cell.
bool keepsPiecesOut(CodeKind kind);

// Colour class 0..4 (blue, green, red, purple, yellow) of a piece type, -1 for none.
int colourClass(int pieceType);

// Whether the random fill may draw this code.
bool canSpawn(int code);

bool isBombFruit(int code);

}  // namespace levelbuild

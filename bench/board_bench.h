#pragma once
// Boards for the benchmarks: a clean engine, a stand-in frame under every name a
// piece asks for, and full boards of a given size built straight into the board state.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Box.h"
#include "BoxContainer.h"
#include "KernelGame.h"
#include "TopGame.h"
#include "engine/engine.h"
#include "engine/testing/Harness.h"

namespace board_bench {

inline void addFrames() {
    static const char* const names[] = {"blue_0.png", "green_0.png", "red_0.png", "purple_0.png", "yellow_0.png",
                                        "null.png"};
    engine::RefPtr<engine::Texture2D> texture = engine::Texture2D::create(78, 78);
    for (const char* name : names) {
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, 78, 78)), name);
    }
}

// A side x side board of the five colours. `dead`: the colour of (r, c) is (2r + c) mod 5,
// so that no swap lines up three; otherwise a random fill without matches.
class Board {
public:
    Board(int side, bool dead) {
        harness = std::make_unique<engine::testkit::Harness>();
        addFrames();
        TopGame::m_show = show;
        TopGame::m_show_num = 5;
        board = KernelGame::create();
        KernelGame::setKernelGame(board);
        board->setRow(static_cast<float>(side));
        board->setCol(static_cast<float>(side));
        srand48(42);
        for (int r = 0; r < side; ++r) {
            for (int c = 0; c < side; ++c) {
                BoxContainer* cell = new BoxContainer();
                cell->setRow(r);
                cell->setCol(c);
                KernelGame::cellAt(r, c) = cell;
                if (dead) {
                    place(r, c, 1 + (2 * r + c) % 5);
                } else {
                    do {
                        KernelGame::boxAt(r, c) = Box::createRandomBox(r, c, show, 5);
                    } while (board->validationItem(r, c, false));
                    board->addChild(KernelGame::boxAt(r, c));
                }
            }
        }
        engine::AutoreleasePool::getInstance().clear();
    }
    ~Board() {
        board = nullptr;
        harness.reset();
    }
    void place(int r, int c, int type) {
        Box* box = Box::createBox(r, c, type);
        KernelGame::boxAt(r, c) = box;
        board->addChild(box);
    }

    std::unique_ptr<engine::testkit::Harness> harness;
    engine::RefPtr<KernelGame> board;
    _Show show[5] = {{1, 20}, {2, 20}, {3, 20}, {4, 20}, {5, 20}};
};

}  // namespace board_bench

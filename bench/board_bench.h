#pragma once
// Boards for the benchmarks: a clean engine, a stand-in frame under every name a
// piece asks for, and full boards of a given size built straight into the board state.
#include <benchmark/benchmark.h>

#include <time.h>

#include <memory>
#include <string>
#include <vector>

#include "Box.h"
#include "BoxContainer.h"
#include "KernelGame.h"
#include "TopGame.h"
#include "content/needs_list.h"
#include "engine/engine.h"
#include "engine/testing/Harness.h"

namespace board_bench {

inline double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

inline void addFrames() {
    static const char* const names[] = {"blue_0.png",   "green_0.png",  "red_0.png",
                                        "purple_0.png", "yellow_0.png", "null.png"};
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

// A stand-in picture under every frame name the game asks for (the needs list with the frames of the
// animation table); false when there are none.
inline bool addAllFrames() {
    const std::vector<std::string> names = needs::names(needs::Kind::Frame);
    engine::RefPtr<engine::Texture2D> texture = engine::Texture2D::create(78, 78);
    for (const std::string& name : names) {
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, 78, 78)), name);
    }
    return !names.empty();
}

// A side x side board on a running scene with its per-frame watch scheduled, stand-in frames for every
// frame name, and a score target of `targetScore`; the rounds fill its cells themselves.
class PlayingBoard {
public:
    PlayingBoard(int side, int targetScore) {
        harness = std::make_unique<engine::testkit::Harness>();
        framesFound = addAllFrames();
        targets[0] = {3, targetScore};
        TopGame::m_show = show;
        TopGame::m_show_num = 5;
        TopGame::m_targets = targets;
        TopGame::m_target_num = 1;
        TopGame::m_scores = scores;
        engine::Scene* scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        board = KernelGame::create();
        KernelGame::setKernelGame(board);
        scene->addChild(board);
        board->setRow(static_cast<float>(side));
        board->setCol(static_cast<float>(side));
        board->scheduleUpdate();  // the per-frame watch the cascade reads
    }
    virtual ~PlayingBoard() {
        board = nullptr;
        harness.reset();
    }
    // A piece of `box` (made by the caller) at (r, c), in the place of the one there.
    void put(int r, int c, Box* box) {
        if (Box* old = KernelGame::boxAt(r, c)) old->removeFromParent();
        box->setPosition(board->getPoint(r, c));
        KernelGame::boxAt(r, c) = box;
        board->addChild(box, 300);
    }

    std::unique_ptr<engine::testkit::Harness> harness;
    engine::RefPtr<KernelGame> board;
    bool framesFound = false;
    _Show show[5] = {{1, 20}, {2, 20}, {3, 20}, {4, 20}, {5, 20}};
    _Target targets[1] = {{3, 0}};
    int scores[1] = {0};
};

}  // namespace board_bench

// The whole resolution of one move on a full 9 x 9 board, headless: a swap that lines
// up five, through a colour special already armed under one of the five, every cascade
// step, the flyers, the refills and the re-validation, until the board rests. Reported
// per move: the frames it takes, and the CPU time of a frame (mean and worst), which
// must stay well inside the 16.7 ms of a frame at 60 Hz.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "Box.h"
#include "BoxContainer.h"
#include "KernelGame.h"
#include "TopGame.h"
#include "engine/engine.h"
#include "engine/testing/Harness.h"
#include "board_bench.h"

namespace {

using board_bench::threadCpuSeconds;

class Round : public board_bench::PlayingBoard {
public:
    static constexpr int kSide = 9;

    Round() : PlayingBoard(kSide, 1000) { harness->step(); }
    ~Round() override { clear(); }
    void clear() {
        for (int i = 0; i < KernelGame::kCells; ++i) {
            if (KernelGame::m_boxArr[i]) KernelGame::m_boxArr[i]->removeFromParent();
            KernelGame::m_boxArr[i] = nullptr;
            delete KernelGame::m_obsArr[i];
            KernelGame::m_obsArr[i] = nullptr;
        }
        KernelGame::m_bonus_box.clear();
    }
    void place(int r, int c, int type) { put(r, c, Box::createBox(r, c, type)); }
    // A board without a match, a line of five one swap away, a colour special armed
    // under the line's first piece.
    void setUp() {
        clear();
        srand48(42);
        KernelGame::do_clear_status = 0;
        KernelGame::status = GAME_STATUS_PLAYING;
        for (int r = 0; r < kSide; ++r) {
            for (int c = 0; c < kSide; ++c) {
                auto* cell = new BoxContainer();
                cell->setRow(r);
                cell->setCol(c);
                KernelGame::cellAt(r, c) = cell;
                place(r, c, 1 + (2 * r + c) % 5);
            }
        }
        for (int c : {2, 3, 5, 6}) place(4, c, 3);
        place(4, 4, 2);
        place(5, 4, 3);
        BoxContainer* armed = KernelGame::cellAt(4, 2);
        armed->effectsBox(EFFECT_COLOR_ARMED, 3);
        board->addChild(armed->getEffect(), 2);
        // the board must start without a match
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
                if (board->validationItem(r, c, false)) std::abort();
        engine::AutoreleasePool::getInstance().clear();
        harness->step();
    }
    bool atRest() {
        return KernelGame::do_clear_status == 0 && !board->isScheduled("KernelGame::updateClear") && !board->isBusy() &&
               !board->isMoveResolving();
    }
};

void BM_MoveWithFiveInALine(benchmark::State& state) {
    Round round;
    if (!round.framesFound) {
        state.SkipWithError("no frame names to stand in for");
        return;
    }
    double frames = 0, cpu = 0, worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        round.setUp();
        round.harness->clearLogs();  // the test kit keeps every log line; not the game's cost
        state.ResumeTiming();
        KernelGame* board = round.board;
        if (!board->swapBoxPos(KernelGame::boxAt(5, 4), KernelGame::boxAt(4, 4))) {
            state.SkipWithError("the swap did not stand");
            break;
        }
        int n = 0;
        while (n < 60 * 30) {
            double start = threadCpuSeconds();
            round.harness->step();
            double took = threadCpuSeconds() - start;
            cpu += took;
            worst = std::max(worst, took);
            ++n;
            if (n > 30 && round.atRest()) break;
        }
        frames += n;
    }
    double iterations = static_cast<double>(state.iterations());
    state.counters["frames_per_move"] = frames / iterations;
    state.counters["cpu_us_per_frame"] = cpu / frames * 1e6;
    state.counters["worst_frame_us"] = worst * 1e6;
}
BENCHMARK(BM_MoveWithFiveInALine)->Unit(benchmark::kMillisecond);

}  // namespace

// A running round on a full board of 9 x 9 and of 20 x 20, headless with the null
// renderer: the bot's greedy swap whenever the board rests, then every frame of the
// cascade, the specials, the refills and the idle frames until it rests again.
// Reported per frame: the CPU time, mean and worst (the worst includes the frames of
// refills and specials).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "Box.h"
#include "BoxContainer.h"
#include "KernelGame.h"
#include "SwapChooser.h"
#include "TopGame.h"
#include "engine/engine.h"
#include "engine/testing/Harness.h"
#include "board_bench.h"

namespace {

using board_bench::threadCpuSeconds;

// The bot's round on a random board without a match, its target out of reach.
class Round : public board_bench::PlayingBoard {
public:
    explicit Round(int side) : PlayingBoard(side, 1000000), side(side) {
        engine::Director::getInstance()->setRenderer(std::make_shared<engine::NullRenderer>());
        KernelGame::status = GAME_STATUS_PLAYING;
        KernelGame::do_clear_status = 0;
        srand48(42);
        for (int r = 0; r < side && framesFound; ++r) {
            for (int c = 0; c < side; ++c) {
                auto* cell = new BoxContainer();
                cell->setRow(r);
                cell->setCol(c);
                KernelGame::cellAt(r, c) = cell;
                do {
                    put(r, c, Box::createRandomBox(r, c, show, 5));
                } while (board->validationItem(r, c, false));
            }
        }
        harness->step();
    }
    bool atRest() {
        return KernelGame::do_clear_status == 0 && !board->isScheduled("KernelGame::updateClear") && !board->isBusy() &&
               !board->isMoveResolving() && !KernelGame::m_busy && !KernelGame::m_clear;
    }

    int side;
};

void BM_RunningRound(benchmark::State& state) {
    Round round(static_cast<int>(state.range(0)));
    if (!round.framesFound) {
        state.SkipWithError("no frame names to stand in for");
        return;
    }
    double frames = 0, cpu = 0, worst = 0, moves = 0;
    auto frame = [&] {
        double start = threadCpuSeconds();
        round.harness->step();
        double took = threadCpuSeconds() - start;
        cpu += took;
        worst = std::max(worst, took);
        ++frames;
    };
    for (auto _ : state) {
        // a player's half second at rest, then the swap and its whole resolution
        for (int i = 0; i < 30; ++i) frame();
        round.harness->clearLogs();
        std::vector<quillbot::SwapChoice> swaps = quillbot::standingSwaps(round.board);
        const quillbot::SwapChoice* pick = quillbot::pickSwap(swaps);
        if (!pick) {
            // no move: the board reshuffles by itself within a few seconds
            for (int i = 0; i < 300; ++i) frame();
            continue;
        }
        KernelGame* board = round.board;
        if (!board->swapBoxPos(board->getItem(pick->row, pick->col), board->getItem(pick->toRow, pick->toCol))) {
            state.SkipWithError("the swap did not stand");
            break;
        }
        ++moves;
        int n = 0;
        do {
            frame();
        } while (++n < 60 * 60 && (n < 10 || !round.atRest()));
    }
    state.counters["moves"] = moves;
    state.counters["frames_per_move"] = moves > 0 ? frames / moves : 0;
    state.counters["cpu_us_per_frame"] = frames > 0 ? cpu / frames * 1e6 : 0;
    state.counters["worst_frame_us"] = worst * 1e6;
}
BENCHMARK(BM_RunningRound)->Arg(9)->Arg(20)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

// The dead-board test (every piece, every direction through KernelGame::isNotRestart) on a
// board without any move, so the whole board is searched.
#include "board_bench.h"

static void BM_DeadBoardTest(benchmark::State& state) {
    int side = static_cast<int>(state.range(0));
    board_bench::Board b(side, true);
    if (!b.board->validationBoxs()) {
        state.SkipWithError("the benchmark board is not dead");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(b.board->validationBoxs());
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_DeadBoardTest)->Arg(9)->Arg(20)->Unit(benchmark::kMicrosecond);

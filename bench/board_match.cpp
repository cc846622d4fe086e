// The match test of every cell of a full board (no runs anywhere: every test walks both ways).
#include "board_bench.h"

static void BM_MatchTestEveryCell(benchmark::State& state) {
    int side = static_cast<int>(state.range(0));
    board_bench::Board b(side, false);
    for (auto _ : state) {
        int runs = 0;
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) runs += b.board->validationItem(r, c, false);
        benchmark::DoNotOptimize(runs);
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_MatchTestEveryCell)->Arg(9)->Arg(20)->Unit(benchmark::kMicrosecond);

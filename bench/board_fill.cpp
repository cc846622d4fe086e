// One refill pass of an emptied board, as the clear cascade runs it: the model pass
// (new pieces drawn and queued) and the start of every fall.
#include "board_bench.h"

static void BM_FillEmptiedBoard(benchmark::State& state) {
    int side = static_cast<int>(state.range(0));
    board_bench::Board b(side, false);
    KernelGame* board = b.board;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 400; ++i) {
            if (Box* box = KernelGame::m_boxArr[i]) {
                box->removeFromParent();
                KernelGame::m_boxArr[i] = nullptr;
            }
        }
        engine::AutoreleasePool::getInstance().clear();
        state.ResumeTiming();
        board->refill();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_FillEmptiedBoard)->Arg(9)->Arg(20)->Unit(benchmark::kMicrosecond);

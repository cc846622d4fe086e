// A running round on a full board of 9 x 9 and of 20 x 20, headless with the null
// renderer: the bot's greedy swap whenever the board rests, then every frame of the
// cascade, the specials, the refills and the idle frames until it rests again.
// Reported per frame: the CPU time, mean and worst (the worst includes the frames of
// refills and specials).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include "Box.h"
#include "BoxContainer.h"
#include "KernelGame.h"
#include "SwapChooser.h"
#include "TopGame.h"
#include "engine/engine.h"
#include "engine/testing/Harness.h"

namespace {

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

bool addFrames() {
    std::ifstream in(std::string(QUILL_SOURCE_DIR) + "content/art/frames-wanted.txt");
    if (!in) return false;
    engine::RefPtr<engine::Texture2D> texture = engine::Texture2D::create(78, 78);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, 78, 78)), line);
    }
    return true;
}

class Round {
public:
    explicit Round(int side) : side(side) {
        harness = std::make_unique<engine::testkit::Harness>();
        engine::Director::getInstance()->setRenderer(std::make_shared<engine::NullRenderer>());
        framesFound = addFrames();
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
        board->scheduleUpdate();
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
                    if (Box* old = KernelGame::boxAt(r, c)) old->removeFromParent();
                    Box* box = Box::createRandomBox(r, c, show, 5);
                    box->setPosition(board->getPoint(r, c));
                    KernelGame::boxAt(r, c) = box;
                    board->addChild(box, 300);
                } while (board->validationItem(r, c, false));
            }
        }
        harness->step();
    }
    ~Round() {
        board = nullptr;
        harness.reset();
    }
    bool atRest() {
        return KernelGame::do_clear_status == 0 && !board->isScheduled("KernelGame::updateClear") && !board->isBusy() &&
               !board->isMoveResolving() && !KernelGame::m_busy && !KernelGame::m_clear;
    }

    int side;
    std::unique_ptr<engine::testkit::Harness> harness;
    engine::RefPtr<KernelGame> board;
    bool framesFound = false;
    _Show show[5] = {{1, 20}, {2, 20}, {3, 20}, {4, 20}, {5, 20}};
    _Target targets[1] = {{3, 1000000}};
    int scores[1] = {0};
};

void BM_RunningRound(benchmark::State& state) {
    Round round(static_cast<int>(state.range(0)));
    if (!round.framesFound) {
        state.SkipWithError(QUILL_SOURCE_DIR "content/art/frames-wanted.txt cannot be read");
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

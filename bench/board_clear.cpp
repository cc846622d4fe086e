// The whole resolution of one move on a full 9 x 9 board, headless: a swap that lines
// up five, through a colour special already armed under one of the five, every cascade
// step, the flyers, the refills and the re-validation, until the board rests. Reported
// per move: the frames it takes, and the CPU time of a frame (mean and worst), which
// must stay well inside the 16.7 ms of a frame at 60 Hz.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "Box.h"
#include "BoxContainer.h"
#include "KernelGame.h"
#include "TopGame.h"
#include "engine/engine.h"
#include "engine/testing/Harness.h"

namespace {

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A stand-in picture under every frame name the board and its effects ask for; false
// when the list of names cannot be read.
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
    static constexpr int kSide = 9;

    Round() {
        harness = std::make_unique<engine::testkit::Harness>();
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
        board->setRow(kSide);
        board->setCol(kSide);
        board->scheduleUpdate();  // the per-frame watch the cascade reads
        harness->step();
    }
    ~Round() {
        clear();
        board = nullptr;
        harness.reset();
    }
    void clear() {
        for (int i = 0; i < KernelGame::kCells; ++i) {
            if (KernelGame::m_boxArr[i]) KernelGame::m_boxArr[i]->removeFromParent();
            KernelGame::m_boxArr[i] = nullptr;
            delete KernelGame::m_obsArr[i];
            KernelGame::m_obsArr[i] = nullptr;
        }
        KernelGame::m_bonus_box.clear();
    }
    void place(int r, int c, int type) {
        if (Box* old = KernelGame::boxAt(r, c)) old->removeFromParent();
        Box* box = Box::createBox(r, c, type);
        box->setPosition(board->getPoint(r, c));
        KernelGame::boxAt(r, c) = box;
        board->addChild(box, 300);
    }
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
        return KernelGame::do_clear_status == 0 && !board->isScheduled("KernelGame::updateClear") &&
               !board->isBusy() && !board->isMoveResolving();
    }

    std::unique_ptr<engine::testkit::Harness> harness;
    engine::RefPtr<KernelGame> board;
    bool framesFound = false;
    _Show show[5] = {{1, 20}, {2, 20}, {3, 20}, {4, 20}, {5, 20}};
    _Target targets[1] = {{3, 1000}};
    int scores[1] = {0};
};

void BM_MoveWithFiveInALine(benchmark::State& state) {
    Round round;
    if (!round.framesFound) {
        state.SkipWithError(QUILL_SOURCE_DIR "content/art/frames-wanted.txt cannot be read");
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

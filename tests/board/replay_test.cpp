// Whole rounds of first-island levels, headless and seeded, played by a fixed script of
// swaps and boosters through every cascade to the result dialog. Each round is written
// down move by move (the board, its layers, the heads-up display) and compared line by
// line with the recording in tests/board/replay_first_island.log, so that any change in
// the rules of the game shows up here as the first line that differs.
//
// To record again after a deliberate change of the rules, run the board tests with
// QUILL_RECORD_REPLAY=1 in the environment, e.g.
//   QUILL_RECORD_REPLAY=1 ctest --test-dir build -R ReplayTest
// which rewrites the recording in the source tree; review its diff before keeping it.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ClearFixture.h"
#include "Utils.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/ui/TextBMFont.h"

using namespace engine;
using namespace board_test;

namespace {

const char* const kRecording = "tests/board/replay_first_island.log";

struct Swap {
    Box* a;
    Box* b;
    bool target;
};

class ReplayTest : public EconomyPlayTest {
protected:
    std::vector<Swap> swaps() {
        std::vector<Swap> out;
        trySwaps([&](Box* a, Box* b) {
            // the potion stands without a match
            bool potion = a->getBoxType() == BOX_TYPE_POTION || b->getBoxType() == BOX_TYPE_POTION;
            bool runA = board->validationItem(a->getRow(), a->getCol(), false);
            bool runB = board->validationItem(b->getRow(), b->getCol(), false);
            bool target =
                (runA && board->checkTargetType(a->getBoxType())) || (runB && board->checkTargetType(b->getBoxType()));
            if (runA || runB || potion) out.push_back({a, b, target});
        });
        return out;
    }
    std::string label(const char* name) {
        auto* l = dynamic_cast<ui::TextBMFont*>(hud(name));
        return l ? l->getString() : "-";
    }
    // The layers of the board, one character a cell (the strongest layer wins):
    // i ice, c0-2 a cat by its state, s0-2 a sunflower, L/l open/closed green land, n a nest.
    std::string layers() {
        std::string out;
        for (int r = static_cast<int>(board->getRow()) - 1; r >= 0; --r) {
            out += "  ";
            for (int c = 0; c < board->getCol(); ++c) {
                BoxContainer* k = cell(r, c);
                char ch = '.';
                if (k->getEgg()) ch = 'n';
                if (k->getGreenLand()) ch = k->getGreenlandStatus() ? 'L' : 'l';
                if (k->getIce()) ch = 'i';
                if (k->getSunFlower()) ch = static_cast<char>('0' + k->getSunFlowerStatus());
                if (k->getCat()) ch = static_cast<char>('a' + k->getCatStatus());
                if (k->getNone()) ch = ' ';
                int e = k->getEffectType();
                if (e >= EFFECT_CROSS_ARMED) ch = "+-|*"[e - EFFECT_CROSS_ARMED];
                out += ch;
            }
            out += '\n';
        }
        return out;
    }
    std::string pieces() {
        std::string out;
        std::istringstream in(picture());
        for (std::string line; std::getline(in, line);) out += "  " + line + "\n";
        return out;
    }
    std::string hudLine() {
        std::string out = "  moves " + label("lab_moves") + " score " + label("lab_score") + " targets";
        for (int i = 0; i < TopGame::m_target_num; ++i) {
            out += " " + std::to_string(TopGame::m_targets[i].type) + ":" + std::to_string(scores[i]) + "/" +
                   std::to_string(TopGame::m_targets[i].count);
        }
        std::string bombs;
        for (int r = 0; r < board->getRow(); ++r)
            for (int c = 0; c < board->getCol(); ++c)
                if (at(r, c) && isBombFruit(at(r, c)->getBoxType()))
                    bombs += " " + std::to_string(at(r, c)->getBombLeftMoves());
        if (!bombs.empty()) out += " bombs" + bombs;
        if (board->getH1BgZorder() != -1) out += " tutorial " + std::to_string(board->m_help_step);
        return out + "\n";
    }
    std::string runningLayer() {
        Scene* scene = Director::getInstance()->getRunningScene();
        return scene && !scene->getChildren().empty() ? scene->getChildren().back()->getName() : "";
    }

    // Plays level n with the fixed script and writes the round down.
    std::string playLevel(int n, long seed) {
        std::ostringstream log;
        srand48(seed);
        openLevel(n);
        log << "level " << n << " seed " << seed << "\n" << pieces() << layers() << hudLine();
        char buf[96];
        int move = 0;
        while (waitForTurn() && move < 60) {
            ++move;
            // boosters on some turns, as a player drags them from the prop bar
            const int tool = move == 3 ? PROP_STAR : move == 6 ? PROP_SCISSOR : move == 9 ? PROP_BIRD : -1;
            int r = static_cast<int>(board->getRow()) / 2, c = static_cast<int>(board->getCol()) / 2;
            Box* touched = at(r, c);
            bool usable =
                touched && touched->getBoxType() != BOX_TYPE_NULL && touched->getBoxType() != BOX_TYPE_DRAGON_FRUIT;
            if (tool >= 0 && usable) {
                std::snprintf(buf, sizeof buf, "turn %d: %s at %d,%d\n", move, kPropKeys[tool], r, c);
                log << buf;
                board->doTool(tool, r, c);
                board->clearSelectedBox();
                if (!waitForTurn()) break;
                log << pieces() << layers() << hudLine();
                continue;
            }
            if (move == 5 && top->m_has_egg) {
                log << "turn 5: NEST\n";
                board->doTool(PROP_NEST, 0, 0);
                if (!waitForTurn()) break;
                log << pieces() << layers() << hudLine();
                continue;
            }
            if (move == 5 && top->m_has_sunflower) {
                log << "turn 5: KETTLE\n";
                board->doTool(PROP_KETTLE, 0, 0);
                if (!waitForTurn()) break;
                log << pieces() << layers() << hudLine();
                continue;
            }
            std::vector<Swap> options = swaps();
            if (options.empty()) {
                log << "turn " << move << ": no move, wait for the reshuffle\n";
                advance(4);
                continue;
            }
            // the first swap that lines up a target, else the last one on the board
            const Swap* pick = &options.back();
            for (const Swap& s : options)
                if (s.target) {
                    pick = &s;
                    break;
                }
            std::snprintf(buf, sizeof buf, "turn %d: swap %d,%d with %d,%d\n", move, pick->a->getRow(),
                          pick->a->getCol(), pick->b->getRow(), pick->b->getCol());
            log << buf;
            if (board->swapBoxPos(pick->a, pick->b)) top->updateWhere();
            if (!waitForTurn()) {
                log << pieces() << layers() << hudLine();
                break;
            }
            log << pieces() << layers() << hudLine();
        }
        // the end of the round: the offer is declined; the sweep, the titles, the dialog
        bool declined = false;
        for (int i = 0; i < 60 * 30 && KernelGame::status != GAME_STATUS_RESULT_SHOWN; ++i) {
            if (!declined && top && top->m_buy_panel && KernelGame::status == GAME_STATUS_WAIT) {
                declined = true;
                log << "out of moves: offer declined\n";
                top->menuCloseTipCallback(nullptr);
            }
            step();
        }
        log << "result: status " << KernelGame::status << " " << (TopGame::win ? "won" : "lost") << " stars "
            << TopGame::m_star << " score " << TopGame::m_game_score_sum << " moves left " << TopGame::m_moves << "\n";
        advance(0.5f);
        log << "then " << runningLayer() << "\n";
        return log.str();
    }
};

}  // namespace

TEST_F(ReplayTest, FirstIslandRoundsFollowTheRecording) {
    // levels that bring the tutorial, specials, eggs, ice, a battle, stones, green land,
    // sunflowers, cats with spoiled fruit, bomb fruits and dragon fruits
    const int levels[] = {1, 4, 5, 7, 9, 10, 12, 14, 16, 17, 18, 19};
    std::string all;
    for (int n : levels) {
        if (screen) {
            // back from the result dialog to a fresh screen, as the level map would
            screen->removeFromParent();
            screen = nullptr;
            Scene* scene = Scene::create();
            host = scene;
            Director::getInstance()->replaceScene(scene);
            step(2);
        }
        all += playLevel(n, 1000 + n);
        all += "\n";
    }
    std::string path = testkit::Harness::sourceDir() + kRecording;
    const char* record = std::getenv("QUILL_RECORD_REPLAY");
    if (record && *record && std::string(record) != "0") {
        std::ofstream(path) << all;
        std::printf("recorded %s\n", path.c_str());
        return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << path << " is missing; record it with QUILL_RECORD_REPLAY=1";
    std::istringstream now(all);
    std::string expected, actual;
    int line = 0;
    while (true) {
        bool moreExpected = static_cast<bool>(std::getline(in, expected));
        bool moreActual = static_cast<bool>(std::getline(now, actual));
        ++line;
        if (!moreExpected && !moreActual) break;
        ASSERT_EQ(moreExpected, moreActual)
            << "the round is " << (moreActual ? "longer" : "shorter") << " than the recording at line " << line;
        ASSERT_EQ(actual, expected) << "line " << line << " of " << kRecording;
    }
}

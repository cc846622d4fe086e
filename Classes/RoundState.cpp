#include "RoundState.h"

#include <cstdio>
#include <vector>

#include "GameScene.h"
#include "Level.h"
#include "StageFileUtils.h"
#include "TopGame.h"
#include "engine/Log.h"

namespace {

// One owned buffer for the target credits: a new level reuses it instead of
// allocating a fresh one per round.
std::vector<int>& scoreBuffer() {
    static std::vector<int> scores;
    return scores;
}

}  // namespace

void resetRoundState() {
    TopGame::m_level = 0;
    TopGame::m_battle = false;
    TopGame::m_moves = 0;
    TopGame::m_init_moves = 0;
    TopGame::m_targets = nullptr;
    TopGame::m_target_num = 0;
    TopGame::m_scores = nullptr;
    for (int& s : TopGame::m_last_scores) s = 0;
    TopGame::m_show = nullptr;
    TopGame::m_show_num = 0;
    TopGame::m_star = 0;
    TopGame::win = false;
    TopGame::m_game_score_sum = 0;
    for (int& tool : TopGame::m_init_tool) tool = 0;
    GameScene::m_tool_index = 0;
}

bool fillRoundState(int n) {
    resetRoundState();
    Level** levels = Level::getLevels();
    if (n < 1 || n > Level::kLevels || !levels || !levels[n - 1]) {
        engine::log("round: the level table has no level %d", n);
        return false;
    }
    Level* level = levels[n - 1];
    char key[40];
    std::snprintf(key, sizeof key, "SD_LEVEL_SCORE_1_%d", n);
    TopGame::m_star = StageFileUtils::getIntegerDataFromSD(key, 0);
    TopGame::m_level = TopGame::m_last_play_level = n;
    TopGame::m_battle = n % 10 == 0;
    TopGame::m_show_num = level->showNum;
    TopGame::m_show = level->show;
    TopGame::m_target_num = level->targetNum;
    TopGame::m_targets = level->targets;
    std::vector<int>& scores = scoreBuffer();
    // one spare slot so a board that credits past the list never writes outside it
    scores.assign(static_cast<size_t>(level->targetNum > 0 ? level->targetNum : 0) + 1, 0);
    TopGame::m_scores = scores.data();
    TopGame::m_moves = TopGame::m_init_moves = level->moves;
    return true;
}

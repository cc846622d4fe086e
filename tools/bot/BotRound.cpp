/*
 * Plays one level without a person and reports how it ended. playGame opens a session, starts the
 * level and then loops: look at the round state, act if it is time to, step one frame. It swaps
 * pieces once the board has rested, turns down the offer of more moves, and leaves the loop when
 * the result is shown. Much of the round state is static in KernelGame and TopGame, where the
 * helpers read it directly. Waiting is limited in frames, so a round that hangs ends as STUCK with
 * a description of what was pending.
 */
#include "BotRound.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "BotSession.h"
#include "GameScene.h"
#include "KernelGame.h"
#include "Level.h"
#include "LevelStart.h"
#include "SwapChooser.h"
#include "TopGame.h"
#include "Utils.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Scene.h"

namespace quillbot {
namespace {

// The board takes a swap: nothing moves, nothing is marked, no step of a move is pending.
bool boardIdle(KernelGame* board) {
    // A missing board counts as not idle, so callers need no null check of their own.
    return board && KernelGame::status == GAME_STATUS_PLAYING && !KernelGame::m_busy && !KernelGame::m_clear &&
           KernelGame::do_clear_status == 0 && !board->isBusy() && !board->isMoveResolving();
}

// Describes the state for the timeout messages. The static values can be read without a board; the
// counters that belong to the board are added only when there is one.
std::string boardState() {
    KernelGame* board = KernelGame::getKernelGame();
    char text[320];
    std::snprintf(text, sizeof text,
                  "status %d, clear step %d, busy %d, marked %d, pieces moving %d, resolving %d, moves left %d",
                  KernelGame::status, KernelGame::do_clear_status, KernelGame::m_busy ? 1 : 0,
                  KernelGame::m_clear ? 1 : 0, board && board->isBusy() ? 1 : 0,
                  board && board->isMoveResolving() ? 1 : 0, TopGame::m_moves);
    std::string out = text;
    if (board) {
        // what a move still waits for
        std::snprintf(text, sizeof text,
                      "; worms moving %d, worm ate %d, booster effects %d, colour flyers %d, fruits flying %d",
                      board->moving_worm_count, board->m_worm_ate ? 1 : 0, board->m_tool_effects,
                      board->m_effect_running, board->m_flying_fruit);
        out += text;
    }
    return out;
}

// Every target met, read from the round state (the controller may be gone by then).
bool targetsMet() {
    // Without targets or scores nothing can be called met, so the answer is no.
    if (!TopGame::m_targets || !TopGame::m_scores) return false;
    int got = 0, total = 0;
    bool each = true;
    for (int i = 0; i < TopGame::m_target_num; ++i) {
        got += TopGame::m_scores[i];
        total += TopGame::m_targets[i].count;
        if (TopGame::m_scores[i] < TopGame::m_targets[i].count) each = false;
    }
    // A battle compares the sums, other rounds compare target by target. With targets 10 and 10
    // and scores 14 and 6, a battle is met at 20 of 20, while another round is not, as 6 is below
    // 10.
    return TopGame::m_battle ? got >= total : each;
}

// "3:5/12 1:0/10", piece type, credited, wanted.
std::string progress() {
    std::string out;
    for (int i = 0; TopGame::m_targets && i < TopGame::m_target_num; ++i) {
        char item[40];
        std::snprintf(item, sizeof item, "%s%d:%d/%d", i ? " " : "", TopGame::m_targets[i].type,
                      TopGame::m_scores ? TopGame::m_scores[i] : 0, TopGame::m_targets[i].count);
        out += item;
    }
    return out;
}

std::string runningLayerName() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return "";
    // The last child stands for the layer in front; an empty scene or none gives an empty name.
    return scene->getChildren().back()->getName();
}

}  // namespace

const char* outcomeName(GameResult::Outcome outcome) {
    switch (outcome) {
        case GameResult::WON: return "won";
        case GameResult::LOST: return "lost";
        case GameResult::STUCK: return "STUCK";
        case GameResult::NOT_STARTED: return "NOT STARTED";
    }
    return "?";
}

std::string formatResult(const GameResult& r) {
    char text[320];
    // Stars, score and moves are printed for finished rounds; the other outcomes print the problem
    // instead. snprintf cuts the text at 319 characters, and the notes are added afterwards so
    // that they escape this limit.
    if (r.outcome == GameResult::WON || r.outcome == GameResult::LOST) {
        std::snprintf(text, sizeof text, "level %d seed %ld: %s, %d star%s, score %d, moves %d/%d, frames %ld, %.2f s",
                      r.level, r.seed, outcomeName(r.outcome), r.stars, r.stars == 1 ? "" : "s", r.score, r.movesUsed,
                      r.movesGiven, r.frames, r.seconds);
    } else {
        std::snprintf(text, sizeof text, "level %d seed %ld: %s: %s (frames %ld, %.2f s)", r.level, r.seed,
                      outcomeName(r.outcome), r.problem.c_str(), r.frames, r.seconds);
    }
    std::string line = text;
    for (const std::string& note : r.notes) line += "; " + note;
    return line;
}

GameResult playGame(const GameOptions& o) {
    // The clock starts before the session is built, so the reported seconds include loading.
    auto started = std::chrono::steady_clock::now();
    GameResult res;
    res.level = o.level;
    res.seed = o.seed;
    auto trace = [&o](const std::string& line) {
        if (!o.verbose) return;
        if (o.trace) o.trace(line);
        else std::printf("%s\n", line.c_str());
    };
    // Fills in what the exits share. The frame count is not among it: an exit from the loop sets
    // res.frames itself. The log is kept for rounds that failed to start or got stuck.
    auto finish = [&](GameResult::Outcome outcome, const std::string& problem, const BotSession& session) {
        res.outcome = outcome;
        res.problem = problem;
        if (outcome == GameResult::STUCK || outcome == GameResult::NOT_STARTED) res.log = session.recentLog();
        res.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };

    BotSession session(o.resources, o.verbose, o.reuseContent);
    GameScene::m_tool_index = 0;
    // Seeding after the session is built and before the level starts means that random numbers
    // drawn during setup do not shift the sequence the level sees.
    srand48(o.seed);
    char where[160];
    if (!startLevelDirectly(o.level)) {
        std::snprintf(where, sizeof where, "level %d did not start", o.level);
        finish(GameResult::NOT_STARTED, where, session);
        return res;
    }
    res.movesGiven = TopGame::m_init_moves;
    KernelGame* board = KernelGame::getKernelGame();
    if (!board || !TopGame::getTopGame()) {
        std::snprintf(where, sizeof where, "level %d opened no board", o.level);
        finish(GameResult::NOT_STARTED, where, session);
        return res;
    }
    if (o.onOpened) o.onOpened();

    long frames = 0;
    // Steps one frame, counts it and remembers the slowest. The frames run after the loop bypass
    // this, so they are neither counted nor timed.
    auto step = [&] {
        auto before = std::chrono::steady_clock::now();
        session.step(o.dt);
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
        res.worstFrameSeconds = std::max(res.worstFrameSeconds, took);
        ++frames;
    };
    // Minus one means "has not happened"; the other frame numbers are points from which the time
    // limits below are measured.
    long lastMoveFrame = 0, leftPlayFrame = -1, offerFrame = -1;
    int idleFrames = 0, movesLeftAtEnd = -1;
    // Converts the thinking time to frames: 0.25 s at 1/60 s a frame gives 15. The minimum of two
    // holds however short the time is.
    const int thinkFrames = std::max(2, static_cast<int>(std::lround(o.thinkSeconds / o.dt)));
    bool declined = false;
    for (;;) {
        // The board is fetched again for every frame, as it may be gone once the round is ending.
        board = KernelGame::getKernelGame();
        if (board && board->isUnplayable()) {
            std::snprintf(where, sizeof where, "level %d: the board is unplayable at move %d", o.level,
                          res.movesUsed + 1);
            finish(GameResult::STUCK, where, session);
            res.frames = frames;
            return res;
        }
        int status = KernelGame::status;
        // The one way to a won or lost result; the other ways out of the loop return STUCK.
        if (status == GAME_STATUS_RESULT_SHOWN) break;
        if (status == GAME_STATUS_PLAYING) {
            // A return to play cancels the wait for a result, so its time limit starts over when
            // play is left again.
            leftPlayFrame = -1;
            // the per-frame flags are a frame old, so idle means idle for a while
            idleFrames = boardIdle(board) && TopGame::m_moves > 0 ? idleFrames + 1 : 0;
            if (idleFrames >= thinkFrames) {
                // If no swap is found, idleFrames keeps its value and the search is repeated on
                // the next idle frame, until a swap appears or the settle limit is reached.
                std::vector<SwapChoice> swaps = standingSwaps(board);
                // with no standing swap the board reshuffles by itself
                if (const SwapChoice* pick = pickSwap(swaps)) {
                    Box* a = board->getItem(pick->row, pick->col);
                    Box* b = board->getItem(pick->toRow, pick->toCol);
                    // what the play screen does when the finger lifts after a swap gesture
                    if (!board->swapBoxPos(a, b)) {
                        std::snprintf(where, sizeof where,
                                      "level %d: the board refused the swap %d,%d-%d,%d at move %d", o.level, pick->row,
                                      pick->col, pick->toRow, pick->toCol, res.movesUsed + 1);
                        finish(GameResult::STUCK, where, session);
                        res.frames = frames;
                        return res;
                    }
                    if (TopGame* top = TopGame::getTopGame()) top->updateWhere();
                    ++res.movesUsed;
                    // Restarts the settle limit. Clearing idleFrames as well makes the next move
                    // wait for a full thinking time again.
                    lastMoveFrame = frames;
                    idleFrames = 0;
                    session.audio().clear();
                    trace("move " + std::to_string(res.movesUsed) + ": " + describe(*pick) + " (of " +
                          std::to_string(swaps.size()) + ", moves left " + std::to_string(TopGame::m_moves) +
                          ", targets " + progress() + ")");
                }
            }
            // Before the first move the limit counts from frame 0, so a board that does not come
            // to rest after opening is caught too.
            if (frames - lastMoveFrame > o.settleFrames) {
                std::snprintf(where, sizeof where, "level %d: no turn within %d frames after move %d (", o.level,
                              o.settleFrames, res.movesUsed);
                finish(GameResult::STUCK, where + boardState() + ")", session);
                res.frames = frames;
                return res;
            }
        } else {
            // The moves left are noted on the first frame outside play, before an accepted offer
            // or the ending could change them, and are compared with the bot's own count at the
            // end.
            if (leftPlayFrame < 0) {
                leftPlayFrame = frames;
                movesLeftAtEnd = TopGame::m_moves;
            }
            TopGame* top = TopGame::getTopGame();
            if (top && top->m_buy_panel && !declined) {
                // the offer of five more moves is never taken; its end button is pressed once it has slid in
                if (offerFrame < 0) offerFrame = frames;
                // Half a second of game time, about 30 frames at 1/60 s, measured from the frame
                // in which the panel was first seen.
                if ((frames - offerFrame) * o.dt >= 0.5f) {
                    engine::Node* end = Utils::seekNodeByName(top->m_buy_panel, "bt_endgame");
                    if (!end) {
                        std::snprintf(where, sizeof where, "level %d: the five-moves offer has no end button", o.level);
                        finish(GameResult::STUCK, where, session);
                        res.frames = frames;
                        return res;
                    }
                    engine::Vec2 p = end->convertToWorldSpaceAR(engine::Vec2::ZERO);
                    session.tap(p.x, p.y);
                    // Prevents further taps while the panel is still there; from here the result
                    // limit watches over the rest.
                    declined = true;
                    trace("the five-moves offer declined");
                }
            }
            // The time spent on the offer counts towards this limit, since it runs from the frame
            // in which play was left.
            if (frames - leftPlayFrame > o.resultFrames) {
                std::snprintf(where, sizeof where,
                              "level %d: no result within %d frames after the round left play at move %d (", o.level,
                              o.resultFrames, res.movesUsed);
                finish(GameResult::STUCK, where + boardState() + ")", session);
                res.frames = frames;
                return res;
            }
        }
        // The step comes last, so the checks above see the state before the first frame, and later
        // the state the previous step left.
        step();
    }

    res.frames = frames;
    bool won = TopGame::win;
    res.stars = won ? TopGame::m_star : 0;
    res.score = TopGame::m_game_score_sum;
    if (!won && targetsMet()) res.notes.push_back("lost although every target was met");
    // A starting count of 20 with 5 left must match 15 swaps made. The check is skipped if the
    // loop saw no frame between play and the shown result.
    if (movesLeftAtEnd >= 0 && TopGame::m_init_moves - movesLeftAtEnd != res.movesUsed) {
        res.notes.push_back("the move counter shows " + std::to_string(TopGame::m_init_moves - movesLeftAtEnd) +
                            " moves used");
    }
    // the hand-over to the result dialog finishes
    for (int i = 0; i < 30; ++i) session.step(o.dt);
    if (runningLayerName() != "OverScene") res.notes.push_back("no result dialog after the round");
    // Called after the closing frames, so the seconds include them; the session is still alive for
    // its log.
    finish(won ? GameResult::WON : GameResult::LOST, "", session);
    return res;
}

}  // namespace quillbot

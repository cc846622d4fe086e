// The round controller: round state, heads-up display, moves, target progress and stars.
#include "TopGame.h"

#include <cstdio>

#include "Box.h"
#include "DialogKit.h"
#include "GameScene.h"
#include "KernelGame.h"
#include "MyAnimation.h"
#include "Utils.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/TextBMFont.h"

using namespace engine;

// The round state here is static, so it outlives any one controller node: the destructor clears
// the instance pointer and the widget pointers, while level, targets, scores and moves stay until
// something overwrites them.
int TopGame::m_level = 0;
int TopGame::m_last_play_level = 0;
bool TopGame::m_battle = false;
int TopGame::m_moves = 0;
int TopGame::m_init_moves = 0;
_Target* TopGame::m_targets = nullptr;
int TopGame::m_target_num = 0;
int* TopGame::m_scores = nullptr;
int TopGame::m_last_scores[20] = {};
_Show* TopGame::m_show = nullptr;
int TopGame::m_show_num = 0;
int TopGame::m_star = 0;
bool TopGame::win = false;
int TopGame::m_game_score_sum = 0;
int TopGame::m_init_tool[3] = {};
ui::TextBMFont* TopGame::lab_moves_times = nullptr;
ui::TextBMFont* TopGame::lab_score = nullptr;
Sprite* TopGame::m_target_sp[TopGame::kSlots] = {};
ui::TextBMFont* TopGame::m_target_lab[TopGame::kSlots] = {};
Node* TopGame::m_target_tick[TopGame::kSlots] = {};
TopGame* TopGame::m_topGame = nullptr;

namespace {

// The heads-up display's widgets come from the play screen's scene file.
template <typename T>
T* findWidget(Node* root, const char* name) {
    // Gives null both when the name is missing and when the node is of another type, and the log
    // tells the two apart. Callers have to accept null, so a changed scene file costs a widget,
    // not the round.
    Node* node = Utils::seekNodeByName(root, name);
    T* typed = dynamic_cast<T*>(node);
    if (!typed) log("TopGame: the heads-up display has no %s \"%s\"", node ? "fitting node" : "node", name);
    return typed;
}

void showNode(Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

void showTypeIcon(Sprite* icon, int type) {
    if (icon) DialogKit::showTargetIcon(icon, type, "TopGame");
}

// Row n - 1 holds the icon positions for n shown targets. Three targets use row 2: two icons on
// top and the third centred below them at (50, -55). A change to kSlots needs a matching row here.
const Vec2 kIconLayout[4][4] = {
    {Vec2(48, -20)},
    {Vec2(18.26f, -20), Vec2(81.95f, -20)},
    {Vec2(18.26f, -1.58f), Vec2(81.95f, -1.58f), Vec2(50, -55)},
    {Vec2(18.26f, -1.58f), Vec2(81.95f, -1.58f), Vec2(18.26f, -55), Vec2(81.95f, -55)},
};

}  // namespace

TopGame::TopGame() { m_targets_done = false; }

TopGame::~TopGame() {
    // the display's widgets go with this play screen
    if (m_topGame == this) {
        // Only the registered controller clears the shared pointers. If another one has already
        // been registered through setTopGame, its widgets must survive the destruction of this
        // one.
        m_topGame = nullptr;
        lab_moves_times = nullptr;
        lab_score = nullptr;
        for (int i = 0; i < kSlots; ++i) {
            m_target_sp[i] = nullptr;
            m_target_lab[i] = nullptr;
            m_target_tick[i] = nullptr;
        }
    }
}

// Caps the target count at the number of slots, which keeps the row index into kIconLayout in
// range: six targets give 4, and so row 3.
int TopGame::shownTargets() { return m_target_num < kSlots ? m_target_num : kSlots; }

void TopGame::setText(ui::TextBMFont* label, int value) { DialogKit::setNumber(label, value); }

// Reads GameScene::rootNode, m_battle, m_targets and m_moves, so the scene file must be loaded and
// the round state filled before the controller is created.
bool TopGame::init() {
    if (!Node::init()) return false;
    trace("........................init top");
    Node* root = GameScene::rootNode;
    if (m_target_num > kSlots) {
        log("TopGame: level %d has %d targets; the display shows the first %d", m_level, m_target_num, kSlots);
    }
    m_pet_bar = findWidget<ui::LoadingBar>(root, "pet_target_bar");
    if (m_pet_bar) m_pet_bar->setPercent(100);
    Node* targetsObjs = findWidget<Node>(root, "targets_objs");
    Node* battleTargets = findWidget<Node>(root, "battle_targets");
    char name[32];
    if (m_battle) {
        showNode(targetsObjs, false);
        // In battle the targets share one counter: counts of 10 and 15 start a single label at 25.
        // That label lives in slot 0, and the other label slots are emptied.
        int sum = 0;
        for (int i = 0; i < kSlots; ++i) {
            std::snprintf(name, sizeof name, "target_icon_%d", i + 1);
            m_target_sp[i] = findWidget<Sprite>(battleTargets, name);
            showNode(m_target_sp[i], false);
            if (i < m_target_num && m_targets) {
                sum += m_targets[i].count;
                if (m_scores) m_scores[i] = 0;
                showTypeIcon(m_target_sp[i], m_targets[i].type);
            }
        }
        for (int i = 0; i < kSlots; ++i) m_target_lab[i] = nullptr;
        m_target_lab[0] = findWidget<ui::TextBMFont>(battleTargets, "target_num");
        setText(m_target_lab[0], sum);
    } else {
        showNode(battleTargets, false);
        for (int j = 0; j < kSlots; ++j) {
            std::snprintf(name, sizeof name, "target_icon_%d", j + 1);
            m_target_sp[j] = findWidget<Sprite>(targetsObjs, name);
            std::snprintf(name, sizeof name, "target_num_%d", j + 1);
            m_target_lab[j] = findWidget<ui::TextBMFont>(targetsObjs, name);
            std::snprintf(name, sizeof name, "target_tick_%d", j + 1);
            m_target_tick[j] = findWidget<Node>(targetsObjs, name);
            showNode(m_target_tick[j], false);
            showNode(m_target_sp[j], false);
            showNode(m_target_lab[j], false);
            if (j < m_target_num && m_targets) {
                if (m_scores) m_scores[j] = 0;
                showTypeIcon(m_target_sp[j], m_targets[j].type);
                setText(m_target_lab[j], m_targets[j].count - (m_scores ? m_scores[j] : 0));
            }
        }
        int shown = shownTargets();
        // With no targets there is no layout row, and shown - 1 would index before the table.
        if (shown >= 1) {
            for (int j = 0; j < shown; ++j) {
                Vec2 p = kIconLayout[shown - 1][j];
                if (m_target_sp[j]) m_target_sp[j]->setPosition(p);
                // Label and tick take the same place, 25 below the icon, because updateScore swaps
                // one for the other when the target is met. A lone target has its icon at (48,
                // -20) and both of these at (48, -45).
                if (m_target_lab[j]) m_target_lab[j]->setPosition(p + Vec2(0, -25));
                if (m_target_tick[j]) m_target_tick[j]->setPosition(p + Vec2(0, -25));
            }
        }
    }
    lab_moves_times = findWidget<ui::TextBMFont>(root, "lab_moves");
    setText(lab_moves_times, m_moves);
    lab_score = findWidget<ui::TextBMFont>(root, "lab_score");
    setText(findWidget<ui::TextBMFont>(root, "lab_level"), m_level);
    m_game_score_sum = 0;
    m_has_sunflower = false;
    m_has_egg = false;
    return true;
}

void TopGame::start() {
    // The poll is taken off first and scheduled again last, so a repeated start never polls
    // half-reset state. updateTimes removes it by the same key, so the strings must match.
    unschedule("TopGame::updateTimes");
    for (int& s : m_last_scores) s = 0;
    Level** levels = Level::getLevels();
    // Levels count from 1 and the table from 0, so level 1 reads entry 0.
    if (m_level >= 1 && m_level <= Level::kLevels && levels[m_level - 1]) {
        m_moves = levels[m_level - 1]->moves;
    } else {
        log("TopGame: level %d is not in the level table; its moves stay %d", m_level, m_moves);
    }
    setText(lab_score, 0);
    setText(lab_moves_times, m_moves);
    win = false;
    schedule([this](float dt) { updateTimes(dt); }, 0.1f, "TopGame::updateTimes");
}

// Turns m_scores into the progress status, the stars and the display, so it has to run after
// scores change. A null m_scores counts as nothing collected.
void TopGame::updateScore() {
    if (!m_targets) return;
    float a15 = 0, s15 = 0, aoth = 0, soth = 0, all = 0, capped = 0;
    for (int i = 0; i < m_target_num; ++i) {
        float count = static_cast<float>(m_targets[i].count);
        float got = static_cast<float>(m_scores ? m_scores[i] : 0);
        if (m_targets[i].type == BOX_TYPE_CHICK) {
            a15 += count;
            s15 += got;
        } else {
            aoth += count;
            soth += got;
        }
        all += count;
        // Each target is credited up to its own count, so a surplus on one cannot hide a shortfall
        // on another. Targets of 10 and 10 with 20 and 0 collected give 10 / 20 = 0.5, which is
        // status 3.
        capped += got < count ? got : count;
    }
    GameScene* scene = GameScene::getGameScene();
    if (!m_battle && all > 0) {
        float p = capped / all;
        if (p >= 1) {
            // Status 5 is announced once per controller; the lower statuses are sent again on each
            // refresh.
            if (!m_targets_done) {
                m_targets_done = true;
                if (scene) scene->showTargetsStatus(5);
            }
        } else if (scene) {
            scene->showTargetsStatus(p >= 0.75f ? 4 : p >= 0.5f ? 3 : p >= 0.25f ? 2 : 1);
        }
    }
    // Chicks weigh double, and here a surplus does count, since that is what earns more than one
    // star. With 5 chicks and 10 others wanted the weight is 20; collecting 10 of each gives 30 /
    // 20 = 1.5, two stars.
    float weight = 2 * a15 + aoth;
    if (weight > 0) {
        float r = (2 * s15 + soth) / weight;
        int n = r >= 2 ? 3 : r >= 1.5f ? 2 : r >= 1 ? 1 : 0;
        // Below a ratio of 1 the stored star count is left alone, and an unchanged count does not
        // call the scene again.
        if (n >= 1 && m_stars_shown != n) {
            m_stars_shown = n;
            m_star = n;
            if (scene) scene->showTargetStars(n);
        }
    }
    if (m_battle) {
        int got = 0, total = 0;
        for (int i = 0; i < m_target_num; ++i) {
            got += m_scores ? m_scores[i] : 0;
            total += m_targets[i].count;
        }
        if (total >= got) setText(m_target_lab[0], total - got);
        float f = total > 0 ? static_cast<float>(got) / total : 1.f;
        if (f > 1) f = 1;
        // The bar shows what is left, not what is done: 15 of 25 collected sets it to 40 percent.
        if (m_pet_bar) m_pet_bar->setPercent((1 - f) * 100);
        return;
    }
    for (int k = 0; k < m_target_num; ++k) {
        int got = m_scores ? m_scores[k] : 0;
        int count = m_targets[k].count;
        // the display has four slots; further targets count but are not shown
        if (k < kSlots) {
            setText(m_target_lab[k], count - got);
            Sprite* icon = m_target_sp[k];
            // Only icons whose score moved since the last refresh pulse. The comparison relies on
            // m_last_scores being updated at the end of the loop body.
            if (got != m_last_scores[k] && icon) {
                // The callback holds its own reference to the icon, and checks the parent because
                // the icon may have left the tree by the time it runs.
                RefPtr<Sprite> holder = icon;
                icon->runAction(Sequence::create(CallFunc::create([holder] {
                                                     Node* parent = holder->getParent();
                                                     if (!parent) return;
                                                     Sprite* burst = Sprite::create();
                                                     burst->setPosition(holder->getPosition());
                                                     burst->setScale(0.7f);
                                                     parent->addChild(burst);
                                                     burst->runAction(
                                                         Sequence::create(MyAnimation::getAnim(ANIM_EXPLOSION_STAR),
                                                                          RemoveSelf::create()));
                                                 }),
                                                 ScaleTo::create(0.1f, 1.0f), ScaleTo::create(0.1f, 0.6f)));
            }
            if (got >= count) {
                showNode(m_target_tick[k], true);
                showNode(m_target_lab[k], false);
            } else {
                showNode(m_target_tick[k], false);
            }
        }
        // m_last_scores has 20 entries, so later targets are not remembered.
        if (k < 20) m_last_scores[k] = got;
    }
}

void TopGame::pulseMoves(float scale) {
    if (!lab_moves_times) return;
    lab_moves_times->runAction(Sequence::create(ScaleTo::create(0.1f, scale), ScaleTo::create(0.1f, 1.0f)));
}

// Spends one move and does nothing at zero, so the count cannot go negative. The pulse grows for
// the last moves: 6 to 5 scales to 1.4, 5 to 4 scales to 2.
void TopGame::updateWhere() {
    if (m_moves <= 0) return;
    m_moves -= 1;
    setText(lab_moves_times, m_moves);
    pulseMoves(m_moves <= 4 ? 2.0f : 1.4f);
}

// A battle compares pooled sums, otherwise each target must be met by itself. Targets of 10 and 10
// with 15 and 5 collected win a battle but not a normal round. A round without targets counts as
// won.
bool TopGame::checkWin() {
    if (!m_targets) return true;
    if (m_battle) {
        int got = 0, total = 0;
        for (int i = 0; i < m_target_num; ++i) {
            got += m_scores ? m_scores[i] : 0;
            total += m_targets[i].count;
        }
        return got >= total;
    }
    for (int i = 0; i < m_target_num; ++i) {
        if ((m_scores ? m_scores[i] : 0) < m_targets[i].count) return false;
    }
    return true;
}

// TEMPORARY: the play screen's seam for the board, until the play screen is built.
#include "GameScene.h"

#include <cmath>
#include <cstdio>

#include "KernelGame.h"
#include "TopGame.h"
#include "Utils.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Log.h"
#include "engine/Touch.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneFile.h"
#include "engine/ui/TextBMFont.h"

using namespace engine;

GameScene* GameScene::s_gameScene = nullptr;
Node* GameScene::rootNode = nullptr;
int GameScene::m_tool_index = 0;

namespace {

void setShown(const char* name, bool shown) {
    if (Node* node = Utils::seekNodeByName(GameScene::rootNode, name)) node->setVisible(shown);
}

void playSound(const char* file) {
    if (KernelGame::sound_on) Audio::getInstance()->playEffect(file);
}

}  // namespace

GameScene::GameScene() = default;

GameScene::~GameScene() {
    if (s_gameScene == this) s_gameScene = nullptr;
    if (rootNode == m_root.get()) rootNode = nullptr;
}

Scene* GameScene::createScene() {
    Scene* scene = Scene::create();
    if (GameScene* layer = GameScene::create()) scene->addChild(layer);
    return scene;
}

bool GameScene::init() {
    if (!Layer::init()) return false;
    s_gameScene = this;
    Node* root = SceneFile::createNode("GameScene.csb");
    if (!root) root = Node::create();
    m_root = root;
    rootNode = root;
    addChild(root);
    m_timeline = SceneFile::createTimeline("GameScene.csb");
    if (m_timeline) root->runAction(m_timeline);
    // the booster icons carry 10000 + their slot, so the tutorial finds them by tag
    for (int slot = 1; slot <= 6; ++slot) {
        char name[16];
        std::snprintf(name, sizeof name, "prop%d", slot);
        if (Node* icon = Utils::seekNodeByName(Utils::seekNodeByName(root, name), "icon")) icon->setTag(10000 + slot);
    }

    Director* director = Director::getInstance();
    Vec2 origin = director->getVisibleOrigin();
    Size size = director->getVisibleSize();

    KernelGame* board = KernelGame::create();
    board->setPosition(origin + Vec2(size.width / 2, size.height / 2 + 20));
    KernelGame::setKernelGame(board);
    addChild(board);

    TopGame* top = TopGame::create();
    top->setPosition(origin);
    TopGame::setTopGame(top);
    addChild(top);
    top->runAction(MoveBy::create(0.5f, Vec2(0, -82)));

    auto listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t, Event*) { return touchBegan(t); };
    listener->onTouchMoved = [this](Touch* t, Event*) { touchMoved(t); };
    listener->onTouchEnded = [this](Touch* t, Event*) { touchEnded(t); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    top->start();
    board->start();

    // the round-start target overview is the play screen's; until then the targets show at once
    for (int i = 0; i < TopGame::kSlots && i < TopGame::m_target_num; ++i) {
        if (TopGame::m_target_sp[i]) TopGame::m_target_sp[i]->setVisible(true);
        if (!TopGame::m_battle && TopGame::m_target_lab[i]) {
            TopGame::m_target_lab[i]->setVisible(true);
        }
    }
    return true;
}

void GameScene::showGirlAnimation(GIRL_ANIM_TYPE anim) {
    static const char* const names[] = {"girl_happy", "girl_nictation", "girl_mouth", "girl_hair", "girl_shake", "girl_bird"};
    if (anim < 0 || anim > 5) return;
    m_played.push_back(names[anim]);
}

void GameScene::showTargetsStatus(int state) {
    if (state == 1 || state == 5) {
        setShown("target_status_1", false);
        setShown("target_status_2", false);
        setShown("target_status_3", false);
        if (state == 5) {
            RefPtr<Node> root = m_root;
            RefPtr<ActionTimeline> timeline = m_timeline;
            runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([root, timeline] {
                                           if (Node* panel = Utils::seekNodeByName(root, "targets_objs"))
                                               panel->setVisible(false);
                                           if (timeline) timeline->play("explode_frame", false);
                                       })));
        }
    } else if (state >= 2 && state <= 4) {
        for (int i = 1; i <= 3; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "target_status_%d", i);
            setShown(name, i == state - 1);
        }
    }
}

void GameScene::showTargetStars(int n) {
    for (int i = 1; i <= 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "target_star_%d", i);
        setShown(name, n >= 1 && n <= 3 && i <= n);
    }
}

void GameScene::showBattleAnimation(BATTLE_ANIM_TYPE anim, bool stay) {
    if (anim != BATTLE_DAZY) return;
    m_played.push_back(stay ? "dazy (stays)" : "dazy");
}

void GameScene::ShakeBottle() {
    for (const char* name : {"target_frame", "targets_objs"}) {
        Node* node = Utils::seekNodeByName(rootNode, name);
        if (!node) continue;
        node->runAction(Sequence::create(RotateTo::create(0.2f, -5), RotateTo::create(0.3f, 3), RotateTo::create(0.3f, -2),
                                         RotateTo::create(0.2f, 1), RotateTo::create(0.1f, 0)));
    }
}

void GameScene::setSceneSpriteGray(bool gray) {
    Color3B colour = gray ? Color3B(166, 166, 166) : Color3B(255, 255, 255);
    auto tint = [&](Node* root, const char* name) {
        if (Node* node = Utils::seekNodeByName(root, name)) node->setColor(colour);
    };
    for (const char* name : {"top_group", "bottom_group", "kuang_3", "btn_add_coin_add", "btn_add_coin", "prop_group"}) {
        tint(rootNode, name);
    }
    char name[32];
    for (int i = 1; i <= 6; ++i) {
        std::snprintf(name, sizeof name, "prop%d", i);
        if (Node* slot = Utils::seekNodeByName(rootNode, name)) {
            for (const char* part : {"glass_ball", "icon", "prop_coin_bg", "prop_num_bg"}) tint(slot, part);
        }
        std::snprintf(name, sizeof name, "box%d", i);
        tint(rootNode, name);
    }
}

bool GameScene::touchBegan(Touch* touch) {
    KernelGame* board = KernelGame::getKernelGame();
    if (!board || KernelGame::status != GAME_STATUS_PLAYING || KernelGame::m_busy || KernelGame::do_clear_status != 0) {
        log("GameScene: touch ignored while the board works");
        return false;
    }
    m_selected = nullptr;
    m_second = nullptr;
    Vec2 p = board->convertToNodeSpace(touch->getLocation());
    for (int r = 0; r < board->getRow(); ++r) {
        for (int c = 0; c < board->getCol(); ++c) {
            Box* box = KernelGame::m_boxArr[r * KernelGame::kMaxSide + c];
            if (!box) continue;
            if (box->getActionByTag(1000)) {
                box->stopAllActionsByTag(1000);
                box->setPosition(board->getPoint(r, c));
            }
            if (!m_selected && box->getBoxType() != BOX_TYPE_NULL && box->getBoxRect().containsPoint(p)) m_selected = box;
        }
    }
    return m_selected != nullptr;
}

void GameScene::touchMoved(Touch* touch) {
    KernelGame* board = KernelGame::getKernelGame();
    if (!board || !m_selected || m_second) return;
    Vec2 d = touch->getLocation() - touch->getStartLocation();
    if (std::fabs(d.x) < 30 && std::fabs(d.y) < 30) return;
    char direction = std::fabs(d.x) > std::fabs(d.y) ? (d.x > 0 ? 'd' : 'a') : (d.y > 0 ? 'w' : 's');
    m_second = board->getBox2ByDirection(m_selected, direction);
}

void GameScene::touchEnded(Touch*) {
    KernelGame* board = KernelGame::getKernelGame();
    if (board && m_selected && m_second) {
        bool stood = board->swapBoxPos(m_selected, m_second);
        playSound("swap_ok.mp3");
        if (stood) {
            if (TopGame* top = TopGame::getTopGame()) top->updateWhere();
        } else {
            playSound("swap_no.mp3");
        }
    }
    m_selected = nullptr;
    m_second = nullptr;
}

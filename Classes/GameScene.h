#ifndef QUILL_GAMESCENE_H
#define QUILL_GAMESCENE_H

#include <string>
#include <vector>

#include "engine/Layer.h"
#include "engine/Scene.h"

class Box;
namespace engine {
class ActionTimeline;
}

// The mascot's animations.
enum GIRL_ANIM_TYPE {
    GIRL_HAPPY = 0,
    GIRL_NICTATION = 1,
    GIRL_MOUTH = 2,
    GIRL_HAIR = 3,
    GIRL_SHAKE = 4,
    GIRL_BIRD = 5,
};

// The battle pet's animations (the board uses only the dazed one).
enum BATTLE_ANIM_TYPE {
    BATTLE_DAZY = 3,
};

// TEMPORARY: the least of the play screen that the board needs, until the play
// screen itself is built: the set-up that hosts the board and the round
// controller, the services the board calls, and a plain swap gesture so a
// level can be played in the window. The mascot and the battle pet only
// record what they were asked to play.
class GameScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(GameScene)
    GameScene();
    ~GameScene() override;
    bool init() override;

    static GameScene* getGameScene() { return s_gameScene; }
    // Root node of "GameScene.csb".
    static engine::Node* rootNode;
    // Booster slot held by the finger, 1 to 6; 0 when none.
    static int m_tool_index;

    void showGirlAnimation(GIRL_ANIM_TYPE anim);
    void showTargetsStatus(int state);
    void showTargetStars(int n);
    void showBattleAnimation(BATTLE_ANIM_TYPE anim, bool stay);
    void ShakeBottle();
    void setSceneSpriteGray(bool gray);

    // TEMPORARY: what the mascot and the pet were asked to play, for tests.
    const std::vector<std::string>& playedAnimations() const { return m_played; }

private:
    bool touchBegan(engine::Touch* touch);
    void touchMoved(engine::Touch* touch);
    void touchEnded(engine::Touch* touch);

    static GameScene* s_gameScene;
    engine::RefPtr<engine::Node> m_root;
    engine::RefPtr<engine::ActionTimeline> m_timeline;
    engine::RefPtr<Box> m_selected;
    engine::RefPtr<Box> m_second;
    std::vector<std::string> m_played;
};

#endif

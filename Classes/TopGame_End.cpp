// The end of a round: harvest banner, the five-moves offer, the failure title,
// stored progress and the hand-over to the result dialog.
#include <cstdio>

#include "BuyGoldScene.h"
#include "CommonFunc.h"
#include "DialogKit.h"
#include "GameScene.h"
#include "KernelGame.h"
#include "MyAnimation.h"
#include "MyJniHelper.h"
#include "NodeTags.h"
#include "OverScene.h"
#include "PauseScene.h"
#include "StageFileUtils.h"
#include "TopGame.h"
#include "Utils.h"
#include "VisibleRect.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/RenderTexture.h"
#include "engine/Transition.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneFile.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/Widget.h"
#include "purchase/purchaseAPI.h"

using namespace engine;

namespace {

// A scene file's tree with its timeline running on it; null (logged by the loader) when missing.
Node* loadPanel(const char* file, ActionTimeline** timeline) {
    Node* node = SceneFile::createNode(file);
    *timeline = nullptr;
    // The timeline pointer is already null here, so callers can test it on either path without
    // setting it themselves.
    if (!node) return nullptr;
    ActionTimeline* tl = SceneFile::createTimeline(file);
    if (tl) node->runAction(tl);
    *timeline = tl;
    return node;
}

// Prices are truncated to whole coins, as players have always paid them; a price no int
// holds is out of reach.
int fiveMovesPrice() {
    float price = purchaseAPI::getPropPrice("ADD_FIVE_MOVE");
    // Written as a negated range test so that NaN fails it as well; converting such a value to int
    // would be undefined. The huge result then exceeds the player's coins, which sends the
    // purchase to the gold shop. A price of 199.9 becomes 199.
    if (!(price > -2147483520.0f && price < 2147483520.0f)) return 2147483647;
    return static_cast<int>(price);
}

}  // namespace

Vec2 TopGame::overlayCentre() const {
    Director* director = Director::getInstance();
    return director->getVisibleOrigin() + Vec2(director->getVisibleSize().width, director->getVisibleSize().height) / 2;
}

// The caller has to add the layer. It becomes a child of this node, so the visible origin is taken
// to world space through the parent and then back into this node's own space; otherwise the node's
// offset would shift the shade.
LayerColor* TopGame::makeDarkLayer(uint8_t opacity) {
    float s = VisibleRect::getScale();
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, opacity), 800 * s, 1280);
    Vec2 origin = Director::getInstance()->getVisibleOrigin();
    Vec2 world = getParent() ? getParent()->convertToWorldSpace(origin) : origin;
    layer->setPosition(convertToNodeSpace(world));
    return layer;
}

// Polled state machine for the end of a round. Each step that waits for an animation parks the
// status in GAME_STATUS_WAIT, which falls to the default case, so the step cannot start twice; the
// animation's last callback sets the next status.
void TopGame::updateTimes(float) {
    if (KernelGame::m_clear || KernelGame::m_busy || KernelGame::do_clear_status != 0) return;
    KernelGame* board = KernelGame::getKernelGame();
    // worms still eating or a cascade about to start leave the move unfinished
    if (board && board->isMoveResolving()) return;
    GameScene* scene = GameScene::getGameScene();
    switch (KernelGame::status) {
        case GAME_STATUS_PLAYING:
            // Winning is tested before the moves run out, so a last move that meets the targets
            // wins instead of bringing up the offer.
            if (checkWin()) {
                // a broken ice credits without a refresh; the stars must count it before the round is won
                updateScore();
                win = true;
                if (m_battle && scene) scene->showBattleAnimation(BATTLE_DAZY, true);
                if (m_moves > 0) {
                    KernelGame::status = GAME_STATUS_WAIT;
                    if (scene) scene->showGirlAnimation(GIRL_HAPPY);
                    if (board) board->showHeroTime();
                    showHeroTime();
                    char event[48];
                    std::snprintf(event, sizeof event, "zfinish_moves_stage_%d", m_level);
                    // Reports the moves used. Bought moves are included because the purchase
                    // raises m_init_moves too: 20 initial plus 5 bought with 2 left reports 23.
                    MyJniHelper::sendEvent(event, m_init_moves - m_moves);
                } else {
                    // Without spare moves there is nothing to harvest, so the banner is skipped.
                    KernelGame::status = GAME_STATUS_PLAY_OVER;
                }
            } else if (m_moves <= 0 && board && !board->isBusy() && board->canShowResult()) {
                // Reached only once the board is idle and ready for a result, so a cascade from
                // the last move can still win the round before the offer appears.
                KernelGame::status = GAME_STATUS_WAIT;
                showBuyStep();
                win = false;
            }
            break;
        case GAME_STATUS_HARVEST_DONE:
            if (m_moves <= 0) {
                KernelGame::status = GAME_STATUS_PLAY_OVER;
            } else if (!board || board->m_effect_running == 0) {
                // The status is parked before the board is called, so a status set during
                // overClearBox is not overwritten here.
                KernelGame::status = GAME_STATUS_WAIT;
                if (board) board->overClearBox();
            }
            break;
        // Moves on one poll later, so the clearing and busy checks at the top are passed once more
        // before the result.
        case GAME_STATUS_PLAY_OVER: KernelGame::status = GAME_STATUS_RESULT_NEXT; break;
        case GAME_STATUS_RESULT_NEXT:
            KernelGame::status = GAME_STATUS_WAIT;
            // Ends the polling before the scene is replaced, so the hand-over runs once.
            unschedule("TopGame::updateTimes");
            toOverScene();
            break;
        default: break;
    }
}

// Expects the caller to have parked the status: play resumes only when the banner's callback sets
// GAME_STATUS_HARVEST_DONE after three seconds.
void TopGame::showHeroTime() {
    if (KernelGame::music_on) Audio::getInstance()->playBackgroundMusic("passbg.mp3", true);
    float s = VisibleRect::getScale();
    // Subtracting this node's position turns a point in the parent's space into a local one. At
    // scale 1 with the node at (0, 100), the centre (400, 640) becomes (400, 540).
    Vec2 h = Vec2(800 * s, 1280) / 2 - getPosition();
    ActionTimeline* timeline = nullptr;
    Node* banner = loadPanel("harvest_time.csb", &timeline);
    if (!banner) {
        // without its picture the banner still takes its time
        banner = Node::create();
    }
    banner->setPosition(h + Vec2(0, -100));
    addChild(banner, 1000);
    if (timeline) timeline->gotoFrameAndPlay(0, 130, false);
    // This sequence is what moves the round on, so a node has to carry it even when the picture
    // fails to load; otherwise the status would stay parked.
    banner->runAction(Sequence::create(DelayTime::create(3.0f), CallFuncN::create([](Node* node) {
                                           node->removeFromParent();
                                           KernelGame::status = GAME_STATUS_HARVEST_DONE;
                                       })));
}

void TopGame::showBuyStep() {
    float s = VisibleRect::getScale();
    Vec2 c = overlayCentre();
    // Each offer can be answered afresh, since bought moves may run out as well and bring the
    // panel back.
    m_offer_answered = false;
    m_dark_layer = makeDarkLayer(190);
    addChild(m_dark_layer, 999);
    ActionTimeline* timeline = nullptr;
    m_buy_panel = loadPanel("out_of_moves.csb", &timeline);
    if (!m_buy_panel) {
        // no offer to show: the round fails as if it had been declined
        removeChild(m_dark_layer);
        m_dark_layer = nullptr;
        showFail();
        return;
    }
    m_buy_panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_buy_panel->setScale(s);
    // Starts 1600 to the right of its place; the moves below slide it in, push it 10 too far left
    // and settle it, 0.4 seconds in all.
    m_buy_panel->setPosition(c + Vec2(1600, 300));
    addChild(m_buy_panel, 1000);
    if (timeline) timeline->gotoFrameAndPlay(0, 70, true);
    auto* gold = dynamic_cast<ui::TextBMFont*>(Utils::seekNodeByName(m_buy_panel, "txt_gold"));
    if (gold) {
        DialogKit::setNumber(gold, purchaseAPI::getCoinsCounts("coins"));
    } else {
        log("TopGame: the panel has no text \"txt_gold\"");
    }
    // the play-on button says what the five moves cost, as the economy will charge it
    DialogKit::setNumber(Utils::seekNodeByName(m_buy_panel, "txt_price"), fiveMovesPrice());
    DialogKit::onClick(
        m_buy_panel, "bt_playon", [this](Ref* sender) { menuBuy5StepsCallback(sender); }, "TopGame");
    DialogKit::onClick(
        m_buy_panel, "bt_endgame", [this](Ref* sender) { menuCloseTipCallback(sender); }, "TopGame");
    DialogKit::onClick(
        m_buy_panel, "btn_add_gold", [this](Ref* sender) { menuBuyGoldCallback(sender); }, "TopGame");
    DialogKit::onClick(
        m_buy_panel, "btn_add_gold_add", [this](Ref* sender) { menuBuyGoldCallback(sender); }, "TopGame");
    m_buy_panel->runAction(Sequence::create(MoveTo::create(0.2f, c + Vec2(0, 300)),
                                            MoveTo::create(0.1f, c + Vec2(-10, 300)),
                                            MoveTo::create(0.1f, c + Vec2(0, 300))));
    // The delayed callback keeps the panel alive by itself, because m_buy_panel may have been
    // reset by then.
    RefPtr<Node> panel = m_buy_panel;
    m_buy_panel->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([panel] {
                                                Node* play = Utils::seekNodeByName(panel, "bt_playon");
                                                if (play) play->runAction(MyAnimation::getAction(ACTION_JELLY, 1.0f));
                                            })));
}

// Checks the coins, then pays, then grants. Both failing paths open the gold shop and leave the
// offer unanswered, so the player can come back and press again.
void TopGame::menuBuy5StepsCallback(Ref* sender) {
    // one answer per offer: a second press while the panel leaves buys nothing more
    if (m_offer_answered || !m_buy_panel) return;
    DialogKit::playClick();
    if (auto* button = dynamic_cast<Node*>(sender)) {
        if (ActionInterval* press = MyAnimation::getAction(ACTION_PRESS, button->getScale())) button->runAction(press);
    }
    // Taken once, so the affordability check and the report use the same figure.
    int price = fiveMovesPrice();
    if (purchaseAPI::getCoinsCounts("coins") < price) {
        Director::getInstance()->pushScene(TransitionFade::create(0, BuyGoldScene::createScene()));
        return;
    }
    if (!purchaseAPI::usePropsWithPurchase("ADD_FIVE_MOVE")) {
        // the economy refused: nothing was paid, so nothing is granted
        log("TopGame: the five extra moves could not be bought");
        Director::getInstance()->pushScene(TransitionFade::create(0, BuyGoldScene::createScene()));
        return;
    }
    // Set only after the payment went through, and before the panel slides away; from here on
    // neither answer button has an effect.
    m_offer_answered = true;
    // reported as "ADD_FIVE_LIVES": the host's reports have always counted the five moves under that name
    MyJniHelper::gamePropUse("ADD_FIVE_LIVES", 1, price);
    Vec2 c = overlayCentre();
    // The reference keeps the controller alive until the sequence has finished with its members.
    RefPtr<TopGame> self = this;
    m_buy_panel->runAction(
        Sequence::create(DelayTime::create(0.3f), MoveTo::create(0.2f, c + Vec2(-1600, 300)), CallFunc::create([self] {
                             if (self->m_dark_layer) self->m_dark_layer->removeFromParent();
                             if (self->m_buy_panel) self->m_buy_panel->removeFromParent();
                             self->m_dark_layer = nullptr;
                             self->m_buy_panel = nullptr;
                             // The offer comes up only at zero moves, so the new count is simply
                             // 5. The initial count grows by the same amount to keep the report of
                             // used moves right.
                             m_moves = 5;
                             m_init_moves += 5;
                             setText(lab_moves_times, 5);
                             self->pulseMoves(1.4f);
                             // Comes last: once the status is playing again, the next poll reads
                             // m_moves, and a zero there would bring the offer straight back.
                             KernelGame::status = GAME_STATUS_PLAYING;
                         })));
}

// Declining shares the answered flag with buying, so whichever button is accepted first decides.
// The status stays parked while the panel leaves and the failure title runs.
void TopGame::menuCloseTipCallback(Ref*) {
    if (m_offer_answered || !m_buy_panel) return;
    m_offer_answered = true;
    DialogKit::playClick();
    Vec2 c = overlayCentre();
    RefPtr<TopGame> self = this;
    m_buy_panel->runAction(Sequence::create(MoveTo::create(0.2f, c + Vec2(-1600, 300)), CallFunc::create([self] {
                                                if (self->m_dark_layer) self->m_dark_layer->removeFromParent();
                                                if (self->m_buy_panel) self->m_buy_panel->removeFromParent();
                                                self->m_dark_layer = nullptr;
                                                self->m_buy_panel = nullptr;
                                                self->showFail();
                                            })));
}

void TopGame::menuBuyGoldCallback(Ref*) {
    DialogKit::playClick();
    // The shop is pushed on top and the offer is not marked as answered, so the panel is still
    // waiting when the shop closes.
    Director::getInstance()->pushScene(TransitionFade::create(0, BuyGoldScene::createScene()));
}

// Leads to the result through showTitle, whose closing callback sets the status that updateTimes
// picks up. As win is false by then, no progress is stored.
void TopGame::showFail() {
    ActionTimeline* timeline = nullptr;
    Node* title = showTitle("title_failed.csb", &timeline);
    if (timeline) timeline->play("girl_cry", true);
    // the timeline rocks her; her tears are frames of their own
    if (Node* girl = Utils::seekNodeByName(title, "cry_girl")) girl->runAction(MyAnimation::girlCry());
}

void TopGame::showWin() {
    ActionTimeline* timeline = nullptr;
    showTitle("title_success.csb", &timeline);
    if (timeline) timeline->gotoFrameAndPlay(0, 15, true);
}

// The title drops in from 1000 above, rests and leaves 1000 below, about 1.85 seconds in all. The
// callback only sets a status, so the updateTimes poll must still be scheduled for the result to
// appear.
Node* TopGame::showTitle(const char* file, ActionTimeline** timeline) {
    DialogKit::playEffect("popup.mp3");
    float s = VisibleRect::getScale();
    Vec2 t = overlayCentre() + Vec2(0, 200);
    LayerColor* layer = makeDarkLayer(130);
    addChild(layer);
    Node* title = loadPanel(file, timeline);
    // An empty node stands in for a missing file, because the sequence below needs something to
    // run on. It also means callers get a node in either case.
    if (!title) title = Node::create();
    title->setScale(s);
    title->setPosition(t + Vec2(0, 1000));
    addChild(title);
    // The shade is a sibling of the title and has no action of its own, so the title's callback
    // holds it and takes it away.
    RefPtr<LayerColor> dark = layer;
    title->runAction(Sequence::create(MoveTo::create(0.2f, t), DelayTime::create(1.5f),
                                      MoveTo::create(0.15f, t + Vec2(0, -1000)), CallFuncN::create([dark](Node* node) {
                                          node->removeFromParent();
                                          dark->removeFromParent();
                                          KernelGame::status = GAME_STATUS_RESULT_NEXT;
                                      })));
    // The title removes itself when its sequence ends, so a caller should use the pointer at once
    // and not store it.
    return title;
}

void TopGame::toOverScene() {
    if (win) {
        // odd key names ("_1_", "_1.0") kept: players' stored progress is under them
        char key[48];
        std::snprintf(key, sizeof key, "SD_LEVEL_SCORE_1_%d", m_level);
        // The stored stars can only rise: winning with 2 after an earlier 3 writes nothing.
        if (m_star > StageFileUtils::getIntegerDataFromSD(key, 0)) StageFileUtils::saveIntegerDataToSD(key, m_star);
        // winning level 100 stores 101: stored files of finished games hold it, the map clamps it
        if (m_level + 1 > StageFileUtils::getIntegerDataFromSD("SD_CURR_LEVEL_1.0", 1)) {
            StageFileUtils::saveIntegerDataToSD("SD_CURR_LEVEL_1.0", m_level + 1);
        }
    }
    Director::getInstance()->replaceScene(TransitionFade::create(0.2f, OverScene::createScene()));
    // Replaces the parked status once the result scene has been requested.
    KernelGame::status = GAME_STATUS_RESULT_SHOWN;
}

void TopGame::menuCloseBuy5MovesCallback(Ref* sender) {
    DialogKit::playClick();
    if (auto* button = dynamic_cast<Node*>(sender)) {
        if (ActionInterval* press = MyAnimation::getAction(ACTION_PRESS, button->getScale())) button->runAction(press);
    }
    if (!m_buy5_panel) return;
    Node* inner = m_buy5_panel->getChildByTag(tags::kDialogRoot);
    if (!inner) return;
    RefPtr<Node> panel = m_buy5_panel;
    // The inner dialog node plays the closing animation, while the callback removes the whole
    // panel around it.
    inner->runAction(Sequence::create(CallFunc::create([] { DialogKit::playEffect("popup.mp3"); }),
                                      MyAnimation::getAction(ACTION_POPUP_CLOSE, 1.0f),
                                      CallFunc::create([self = RefPtr<TopGame>(this), panel] {
                                          panel->removeFromParent();
                                          // The member is cleared only if it still points at the
                                          // panel being closed, so a panel opened during the
                                          // animation is not forgotten.
                                          if (self->m_buy5_panel == panel.get()) self->m_buy5_panel = nullptr;
                                      })));
}

void TopGame::menuPauseCallback(Ref*) {
    DialogKit::playClick();
    // The picture is taken before the pause scene is pushed, as that scene is built from it.
    // Without a picture the game carries on unpaused.
    RenderTexture* texture = CommonFunc::screenshot(getParent());
    if (!texture) return;
    Director::getInstance()->pushScene(PauseScene::scene(texture, true));
}

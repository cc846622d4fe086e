/*
 * Shows a loading screen while pictures are read in the background, then fades to the main scene.
 * init works out which pictures the next screens need decoded and schedules loadCache, which sends
 * one request per picture. Each completion comes back to loadingCallBack, whose counter moves the
 * bar, registers the sprite sheets at the fifth completion and switches the scene at m_total_num.
 * The order matters: the decoded set must exist before the requests go out, and the sheets must be
 * registered before the main scene is built.
 */
#include "LoadingScene.h"

#include "KernelGame.h"
#include "LevelsScene.h"
#include "MainScene.h"
#include "UserInfo.h"
#include "Utils.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/Transition.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneFile.h"
#include "engine/ui/LoadingBar.h"

using namespace engine;

// Names must match the file names decodedAhead returns, as loadCache looks each one up in that
// set. The sheets animation_3 and UiSmall1 have no picture here, so loadingCallBack has to cope
// with sheets that were never requested.
const char* const LoadingScene::kPreloads[] = {
    "animation_1.png",
    "animation_2.png",
    "flowers.png",
    "ui.png",
    "bg_m1.jpg",
    "bg_m2.jpg",
    "bg_m3.jpg",
    "bg_m4.jpg",
    "bg_m5.jpg",
    "game_bg_1.jpg",
    "game_bg_2.jpg",
    "game_bg_3.jpg",
    "game_bg_4.jpg",
    "home_page.jpg",
    "island_1.png",
    "island_2.png",
    "island_3.png",
    "island_4.png",
    "island_5.png",
    "island_6.png",
    "map_bg1.png",
    "map_bg2.png",
    "map_bg3.png",
    "map_cloud_1.png",
    "map_cloud_2.png",
    "map_cloud_3.png",
    "map_cloud_4.png",
    "map_cloud_5.png",
    "map_cloud_6.png",
    "map_cloud_7.png",
    "add_5moves_icon.png",
    "bottom_bg.png",
    "btn_bg.png",
    "btn_corona_bg.png",
    "btn_corona_bg2.png",
    "btn_corona.png",
    "btn_exit.png",
    "btn_facebook.png",
    "btn_fb_bg.png",
    "btn_fb.png",
    "btn_harvest.png",
    "btn_more.png",
    "btn_music.png",
    "btn_pause.png",
    "btn_play.png",
    "btn_rank.png",
    "btn_retry.png",
    "btn_setting.png",
    "btn_sound.png",
    "btn_top_button_add.png",
    "btn_top_button_add2.png",
    "btn_top_button_bg.png",
    "close_bg.png",
    "close.png",
    "cloud_1.png",
    "cloud_2.png",
    "cloud_3.png",
    "cloud_4.png",
    "cloud_5.png",
    "cloud_6.png",
    "common_bg.png",
    "common_bg2.png",
    "connect_line.png",
    "corona_items_bg.png",
    "corona_items.png",
    "corona_light.png",
    "counting_bg_top.png",
    "counting_bg.png",
    "cross.png",
    "daily_bg.png",
    "daily_bg2.png",
    "drops.png",
    "explode_1.png",
    "explode_2.png",
    "explode_3.png",
    "explode_4.png",
    "explode_5.png",
    "game_bottom_bg.png",
    "girl_bird_shadow.png",
    "girl_bird.png",
    "girl_body.png",
    "girl_cry.png",
    "girl_drops_1.png",
    "girl_drops_2.png",
    "girl_drops_3.png",
    "girl_eye_1.png",
    "girl_eye_2.png",
    "girl_eye_3.png",
    "girl_hair_left.png",
    "girl_hair_right.png",
    "girl_happy_0.png",
    "girl_happy_1.png",
    "girl_happy_2.png",
    "girl_happy_3.png",
    "girl_head.png",
    "girl_mouth_1.png",
    "girl_mouth_2.png",
    "girl_mouth_3.png",
    "girl.png",
    "glass_ball.png",
    "glass_ball2.png",
    "glass_ball3.png",
    "ku-1-0.png",
    "level_bg.png",
    "life_bg.png",
    "light_1.png",
    "loading_bar_1.png",
    "loading_bar_2.png",
    "map_gold.png",
    "map_heart.png",
    "map_setting_bg.png",
    "map_top.png",
    "needle.png",
    "over_girl_bg.png",
    "owl_eye_1.png",
    "owl_eye_2.png",
    "owl_wing_1.png",
    "owl_wing_2.png",
    "owl_wing_3.png",
    "owl.png",
    "pig_1.png",
    "pig_2.png",
    "pig_3.png",
    "pig_4.png",
    "pig_glass_1.png",
    "pig_glass_2.png",
    "pig_glass_3.png",
    "pig_sleep_1.png",
    "pig_sleep_2.png",
    "pig_sleep_3.png",
    "pig_sleep_eye.png",
    "pig_star_1.png",
    "pig_star_2.png",
    "pig_star_3.png",
    "pole_1.png",
    "prop_1_box.png",
    "prop_2_box.png",
    "prop_3_box.png",
    "prop_4_box.png",
    "prop_5_box.png",
    "prop_6_box.png",
    "prop_add_3moves.png",
    "prop_coin_bg.png",
    "prop_locked.png",
    "prop_num_bg.png",
    "prop_shovel_1.png",
    "prop_unlock.png",
    "report.png",
    "sheep_1.png",
    "sheep_eye_1.png",
    "sheep_eye_2.png",
    "sheep_win_eye_1.png",
    "sheep_win_eye_2.png",
    "sheep_win_eye_3.png",
    "sheep_win_eye_4.png",
    "sheep.png",
    "shop_bg.png",
    "shop_bg2.png",
    "shop_top.png",
    "shopduck.png",
    "sky_bg.png",
    "snail_1.png",
    "snail_2.png",
    "snail_3.png",
    "snail_4.png",
    "snail_5.png",
    "snail_6.png",
    "snail_7.png",
    "snail_8.png",
    "snail_9.png",
    "snail_glass_1.png",
    "snail_glass_2.png",
    "star-0.png",
    "star-1.png",
    "success_girl.png",
    "target_bg.png",
    "target_frame_bg.png",
    "target_frame_bottom.png",
    "target_frame_line.png",
    "target_frame_top.png",
    "target_star_line.png",
    "target_star.png",
    "target_status_1.png",
    "target_status_2.png",
    "target_status_3.png",
    "teach_body.png",
    "teach_eye_1.png",
    "teach_eye_2.png",
    "teach_eye_3.png",
    "teach_hand.png",
    "teach_month_1.png",
    "teach_month_2.png",
    "teach_month_3.png",
    "tick.png",
    "tip_lock.png",
    "top_banner_bg.png",
    "tree1.png",
    "tree2.png",
    "tree3.png",
    "tree4.png",
    "tree5.png",
    "water.png",
};
// Taken from the array, so an added picture is requested without further change. m_total_num is a
// separate number and must not exceed the completions that arrive, or the scene would never
// switch.
const int LoadingScene::kPreloadCount = sizeof(kPreloads) / sizeof(kPreloads[0]);

// Base names: the code adds ".plist" for the frame list and ".png" for the picture.
const char* const LoadingScene::kSheets[6] = {"animation_1", "animation_2", "animation_3", "flowers", "ui", "UiSmall1"};

// Returns the picture files the main and level screens show at once. Files those screens name
// directly go in as they are; frames are traced back to the sheet that holds them.
std::set<std::string> LoadingScene::decodedAhead() {
    std::set<std::string> files, frames;
    for (const SceneFile::Pictures& shown : {MainScene::pictures(), LevelsScene::pictures()}) {
        files.insert(shown.files.begin(), shown.files.end());
        frames.insert(shown.frames.begin(), shown.frames.end());
    }
    // A sheet is decoded when one of its frames is shown.
    for (const char* sheet : kSheets) {
        ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(std::string(sheet) + ".plist");
        auto listed = dict.find("frames");
        // A sheet whose list is missing or has no frame table is passed over and adds nothing to
        // the result.
        if (listed == dict.end() || listed->second.getType() != Value::Type::MAP) continue;
        for (const auto& frame : listed->second.asValueMap()) {
            // One frame in use is enough, because a sheet is decoded as a whole. If a single frame
            // listed in ui.plist is shown, ui.png goes in and the rest of that list need not be
            // searched.
            if (frames.count(frame.first)) {
                files.insert(std::string(sheet) + ".png");
                break;
            }
        }
    }
    return files;
}

Scene* LoadingScene::createScene() {
    Scene* scene = Scene::create();
    if (!scene) return nullptr;
    // If the layer cannot be created the scene is still returned, but empty. Nothing then starts
    // the loading.
    if (LoadingScene* layer = LoadingScene::create()) scene->addChild(layer);
    return scene;
}

LoadingScene::LoadingScene()
    : m_sheet_names{"animation_1", "animation_2", "animation_3", "flowers", "ui", "UiSmall1", "", "", "", ""} {}

LoadingScene::~LoadingScene() {}

bool LoadingScene::init() {
    if (!Layer::init()) return false;
    setName("LoadingScene");
    Size visibleSize = Director::getInstance()->getVisibleSize();
    Vec2 origin = Director::getInstance()->getVisibleOrigin();

    // Without its art the screen still loads and moves on.
    if (Node* root = SceneFile::createNode("LoadingScene.csb")) {
        root->setAnchorPoint(Vec2(0.5f, 0.5f));
        root->setPosition(origin + Vec2(visibleSize.width / 2, visibleSize.height / 2));
        addChild(root);
        if (ActionTimeline* timeline = SceneFile::createTimeline("LoadingScene.csb")) {
            root->runAction(timeline);
            timeline->play("jumping", true);
        }
        // Null when the node is missing or is no loading bar, so loadingCallBack checks it before
        // each update.
        m_loading_bar = dynamic_cast<ui::LoadingBar*>(Utils::seekNodeByName(root, "loading_bar"));
        if (!m_loading_bar)
            log("LoadingScene: the scene file has no loading bar \"loading_bar\"; loading goes on without it");
    }

    // The stored sound settings are copied into the game's globals here, before the main scene is
    // created.
    KernelGame::music_on = UserInfo::getMusic();
    KernelGame::sound_on = UserInfo::getSound();

    // Must be filled before loadCache runs, which reads it to choose how each picture is loaded;
    // loadingCallBack consults it again for the sheets.
    m_decoded = decodedAhead();
    // The requests start 0.1 s later, not inside init, so the scene can be put on screen first.
    scheduleOnce([this](float dt) { loadCache(dt); }, 0.1f, "loadCache");
    return true;
}

void LoadingScene::loadCache(float) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    // Each completion holds the layer, so the two that come after the switch find it alive.
    RefPtr<LoadingScene> self(this);
    // Later screens' pictures would otherwise sit decoded beside the window's own copies
    // until those screens open.
    for (int i = 0; i < kPreloadCount; ++i) {
        // A picture in the set is read with its pixels; the others are read for their size only.
        TextureCache::Read read = m_decoded.count(kPreloads[i]) ? TextureCache::Read::PIXELS : TextureCache::Read::SIZE;
        // The lambda copies the reference, so each pending request holds the layer by itself and
        // the last completion to finish lets it go.
        cache->addImageAsync(
            kPreloads[i], [self](Texture2D* texture) { self->loadingCallBack(texture); }, read);
    }
}

// Counts completions and does not look at the texture, so a picture that arrived without one still
// moves the loading forward.
void LoadingScene::loadingCallBack(Ref*) {
    ++m_current_num;
    trace("################## currentNum=%d", m_current_num);
    // Multiplied by 100 before the division, as a whole-number division done first would give 0
    // until the very end. With a total of 200, the fifth picture gives 500 / 200, which is 2
    // percent.
    if (m_loading_bar) m_loading_bar->setPercent(static_cast<float>(m_current_num * 100 / m_total_num));

    // The test for equality makes this run once. m_total_num must be at least 5, or the main scene
    // would be built before the sheets are registered.
    if (m_current_num == 5) {
        TextureCache* cache = Director::getInstance()->getTextureCache();
        for (const char* sheet : kSheets) {
            const std::string picture = std::string(sheet) + ".png";
            // a sheet not requested, or not arrived yet, is read here; one no opening screen shows by its size alone
            if (!m_decoded.count(picture) && !cache->getTextureForKey(picture))
                cache->addImage(picture, TextureCache::Read::SIZE);
            // After this call the frames can be found by name, which
            // Sprite::createWithSpriteFrameName in the later screens relies on.
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(std::string(sheet) + ".plist", picture);
        }
    }
    // Also an equality test, so completions that arrive after the switch go on counting without
    // replacing the scene again.
    if (m_current_num == m_total_num)
        Director::getInstance()->replaceScene(TransitionFade::create(0.2f, MainScene::createScene()));
}

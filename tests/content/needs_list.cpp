/*
 * Keeps the tests' catalogue of what the game loads and turns it into plain names. One table lists
 * resources by kind, the other lists scene files with the nodes looked up in them; both hold
 * patterns with number ranges instead of every single name. Both names, which selects by kind, and
 * nodeNames, which takes one scene, pass their patterns through expand, which checks the pattern
 * with placeholders, reads the ranges with parseRange and prints each combination. Repeats are
 * dropped and the first position is kept. The tables are constant, so calls may come in any order.
 */
#include "content/needs_list.h"

#include "MyAnimation.h"

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>

namespace needs {

namespace {

// Each %d in the pattern needs its own range, in the same order; a fixed name needs none.
// "fruit_%d_status_%d.png" goes with {"1..5", "1..3"}, so the first number runs from 1 to 5 and
// the second from 1 to 3. The builders here leave shipped at the default of Need.
Need frame(const char* pattern, std::vector<std::string> ranges = {}) { return {Kind::Frame, {pattern, ranges}}; }
// For fixed names only. No range is passed on, so a name with %d in it would fail the count check
// in expand and be missing from names; pictures is the one for patterns.
Need picture(const char* name) { return {Kind::Picture, {name, {}}}; }
Need font(const char* name) { return {Kind::Font, {name, {}}}; }
Need sound(const char* name, std::vector<std::string> ranges = {}) { return {Kind::Sound, {name, ranges}}; }
// Gives the same kind as picture, so names(Kind::Picture) mixes both. That lets "island_%d.png"
// with "1..6" stand beside the single entries island_1.png to island_6.png without doubling them
// in the result.
Need pictures(const char* pattern, std::vector<std::string> ranges) { return {Kind::Picture, {pattern, ranges}}; }
Need sheet(const char* name) { return {Kind::Sheet, {name, {}}}; }
// The kind is chosen by the builder and not by the file extension: target_particle.plist is listed
// as data, while flowers.plist is a sheet.
Need data(const char* name) { return {Kind::Data, {name, {}}}; }

// Takes the entry by value and returns the changed copy, so it can wrap any of the builders above.
// The entry then leaves the normal list and is found only with names(kind, false).
Need notShipped(Need need) {
    need.shipped = false;
    return need;
}

}  // namespace

// Gives a readable text for each kind. The result is a string literal and never null, so it can go
// straight into a message and needs no freeing.
const char* kindName(Kind kind) {
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new Kind that has no text here.
    switch (kind) {
        case Kind::Sheet: return "sprite sheet";
        case Kind::Frame: return "sprite frame";
        case Kind::Picture: return "picture file";
        case Kind::Font: return "font";
        case Kind::Sound: return "sound";
        case Kind::SceneFile: return "scene file";
        case Kind::TileMap: return "tile map";
        case Kind::Data: return "data file";
    }
    // Reached only by a value that matches no case. The caller still gets a valid string.
    return "?";
}

// Plain folder names without a path or a slash. The list isn't tied to Kind: nothing here records
// which folder a resource lies in, so a new folder has to be added by hand. "data" and "map" are
// also the folders that levels_support.h reads under Resources.
const std::vector<std::string>& folders() {
    static const std::vector<std::string> list = {"altas", "bg", "data", "font", "map", "mp3", "scenes", "ui_small2"};
    return list;
}

// The table is built on the first call and lives until the program ends, so the reference stays
// valid and callers share one copy. Entry order decides the order of names. Listing a name twice
// is harmless: the pattern "fruit_%d_status_%d.png" gives 15 frames, the three patterns after it
// give 5 each of the same ones, and names returns 15.
const std::vector<Need>& resources() {
    // The same file name may stand under two kinds: girl_head.png is both a frame looked up in a
    // sheet and a picture file of its own. These are separate needs, and names keeps them apart
    // because it selects by kind before it drops repeats. Changing one entry therefore doesn't
    // cover the other.
    static const std::vector<Need> list = {
        // The sheets the loading screen loads; every frame below is looked up in them.
        sheet("flowers.plist"),
        sheet("animation_1.plist"),
        sheet("animation_2.plist"),
        sheet("animation_3.plist"),
        sheet("ui.plist"),
        sheet("UiSmall1.plist"),

        // Pieces, by piece type (Box::GetBoxSpName), the potion on its empty piece and the bonus badge.
        frame("blue_0.png"),
        frame("green_0.png"),
        frame("red_0.png"),
        frame("purple_0.png"),
        frame("yellow_0.png"),
        frame("color.png"),
        frame("egg.png"),
        frame("null.png"),
        frame("blue_2.png"),
        frame("green_2.png"),
        frame("red_2.png"),
        frame("purple_2.png"),
        frame("yellow_2.png"),
        frame("broken_egg.png"),
        frame("little_chick.png"),
        frame("fruit_status_1.png"),
        frame("fruit_bomb_%d.png", {"1..5"}),
        frame("potion.png"),
        frame("stone.png"),
        frame("dragon_fruit.png"),
        frame("rabbit_ear_1_3.png"),
        frame("rabbit_bad.png"),
        frame("game_bonus_point1.png"),

        // Cell layers and their states: sunflower, seedlings, ice, green land, cat and its eyes, worm, nest.
        frame("seed_status_%d.png", {"1..3"}),
        frame("fruit_%d_status_%d.png", {"1..5", "1..3"}),
        frame("fruit_%d_status_1.png", {"1..5"}),
        frame("fruit_%d_status_2.png", {"1..5"}),
        frame("fruit_%d_status_3.png", {"1..5"}),
        frame("ice_block.png"),
        frame("green_land.png"),
        frame("dog_status1_01.png"),
        frame("dog_status2_01.png"),
        frame("dog_status3_01.png"),
        frame("dog_status3_03.png"),
        frame("worm.png"),
        frame("egg_v2.png"),

        // Board outline, specials on their way and armed, the flyers of the clear and the reshuffle notice.
        frame("x.png"),
        frame("o.png"),
        frame("line_1.png"),
        frame("rotate_2.png"),
        frame("line_3.png"),
        frame("line.png"),
        frame("paopao.png"),
        frame("level_star.png"),
        frame("h1.png"),
        frame("no_more_moves.png"),
        frame("restart_bg.png"),

        // Tutorial finger and the boosters' own pictures.
        frame("finger.png"),
        frame("shove.png"),
        frame("star_stick.png"),
        frame("kettle.png"),
        frame("bird.png"),
        frame("fertilizer_%02d.png", {"1..9"}),

        // The frames of the named frame animations and the piece animations are not listed here: the game's
        // own table names them (MyAnimation::frameNames), and names(Kind::Frame) adds them.

        // Play screen (GameScene): the booster bar and bubble icons, the bonus halo, target icons of
        // the cell layers, the display's panels and buttons, badges, clouds, the mascot and the pets,
        // the level backgrounds and skies, the start sound and the music.
        frame("prop_shovel_1.png"),
        frame("prop_bomb_1.png"),
        frame("prop_scissor_1.png"),
        frame("prop_star_1.png"),
        frame("prop_nest_1.png"),
        frame("prop_kettle_1.png"),
        frame("prop_bird_1.png"),
        frame("prop_bee_1.png"),
        frame("prop_butterfly_1.png"),
        frame("bonus_halo.png"),
        frame("target_cat.png"),
        frame("target_worm.png"),
        frame("target_ice.png"),
        frame("game_top_bar.png"),
        frame("game_bottom_bar.png"),
        frame("game_counting_bg.png"),
        frame("game_target_frame.png"),
        frame("game_glass_ball.png"),
        frame("game_num_bg.png"),
        frame("game_coin_bg.png"),
        frame("game_coin.png"),
        frame("game_coin_plaque.png"),
        frame("game_btn_add.png"),
        frame("game_btn_stop.png"),
        frame("game_lock.png"),
        frame("game_cloud.png"),
        frame("game_bubble.png"),
        frame("target_status_%d.png", {"1..3"}),
        frame("target_overview_bg.png"),
        frame("girl_head.png"),
        frame("girl_pigtail.png"),
        frame("girl_body.png"),
        frame("girl_arm.png"),
        frame("girl_eye.png"),
        frame("girl_eye_shut.png"),
        frame("girl_mouth.png"),
        frame("girl_bird.png"),
        frame("pig_body.png"),
        frame("snail_shell.png"),
        frame("snail_body.png"),
        frame("pet_zz.png"),
        frame("pet_dizzy.png"),
        frame("pet_food.png"),
        frame("game_pet_bar.png"),
        frame("game_pet_bar_bg.png"),
        // (the level backgrounds and the music are listed with the round dialogs below)
        {Kind::Picture, {"game_bg_%d.jpg", {"1..4"}}},
        sound("start1.mp3"),
        sound("pig.mp3"),
        sound("snail.mp3"),

        // Fonts: piece counters and badges, score pop-ups, tutorial texts.
        font("num3.fnt"),
        font("font3.fnt"),
        font("zimu.fnt"),

        // Sounds of the board, its clearing rules, the boosters and the end of a round.
        sound("swap_ok.mp3"),
        sound("swap_no.mp3"),
        sound("normalclear.mp3"),
        sound("chick.mp3"),
        sound("collect.mp3"),
        sound("ice_break.mp3"),
        sound("lineorrowclear.mp3"),
        sound("colorfruit.mp3"),
        sound("sun.mp3"),
        sound("shovel.mp3"),
        sound("boom.mp3"),
        sound("star.mp3"),
        sound("egg.mp3"),
        sound("kettle.mp3"),
        sound("bird.mp3"),
        sound("btn_click.mp3"),
        sound("popup.mp3"),
        sound("passbg.mp3"),

        // Boards, the level table, the tutorial texts and the economy configuration.
        {Kind::TileMap, {"level%d.tmx", {"1..100"}}},
        data("e_g.json"),
        data("e_t.json"),
        data("e_c.json"),
        // the more-games page's games and their icons (named by the data file)
        data("e_m.json"),
        {Kind::Picture, {"more_game_%d.png", {"1..5"}}},

        // The loading screen, the home screen and the level map (LoadingScene, MainScene, LevelsScene):
        // the preloaded pictures, the sheets' second textures, the islands and clouds by number,
        // the map's buttons, marker and light, its sounds, the level font and the particle effect.
        picture("animation_1.png"),
        picture("animation_2.png"),
        picture("flowers.png"),
        picture("ui.png"),
        picture("bg_m1.jpg"),
        picture("bg_m2.jpg"),
        picture("bg_m3.jpg"),
        picture("bg_m4.jpg"),
        picture("bg_m5.jpg"),
        picture("game_bg_1.jpg"),
        picture("game_bg_2.jpg"),
        picture("game_bg_3.jpg"),
        picture("game_bg_4.jpg"),
        picture("home_page.jpg"),
        picture("island_1.png"),
        picture("island_2.png"),
        picture("island_3.png"),
        picture("island_4.png"),
        picture("island_5.png"),
        picture("island_6.png"),
        picture("map_bg1.png"),
        picture("map_bg2.png"),
        picture("map_bg3.png"),
        picture("map_cloud_1.png"),
        picture("map_cloud_2.png"),
        picture("map_cloud_3.png"),
        picture("map_cloud_4.png"),
        picture("map_cloud_5.png"),
        picture("map_cloud_6.png"),
        picture("map_cloud_7.png"),
        picture("add_5moves_icon.png"),
        picture("bottom_bg.png"),
        picture("btn_bg.png"),
        picture("btn_corona_bg.png"),
        picture("btn_corona_bg2.png"),
        picture("btn_corona.png"),
        picture("btn_exit.png"),
        picture("btn_facebook.png"),
        picture("btn_fb_bg.png"),
        picture("btn_fb.png"),
        picture("btn_harvest.png"),
        picture("btn_more.png"),
        picture("btn_music.png"),
        picture("btn_pause.png"),
        picture("btn_play.png"),
        picture("btn_rank.png"),
        picture("btn_retry.png"),
        picture("btn_setting.png"),
        picture("btn_sound.png"),
        picture("btn_top_button_add.png"),
        picture("btn_top_button_add2.png"),
        picture("btn_top_button_bg.png"),
        picture("close_bg.png"),
        picture("close.png"),
        picture("cloud_1.png"),
        picture("cloud_2.png"),
        picture("cloud_3.png"),
        picture("cloud_4.png"),
        picture("cloud_5.png"),
        picture("cloud_6.png"),
        picture("common_bg.png"),
        picture("common_bg2.png"),
        picture("connect_line.png"),
        picture("corona_items_bg.png"),
        picture("corona_items.png"),
        picture("corona_light.png"),
        picture("counting_bg_top.png"),
        picture("counting_bg.png"),
        picture("cross.png"),
        picture("daily_bg.png"),
        picture("daily_bg2.png"),
        picture("drops.png"),
        picture("explode_1.png"),
        picture("explode_2.png"),
        picture("explode_3.png"),
        picture("explode_4.png"),
        picture("explode_5.png"),
        picture("game_bottom_bg.png"),
        picture("girl_bird_shadow.png"),
        picture("girl_bird.png"),
        picture("girl_body.png"),
        picture("girl_cry.png"),
        picture("girl_drops_1.png"),
        picture("girl_drops_2.png"),
        picture("girl_drops_3.png"),
        picture("girl_eye_1.png"),
        picture("girl_eye_2.png"),
        picture("girl_eye_3.png"),
        picture("girl_hair_left.png"),
        picture("girl_hair_right.png"),
        picture("girl_happy_0.png"),
        picture("girl_happy_1.png"),
        picture("girl_happy_2.png"),
        picture("girl_happy_3.png"),
        picture("girl_head.png"),
        picture("girl_mouth_1.png"),
        picture("girl_mouth_2.png"),
        picture("girl_mouth_3.png"),
        picture("girl.png"),
        picture("glass_ball.png"),
        picture("glass_ball2.png"),
        picture("glass_ball3.png"),
        picture("ku-1-0.png"),
        picture("level_bg.png"),
        picture("life_bg.png"),
        picture("light_1.png"),
        picture("loading_bar_1.png"),
        picture("loading_bar_2.png"),
        picture("map_gold.png"),
        picture("map_heart.png"),
        picture("map_setting_bg.png"),
        picture("map_top.png"),
        picture("needle.png"),
        picture("over_girl_bg.png"),
        picture("owl_eye_1.png"),
        picture("owl_eye_2.png"),
        picture("owl_wing_1.png"),
        picture("owl_wing_2.png"),
        picture("owl_wing_3.png"),
        picture("owl.png"),
        picture("pig_1.png"),
        picture("pig_2.png"),
        picture("pig_3.png"),
        picture("pig_4.png"),
        picture("pig_glass_1.png"),
        picture("pig_glass_2.png"),
        picture("pig_glass_3.png"),
        picture("pig_sleep_1.png"),
        picture("pig_sleep_2.png"),
        picture("pig_sleep_3.png"),
        picture("pig_sleep_eye.png"),
        picture("pig_star_1.png"),
        picture("pig_star_2.png"),
        picture("pig_star_3.png"),
        picture("pole_1.png"),
        picture("prop_1_box.png"),
        picture("prop_2_box.png"),
        picture("prop_3_box.png"),
        picture("prop_4_box.png"),
        picture("prop_5_box.png"),
        picture("prop_6_box.png"),
        picture("prop_add_3moves.png"),
        picture("prop_coin_bg.png"),
        picture("prop_locked.png"),
        picture("prop_num_bg.png"),
        picture("prop_shovel_1.png"),
        picture("prop_unlock.png"),
        picture("report.png"),
        picture("sheep_1.png"),
        picture("sheep_eye_1.png"),
        picture("sheep_eye_2.png"),
        picture("sheep_win_eye_1.png"),
        picture("sheep_win_eye_2.png"),
        picture("sheep_win_eye_3.png"),
        picture("sheep_win_eye_4.png"),
        picture("sheep.png"),
        picture("shop_bg.png"),
        picture("shop_bg2.png"),
        picture("shop_top.png"),
        picture("shopduck.png"),
        picture("sky_bg.png"),
        picture("snail_1.png"),
        picture("snail_2.png"),
        picture("snail_3.png"),
        picture("snail_4.png"),
        picture("snail_5.png"),
        picture("snail_6.png"),
        picture("snail_7.png"),
        picture("snail_8.png"),
        picture("snail_9.png"),
        picture("snail_glass_1.png"),
        picture("snail_glass_2.png"),
        picture("star-0.png"),
        picture("star-1.png"),
        picture("success_girl.png"),
        picture("target_bg.png"),
        picture("target_frame_bg.png"),
        picture("target_frame_bottom.png"),
        picture("target_frame_line.png"),
        picture("target_frame_top.png"),
        picture("target_star_line.png"),
        picture("target_star.png"),
        picture("target_status_1.png"),
        picture("target_status_2.png"),
        picture("target_status_3.png"),
        picture("teach_body.png"),
        picture("teach_eye_1.png"),
        picture("teach_eye_2.png"),
        picture("teach_eye_3.png"),
        picture("teach_hand.png"),
        picture("teach_month_1.png"),
        picture("teach_month_2.png"),
        picture("teach_month_3.png"),
        picture("tick.png"),
        picture("tip_lock.png"),
        picture("top_banner_bg.png"),
        picture("tree1.png"),
        picture("tree2.png"),
        picture("tree3.png"),
        picture("tree4.png"),
        picture("tree5.png"),
        picture("water.png"),
        picture("animation_3.png"),
        picture("UiSmall1.png"),
        pictures("island_%d.png", {"1..6"}),
        pictures("map_cloud_%d.png", {"1..7"}),
        frame("level_map_btn1.png"),
        frame("level_map_btn2.png"),
        frame("level_map_5btn1.png"),
        frame("level_map_5btn2.png"),
        frame("level_tip.png"),
        frame("level_tip_light.png"),
        font("num2.fnt"),
        sound("bg.mp3"),
        sound("level_step.mp3"),
        sound("WinStar%d.mp3", {"1..3"}),
        sound("level_light.mp3"),
        data("target_particle.plist"),
        // The round dialogs (TipScene, its pop-ups, PauseScene, OverScene): level backgrounds, the
        // pop-ups' single pictures and their sounds.
        {Kind::Picture, {"bg_m%d.jpg", {"1..5"}}},
        picture("bg_n.png"),
        picture("bg_n_battle.png"),
        picture("bg_banner.png"),
        picture("bg_banner_battle.png"),
        picture("booster_bg.png"),
        picture("start_bg03.png"),
        picture("btn_cancel1.png"),
        picture("btn_cancel2.png"),
        picture("tool_lives_props.png"),
        picture("life_redstar.png"),
        sound("win.mp3"),
        sound("fail.mp3"),
        {Kind::Sound, {"s_%d.mp3", {"1..3"}}},
        sound("bgm.mp3"),
        sound("boss_bgm.mp3"),

        // The coin shop, the lives shop and the settings dialog load their own sheet (their level
        // backgrounds and music are listed with the round dialogs').
        sheet("shops.plist"),

        // The ad client's promotion views: the exit dialog's buttons, the icon's shadow, the close button.
        picture("btn_yes.png"),
        picture("btn_no.png"),
        picture("icon_shadow.png"),
        picture("btn_close.png"),

        // The level map's heads-up display and windows: the settings drawer and its switches, the
        // unlock window and its hammer, the wheel's prizes and halo, their sounds and pictures.
        frame("switch_on.png"),
        frame("switch_off.png"),
        frame("switch_point.png"),
        frame("bg_setting_win.png"),
        frame("setting_arrow.png"),
        frame("setting_item_bg.png"),
        frame("txt_music.png"),
        frame("txt_sound.png"),
        frame("txt_notification.png"),
        frame("ui_small1/btn_g_0%d.png", {"1..2"}),
        frame("ui_small1/btn_t_0%d.png", {"1..2"}),
        frame("ui_small1/btn_f_0%d.png", {"1..2"}),
        frame("bg_out_of_moves_battle.png"),
        frame("txt_unlock_level.png"),
        frame("btn_cancel%d.png", {"1..2"}),
        frame("btn_unlock_0%d.png", {"1..2"}),
        frame("help_people_01.png"),
        frame("hammer.png"),
        frame("wheel_pointer.png"),
        frame("nolimit.png"),
        frame("map_btn_green.png"),

        // Not shipped: the economy's start-up resolves this check file's path and never reads it.
        notShipped(picture("default1.png")),
    };
    return list;
}

// Each entry holds a file, the node patterns looked up in it and a third list of strings. names
// uses only the file and nodeNames only the patterns; the third list, such as "eat" and "sleep"
// for pig.csb, isn't expanded, so %d has no meaning there.
const std::vector<SceneNeeds>& scenes() {
    // Node patterns follow the same rules as resource patterns, with {} for a fixed name.
    // OnlineBonus.csb has three patterns with "1..5" each and so stands for 15 nodes. Where both
    // lists are empty, as for teach.csb, the entry still counts: it makes names report the scene
    // file.
    static const std::vector<SceneNeeds> list = {
        {"GameScene.csb",
         {// heads-up display
          {"lab_level", {}},
          {"lab_moves", {}},
          {"lab_score", {}},
          {"pet_target_bar", {}},
          {"targets_objs", {}},
          {"battle_targets", {}},
          {"battle_pet", {}},
          {"target_icon_%d", {"1..4"}},
          {"target_num_%d", {"1..4"}},
          {"target_tick_%d", {"1..4"}},
          {"target_num", {}},
          {"target_status_%d", {"1..3"}},
          {"target_star_%d", {"1..3"}},
          {"target_frame", {}},
          // what the tutorial greys, and the booster slots whose icons it finds by tag
          {"top_group", {}},
          {"bottom_group", {}},
          {"kuang_3", {}},
          {"prop_group", {}},
          {"prop%d", {"1..6"}},
          {"glass_ball", {}},
          {"icon", {}},
          {"prop_coin_bg", {}},
          {"prop_num_bg", {}},
          {"box%d", {"1..6"}},
          {"btn_add_coin", {}},
          {"btn_add_coin_add", {}},
          // the play screen's own: sky, coins, pause, the slots' labels, the mascot's corner, clouds
          {"sky_bg_1", {}},
          {"lab_game_coin", {}},
          {"btn_stop", {}},
          {"num", {}},
          {"price", {}},
          {"counting_bg", {}},
          {"cloud_%d", {"1..5"}}},
         {"explode_frame", "close_frame"}},
        // Play screen (GameScene): the target overview, the mascot, the battle pets, the bonus panel.
        {"TargetLayer.csb",
         {{"target_group_%d", {"1..4"}}, {"target_icon_%d", {"1..4"}}, {"num_%d", {"1..4"}}, {"battle_num", {}}},
         {}},
        {"girl.csb", {}, {"girl_happy", "girl_nictation", "girl_mouth", "girl_hair", "girl_shake", "girl_bird"}},
        {"pig.csb", {}, {"normal", "eat", "sleep", "dazy"}},
        {"snail.csb", {}, {"normal", "eat", "sleep", "dazy"}},
        {"OnlineBonus.csb", {{"status%d", {"1..5"}}, {"bubble_%d", {"1..5"}}, {"prop_%d", {"1..5"}}}, {}},
        {"harvest_time.csb", {}, {}},
        {"out_of_moves.csb",
         {{"txt_gold", {}},
          {"txt_price", {}},
          {"bt_playon", {}},
          {"bt_endgame", {}},
          {"btn_add_gold", {}},
          {"btn_add_gold_add", {}}},
         {}},
        {"title_failed.csb", {{"cry_girl", {}}}, {"girl_cry"}},
        {"title_success.csb", {}, {}},
        {"teach.csb", {}, {}},
        // The loading screen, the home screen and the home screen's unused reward pop-up.
        {"LoadingScene.csb", {{"loading_bar", {}}}, {"jumping"}},
        {"HomeScene.csb",
         {{"home_notice", {}}, {"txt_notice_title", {}}, {"txt_notice_text", {}}, {"btn_notice_ok", {}}},
         {}},
        // The round dialogs.
        {"TipScene.csb",
         {{"bg", {}},
          {"bg_group", {}},
          {"lab_level", {}},
          {"prop%d", {"1..3"}},
          {"glass_ball", {}},
          {"prop_locked", {}},
          {"prop_unlock", {}},
          {"tick", {}},
          {"bg_btn_bg_0_0", {}},
          {"target_group_%d", {"1..4"}},
          {"target_icon_%d", {"1..4"}},
          {"num_%d", {"1..4"}},
          {"star%d", {"1..3"}},
          {"btn_close", {}},
          {"btn_play", {}},
          {"btn_share_f", {}},
          {"btn_share_g", {}}},
         {}},
        {"PauseScene.csb",
         {{"paused_bg", {}},
          {"bt_resume", {}},
          {"btn_retry", {}},
          {"btn_exit", {}},
          {"btn_music", {}},
          {"btn_sound", {}},
          {"close_music", {}},
          {"close_sound", {}},
          {"lab_music", {}},
          {"lab_sound", {}}},
         {}},
        {"OverScene.csb",
         {{"failed_group", {}},
          {"cry_girl", {}},
          {"success_group", {}},
          {"lab_level", {}},
          {"btn_close", {}},
          {"lab_score", {}},
          {"bt_ranking", {}},
          {"bt_share", {}},
          {"bt_next_level", {}},
          {"star%d", {"1..3"}},
          {"btn_replay", {}},
          {"target_group", {}},
          {"battle_target_cross", {}},
          {"battle_target_num", {}},
          {"target_icon_%d", {"1..4"}},
          {"target_cross_%d", {"1..4"}},
          {"target_tick_%d", {"1..4"}},
          {"target_num_%d", {"1..4"}}},
         {"girl_cry"}},
        // The coin shop, the lives shop and the settings dialog.
        {"BuyGoldScene.csb", {{"buy_cion_bg", {}}, {"bt_cion_0%d", {"1..5"}}, {"btn_close", {}}}, {}},
        {"BuyLifeScene.csb",
         {{"buy_life_bg", {}},
          {"btn_close", {}},
          {"btn_buy_max", {}},
          {"btn_buy_nolimit", {}},
          {"btn_buy_10life", {}},
          {"life_10life", {}}},
         {}},
        {"SettingScene.csb",
         {{"setting_bg", {}}, {"bt_setting_on_0%d", {"0..2"}}, {"bt_setting_off_0%d", {"0..2"}}, {"bt_cancel", {}}},
         {}},
        // The level map's heads-up display, its daily-reward and lucky-wheel windows, the more-games page.
        {"LevelScene.csb",
         {{"map_top", {}},          {"nolimit_icon", {}}, {"txt_time", {}},         {"lab_life_num", {}},
          {"txt_full", {}},         {"txt_gold", {}},     {"btn_corona", {}},       {"btn_facebook", {}},
          {"btn_report", {}},       {"setting_node", {}}, {"btn_setting", {}},      {"map_setting_bg", {}},
          {"btn_exit", {}},         {"btn_music", {}},    {"close_music", {}},      {"lab_music", {}},
          {"btn_sound", {}},        {"close_sound", {}},  {"lab_sound", {}},        {"btn_add_life", {}},
          {"btn_add_life_add", {}}, {"btn_add_gold", {}}, {"btn_add_gold_add", {}}, {"btn_more", {}}},
         {}},
        // (the home screen's unused reward pop-up reads the day marks of the same file)
        {"daily_rewards.csb",
         {{"tick%d", {"1..7"}}, {"btn_close", {}}, {"btn_get", {}}, {"daily_reward_on_%d", {"1..7"}}},
         {}},
        {"corona.csb",
         {{"btn_close", {}},
          {"btn_free", {}},
          {"btn_cost", {}},
          {"corona_light", {}},
          {"lab_coins", {}},
          {"corona_items", {}}},
         {}},
        {"AdScene.csb",
         {{"txt_moregame", {}}, {"ad_bg", {}}, {"ScrollView", {}}, {"btn_close", {}}, {"btn_ad_%d", {"1..5"}}},
         {}},
    };
    return list;
}

// Counts the numbers a pattern takes, or gives -1 if any % starts something else. "level%d.tmx"
// gives 1, "fertilizer_%02d.png" gives 1 and "pig.mp3" gives 0. expand relies on this before it
// uses the pattern as a printf format, so whatever is accepted here must take exactly one int.
int placeholders(const std::string& pattern) {
    // Allows %d, a zero-padded width such as %02d and a precision such as %.3d. Other forms are
    // refused, among them %s, %5d and the escaped %%. The regex is static, so it is compiled once
    // and not for each pattern.
    static const std::regex conversion(R"(%(0\d+|\.\d+)?d)");
    int count = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        std::smatch m;
        std::string rest = pattern.substr(i);
        // match_continuous ties the match to the % at the front of rest. Without it the search
        // could run on to a later conversion: "%s_%d" would pass because of its %d, and snprintf
        // would then take an int for a string pointer.
        if (!std::regex_search(rest, m, conversion, std::regex_constants::match_continuous)) return -1;
        ++count;
        // Jumps to the last character of the conversion; the ++i of the loop then steps past it.
        // For "%02d" the match is 4 long, so i moves on by 3 and then by 1.
        i += m.length(0) - 1;
    }
    return count;
}

namespace {

// "1..5,8..15" -> 1 2 3 4 5 8 ... 15
bool parseRange(const std::string& text, std::vector<int>& out) {
    // One part is a number or two numbers joined by "..". Spaces and signs aren't allowed, so
    // "1..5, 8" is refused because of the space.
    static const std::regex part(R"((\d+)(?:\.\.(\d+))?)");
    size_t start = 0;
    // The <= lets the loop run once more when the text ends in a comma. "1..3," has length 5 and
    // start becomes 5, so an empty piece is read and refused. Empty text is refused by the same
    // path.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        std::smatch m;
        if (!std::regex_match(piece, m, part)) return false;
        int first = std::atoi(m[1].str().c_str());
        // A part without ".." is a range of one: "7" gives first 7 and last 7.
        int last = m[2].matched ? std::atoi(m[2].str().c_str()) : first;
        // A reversed range such as "5..1" is an error, not an empty range, so a mistyped entry
        // doesn't quietly lose its names.
        if (last < first) return false;
        // Both ends are included. Numbers are added to whatever out holds, and they stay there if
        // a later part is refused: "1..3,x" returns false with 1, 2 and 3 in out. The caller
        // passes an empty vector and ignores it on failure.
        for (int n = first; n <= last; ++n) out.push_back(n);
        // Has to come before the next line: npos + 1 wraps round to 0, and the loop would start
        // again from the beginning of the text without end.
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return !out.empty();
}

}  // namespace

// Adds the names to out without clearing it, so results can be collected over several calls. All
// checks come before the first name is added; on failure out is therefore unchanged and error
// holds the reason. On success error isn't touched.
bool expand(const Name& name, std::vector<std::string>& out, std::string& error) {
    const int count = placeholders(name.pattern);
    // Zero numbers is fine and means a fixed name. The upper limit of two comes from the snprintf
    // call below, which passes exactly two values; a third conversion would read an argument that
    // isn't there.
    if (count < 0 || count > 2) {
        error = "\"" + name.pattern + "\": only one or two %d-style numbers are allowed";
        return false;
    }
    // Too many ranges are refused as well as too few, so "level%d.tmx" needs exactly one. The cast
    // is sound because a negative count has already returned.
    if (static_cast<size_t>(count) != name.ranges.size()) {
        error = "\"" + name.pattern + "\": " + std::to_string(count) + " number(s) but " +
                std::to_string(name.ranges.size()) + " range(s)";
        return false;
    }
    // Both slots start with a single 0, so that the double loop below also works for patterns with
    // fewer than two numbers. A fixed name goes through 1 x 1 rounds and gives one result;
    // "level%d.tmx" with "1..100" goes through 100 x 1 and gives 100.
    std::vector<std::vector<int>> values(2, std::vector<int>{0});
    for (int k = 0; k < count; ++k) {
        // Removes the starting 0, because parseRange only adds. Without this, "1..5" would also
        // give a name with 0 in it.
        values[k].clear();
        if (!parseRange(name.ranges[k], values[k])) {
            error = "\"" + name.pattern + "\": bad range \"" + name.ranges[k] + "\"";
            return false;
        }
    }
    // The first number changes slowest: fruit_1_status_1.png, fruit_1_status_2.png and
    // fruit_1_status_3.png come before fruit_2_status_1.png. Values the pattern doesn't use are
    // passed all the same, as printf functions ignore surplus arguments.
    for (int a : values[0])
        for (int b : values[1]) {
            // Holds 255 characters and the closing null. snprintf cuts anything longer without an
            // error here, so expanded names have to stay below 256 characters.
            char text[256];
            // the pattern was checked above to hold only %d conversions
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            std::snprintf(text, sizeof text, name.pattern.c_str(), a, b);
#pragma GCC diagnostic pop
            out.push_back(text);
        }
    return true;
}

// Gives the names of one kind, each once, in the order of the tables. The shipped argument picks
// one side or the other and never both: names(Kind::Picture, false) gives just default1.png, and
// names(Kind::Picture, true) leaves it out.
std::vector<std::string> names(Kind kind, bool shipped) {
    std::vector<std::string> all;
    // The set only answers whether a name has been added already. The result is kept in the
    // vector, since the set would return the names sorted and lose the table order.
    std::set<std::string> seen;
    auto add = [&](const Name& n) {
        // Fresh for each entry because expand appends. With a shared vector, the names of earlier
        // entries would be walked through again each time.
        std::vector<std::string> expanded;
        std::string error;
        // The error text is dropped and the entry adds nothing. A mistyped pattern or range
        // therefore shows up here only as missing names; a caller that wants the reason has to
        // call expand on the entry itself.
        if (!expand(n, expanded, error)) return;
        for (const std::string& s : expanded)
            if (seen.insert(s).second) all.push_back(s);
    };
    // Scene files are taken from scenes() alone, and this branch returns before the resource table
    // is read. A Kind::SceneFile entry placed in resources() would not be reported.
    if (kind == Kind::SceneFile) {
        // Scenes carry no shipped mark and all count as shipped, so asking for those not shipped
        // gives an empty list.
        if (shipped)
            for (const SceneNeeds& s : scenes()) add({s.file, {}});
        return all;
    }
    for (const Need& need : resources())
        if (need.kind == kind && need.shipped == shipped) add(need.name);
    // Animation frames come from the game's own table and so follow it without a change here. They
    // go through the same add: a frame already listed in resources() keeps its earlier place, and
    // the others follow at the end. They count as shipped and are left out when shipped is false.
    if (kind == Kind::Frame && shipped)
        for (const std::string& frame : MyAnimation::frameNames()) add({frame, {}});
    return all;
}

// Gives the node names of one scene, each once, in table order. For daily_rewards.csb that is
// tick1 to tick7, btn_close, btn_get and daily_reward_on_1 to daily_reward_on_7, 16 in all.
std::vector<std::string> nodeNames(const SceneNeeds& scene) {
    std::vector<std::string> all;
    // Lives for one call, so repeats are dropped within a scene but not between scenes. btn_close
    // is listed for several scene files and is reported for each of them.
    std::set<std::string> seen;
    for (const Name& n : scene.nodes) {
        std::vector<std::string> expanded;
        std::string error;
        // A pattern that can't be expanded is passed over without a message, and the remaining
        // nodes of the scene are still returned.
        if (!expand(n, expanded, error)) continue;
        for (const std::string& s : expanded)
            if (seen.insert(s).second) all.push_back(s);
    }
    return all;
}

}  // namespace needs

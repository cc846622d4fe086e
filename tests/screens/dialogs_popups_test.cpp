// The level-start dialog's two pop-ups: the booster offer and the lives timer. Nothing
// opens them yet, so the tests call their openers; while one is open the dialog waits.
#include "StageFileUtils.h"
#include "TipScene.h"
#include "TopGame.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "purchase/LifeSystem.h"
#include "purchase/StageFileUtils.h"
#include "purchase/purchaseAPI.h"
#include "screens/dialogs_fixture.h"

using namespace engine;
using dialogs_test::DialogsTest;

namespace {

// Opens the level 3 start dialog and drives its pop-ups through the dialog's own methods. Whether
// a pop-up is open is read from popup(), which is null once it has closed.
class PopupTest : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        openStartDialog(3);
        // The dialog is the last child of the running scene. The pointer is not owned and holds
        // just while that scene lives.
        dialog = dynamic_cast<TipScene*>(running()->getChildren().back());
        ASSERT_NE(dialog, nullptr);
    }
    void openBoosterOffer() {
        dialog->clickTool("dlg_btn_play.png", "dlg_btn_play.png", 7, 9, "dlg_coin_badge.png", "dlg_add_moves.png",
                          "dlg_prop_bomb.png");
        // Half a second lets the pop-up finish opening before a test taps its items.
        advance(0.5f);
    }
    void openLives() {
        dialog->toolLives("bg_n.png", "dlg_btn_play.png", "dlg_btn_play.png", 3.5f);
        advance(0.5f);
    }
    Node* popup() const { return dialog->getChildByTag(TipScene::kPopupTag); }
    // The pop-up's menu items: buy first, cancel second.
    std::vector<MenuItem*> items() const {
        std::vector<MenuItem*> out;
        // Walks the tree with its own stack instead of recursion. With no pop-up open the stack
        // starts with a null, which is skipped, and the list comes back empty.
        std::vector<Node*> todo{popup()};
        while (!todo.empty()) {
            Node* n = todo.back();
            todo.pop_back();
            if (!n) continue;
            if (auto* menu = dynamic_cast<Menu*>(n)) {
                // Items are taken in child order, which is what makes index 0 buy and index 1
                // cancel. The walk does not go below a menu.
                for (Node* c : menu->getChildren())
                    if (auto* item = dynamic_cast<MenuItem*>(c)) out.push_back(item);
                continue;
            }
            for (Node* c : n->getChildren()) todo.push_back(c);
        }
        return out;
    }
    void tapItem(MenuItem* item) {
        Size s = item->getContentSize();
        // Half the content size is the centre in the item's own space, so the tap lands there
        // whatever its anchor or scale.
        harness->tap(item->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)));
    }
    // Returns the first Label the walk meets, later children before earlier ones, or null when
    // there is none or the pop-up is closed.
    Label* timer() const {
        std::vector<Node*> todo{popup()};
        while (!todo.empty()) {
            Node* n = todo.back();
            todo.pop_back();
            if (auto* label = dynamic_cast<Label*>(n)) return label;
            if (n)
                for (Node* c : n->getChildren()) todo.push_back(c);
        }
        return nullptr;
    }
    TipScene* dialog = nullptr;
};

}  // namespace

TEST_F(PopupTest, TheBoosterBuyStoresThreeForToolsOneAndTwoAndOneOtherwiseAndCloses) {
    // Pairs of tool type and the number that must be stored for it.
    const std::pair<int, int> cases[] = {{1, 3}, {2, 3}, {3, 1}, {0, 1}};
    for (const auto& c : cases) {
        openBoosterOffer();
        ASSERT_NE(popup(), nullptr);
        std::vector<MenuItem*> buttons = items();
        ASSERT_EQ(buttons.size(), 2u);
        // The buy button reads the type when tapped and builds the key from it: type 2 writes 3
        // under tool_num_2. It sets the type back to 0, so it has to be set again on every turn.
        dialog->m_tool_type = c.first;
        tapItem(buttons[0]);
        // The default of -1 tells a key that was not written from one holding a number.
        EXPECT_EQ(StageFileUtils::getIntegerDataFromSD(("tool_num_" + std::to_string(c.first)).c_str(), -1), c.second);
        EXPECT_EQ(dialog->m_tool_type, 0);
        // The closing takes a moment, and the pop-up must be gone before the next turn opens
        // another.
        advance(0.35f);
        EXPECT_EQ(popup(), nullptr);
    }
    // stored, not added: a second purchase of tool 1 still reads 3
    openBoosterOffer();
    dialog->m_tool_type = 1;
    tapItem(items()[0]);
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("tool_num_1", -1), 3);
    EXPECT_EQ(purchaseAPI::getCoinsCounts("coins"), 100) << "nothing is paid";
}

TEST_F(PopupTest, AFreshDialogRecordsToolNumberZeroAndNoJunkKey) {
    openBoosterOffer();
    // No type is set here, so the key shows the value a new dialog starts with: 0 gives
    // tool_num_0, and 1 is stored.
    tapItem(items()[0]);
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("tool_num_0", -1), 1);
}

TEST_F(PopupTest, TheDialogWaitsWhileAPopUpIsOpenExceptForTheShareButton) {
    openLives();
    ASSERT_NE(popup(), nullptr);
    // The handlers are called directly, so what is tested is their own refusal and not whether a
    // tap gets past the pop-up to the button.
    dialog->menuPlayCallback(nullptr);
    dialog->menuCloseCallback(nullptr);
    dialog->menuToolCallback(nullptr, 1);
    dialog->menuGoogleCallback(nullptr);
    advance(0.5f);
    EXPECT_EQ(top(), "TipScene");
    EXPECT_EQ(count("gameLevelStart"), 0);
    EXPECT_FALSE(dialog->m_prop_tick[0]->isVisible());
    dialog->menuFacebookCallback(nullptr);
    EXPECT_EQ(count("shareGameToFaceBook"), 1);

    tapItem(items()[1]);  // cancel
    advance(0.35f);
    EXPECT_EQ(popup(), nullptr);
    // The same button works again once the pop-up has gone, so the wait ends with it.
    tap("btn_play");
    EXPECT_EQ(count("gameLevelStart"), 1);
}

TEST_F(PopupTest, TheLivesTimerShowsTheTimeToTheNextLifeUnpadded) {
    openLives();
    ASSERT_NE(timer(), nullptr);
    EXPECT_EQ(timer()->getString(), "0:0") << "lives are full";
    tapItem(items()[0]);  // the buy button buys nothing
    advance(0.35f);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(purchaseAPI::getCurLives(), 5);

    // four lives, and 4 minutes 5 seconds to the next one
    purchase::StageFileUtils::saveIntegerDataToSD("PURCHASE_SD_KEY_CURLIVES", 4);
    // The counter holds the seconds already waited out of 1800, here 1555, which leaves 245. These
    // keys go through the purchase namespace's StageFileUtils, not the global one that holds the
    // tool numbers.
    purchase::StageFileUtils::saveIntegerDataToSD("PURCHASE_SD_KEY_COUNTER_FOR_ONE_LIFE", 1800 - 245);
    // Makes the life system take up the two values just written.
    purchase::LifeSystem::getInstance()->loadLifeSystemRelatives();
    openLives();
    advance(0.5f);  // the label refreshes once a second
    // One second has passed, half of it inside openLives: 245 - 1 = 244 = 4 * 60 + 4. The seconds
    // are not padded, so 4:4 and not 4:04.
    EXPECT_EQ(timer()->getString(), "4:4");
    advance(1.0f);
    EXPECT_EQ(timer()->getString(), "4:3");
}

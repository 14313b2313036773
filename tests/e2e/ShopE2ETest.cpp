// The striker shop end to end: the program against the reference server, through the home
// screen's equipment panel — buy (the wallet goes down by the price, a second buy is refused
// locally), equip, and the skin on the practice board; a purchase the wallet cannot pay is
// rolled back with the server's amounts in the status line.
#include "e2e/AccountE2EFixture.h"

namespace carrom::test {
namespace {

const std::string Shop = "MainMenuCanvas/EquipmentPanel/";
std::string CellPath(int i) {
    return Shop + "Grid/Content/Cells/Cell" + std::to_string(i) + "/";
}
constexpr int Classic = 0, Ocean = 1, Ember = 2;  // the server's catalogue order

class ShopE2E : public AccountE2E {};

TEST_F(ShopE2E, BuyEquipAndPlayWithTheSkin) {
    const std::string token = RegisterDirectly("+94775550201", "secret12", "buyer");
    const int coins = Me(token).value("coins", -1);
    AppProcess& app = Launch("buyer");
    SignInToHome(app, "0775550201", "secret12", "buyer");

    ASSERT_TRUE(Ok(app.Click(H + "Navigation/Items/Equipment")));
    ASSERT_TRUE(Ok(app.WaitText(CellPath(Ocean) + "Name", "Ocean"))) << app.Log();
    EXPECT_EQ(app.Text(CellPath(Classic) + "Action/Label"), "Using");
    EXPECT_EQ(app.Text(CellPath(Ocean) + "Action/Label"), "200");
    EXPECT_TRUE(app.Get(CellPath(Ember) + "Lock").value("active", false));
    EXPECT_EQ(app.Text(CellPath(Ember) + "Lock/Text"), "Unlocks at Lvl 2");
    EXPECT_FALSE(app.Get(CellPath(Ember) + "Action").value("interactable", true));
    EXPECT_EQ(app.Text(Shop + "Detail/Name"), "Classic") << "the equipped skin is selected first";
    Shot(app, "shop-grid");

    ASSERT_TRUE(Ok(app.Click(CellPath(Ocean) + "Action")));
    ASSERT_TRUE(Ok(app.WaitText(Dialog + "Title", "Buy striker?")));
    EXPECT_EQ(app.Text(Dialog + "Message"), "Buy Ocean for 200 coins?");
    ASSERT_TRUE(Ok(app.Click(Dialog + "Buttons/Confirm")));
    ASSERT_TRUE(Ok(app.WaitText(CellPath(Ocean) + "Action/Label", "Equip")));
    EXPECT_EQ(app.Text(Shop + "Detail/Name"), "Ocean") << "the selection follows the tapped cell";
    ASSERT_TRUE(Ok(app.WaitText(H + "Header/Coins/Amount", std::to_string(coins - 200)))) << app.Log();
    EXPECT_EQ(Me(token).value("coins", -1), coins - 200);

    // Equip it: the screen shows it at once, the server has it once the request has gone.
    ASSERT_TRUE(Ok(app.Click(CellPath(Ocean) + "Action")));
    ASSERT_TRUE(Ok(app.WaitText(CellPath(Ocean) + "Action/Label", "Using")));
    EXPECT_EQ(app.Text(CellPath(Classic) + "Action/Label"), "Equip");
    std::string body;
    EXPECT_TRUE(Eventually([&] {
        body = server->Request("GET", "/strikers", {}, {{"Authorization", "Bearer " + token}}).body;
        json strikers = json::parse(body, nullptr, false)["strikers"];
        return strikers.is_array() && strikers.size() > Ocean && strikers[Ocean].value("equipped", false);
    })) << body;
    EXPECT_EQ(app.Text(CellPath(Ocean) + "Action/Label"), "Using") << "whatever answer came meanwhile";
    Shot(app, "shop-equipped");

    // The board of a practice match wears it.
    ASSERT_TRUE(Ok(app.Click(H + "Navigation/Items/Home")));
    ASSERT_TRUE(Ok(app.WaitActive(H + "HomePanel/Column/Practice")));
    json pressed = app.Click(H + "HomePanel/Column/Practice");
    ASSERT_TRUE(Ok(pressed)) << pressed.dump();
    ASSERT_TRUE(Ok(app.WaitActive(H + "PracticePicker/Panel/Buttons/Play")));
    pressed = app.Click(H + "PracticePicker/Panel/Buttons/Play");
    ASSERT_TRUE(Ok(pressed)) << pressed.dump();
    std::string skin;
    for (int i = 0; i < 300 && skin != "striker_ocean"; ++i) {
        json striker = app.Get("BoardRoot/Striker");
        if (striker.value("active", false)) skin = striker.value("sprite", "");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(skin, "striker_ocean") << app.Screen() << "\n" << app.Get("BoardRoot/Striker").dump();
    Shot(app, "shop-board");
}

TEST_F(ShopE2E, ASecondBuyIsRefusedAsAlreadyOwnedAndChargesNothing) {
    const std::string token = RegisterDirectly("+94775550202", "secret12", "owner");
    AppProcess& app = Launch("owner");
    SignInToHome(app, "0775550202", "secret12", "owner");
    ASSERT_TRUE(Ok(app.Click(H + "Navigation/Items/Equipment")));
    ASSERT_TRUE(Ok(app.WaitText(CellPath(Ocean) + "Action/Label", "200")));
    // Bought meanwhile elsewhere: the shop's copy still offers it.
    ServerReply bought =
        server->Request("POST", "/strikers/ocean/purchase", "{}", {{"Authorization", "Bearer " + token}});
    ASSERT_EQ(bought.status, 200) << bought.body;
    const int coins = Me(token).value("coins", -1);

    ASSERT_TRUE(Ok(app.Click(CellPath(Ocean) + "Action")));
    ASSERT_TRUE(Ok(app.Click(Dialog + "Buttons/Confirm")));
    json w = app.WaitText(Shop + "Status", "Already owned");
    ASSERT_TRUE(Ok(w)) << w.dump() << app.Log();
    EXPECT_EQ(Me(token).value("coins", -1), coins) << "nothing charged twice";
    // The shop reads the catalogue again and shows the skin as the player's.
    EXPECT_TRUE(Ok(app.WaitText(CellPath(Ocean) + "Action/Label", "Equip")));
}

class PoorShopE2E : public AccountE2E {
protected:
    ServerEnv ExtraEnv() const override { return {{"STARTING_COINS", "120"}}; }
};

TEST_F(PoorShopE2E, APurchaseTheWalletCannotPayIsRolledBackWithTheServersAmounts) {
    const std::string token = RegisterDirectly("+94775550203", "secret12", "shortof");
    AppProcess& app = Launch("shortof");
    SignInToHome(app, "0775550203", "secret12", "shortof");
    ASSERT_TRUE(Ok(app.Click(H + "Navigation/Items/Equipment")));
    ASSERT_TRUE(Ok(app.WaitText(CellPath(Ocean) + "Name", "Ocean")));
    Shot(app, "shop-unaffordable");
    ASSERT_TRUE(Ok(app.Click(CellPath(Ocean) + "Action")));
    ASSERT_TRUE(Ok(app.Click(Dialog + "Buttons/Confirm")));
    json w = app.WaitText(Shop + "Status", "You need 200 coins but have 120.");
    ASSERT_TRUE(Ok(w)) << w.dump() << app.Log();
    EXPECT_EQ(app.Text(CellPath(Ocean) + "Action/Label"), "200") << "rolled back to unowned";
    EXPECT_EQ(app.Text(H + "Header/Coins/Amount"), "120");
    EXPECT_EQ(Me(token).value("coins", -1), 120);
    Shot(app, "shop-refused");
}

}  // namespace
}  // namespace carrom::test

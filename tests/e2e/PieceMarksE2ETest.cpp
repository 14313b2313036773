// The colour-blind setting end to end: switched on in the settings panel, kept for the next
// start, and worn by the pieces of the next practice board and its HUD.
#include <chrono>
#include <thread>

#include "e2e/AccountE2EFixture.h"

namespace carrom::test {
namespace {

class PieceMarksE2E : public AccountE2E {};

TEST_F(PieceMarksE2E, TheSettingIsKeptAndMarksThePracticeBoardsPieces) {
    RegisterDirectly("+94775550301", "secret12", "marks");
    const std::string marks = H + "SettingsPanel/Column/Pieces/PieceMarksSwitch";
    {
        AppProcess& app = Launch("marks");
        SignInToHome(app, "0775550301", "secret12", "marks");
        ASSERT_TRUE(Ok(app.Click(H + "Navigation/Items/Settings")));
        ASSERT_TRUE(Ok(app.WaitActive(marks)));
        EXPECT_EQ(app.Get(marks).value("value", true), false) << "off until asked for";
        ASSERT_TRUE(Ok(app.Click(marks)));
        EXPECT_EQ(app.Get(marks).value("value", false), true);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the knob has slid across
        Shot(app, "settings-piece-marks");
        EXPECT_EQ(app.Quit(), 0);
        apps.clear();
    }

    AppProcess& app = Launch("marks");  // signs in by itself with the kept session
    ASSERT_TRUE(Ok(app.WaitActive(H + "HomePanel/Column/Practice", 60))) << app.Log();
    ASSERT_TRUE(Ok(app.Click(H + "Navigation/Items/Settings")));
    ASSERT_TRUE(Ok(app.WaitActive(marks)));
    EXPECT_EQ(app.Get(marks).value("value", false), true) << "saved with the other settings";

    ASSERT_TRUE(Ok(app.Click(H + "Navigation/Items/Home")));
    ASSERT_TRUE(Ok(app.WaitActive(H + "HomePanel/Column/Practice")));
    ASSERT_TRUE(Ok(app.Click(H + "HomePanel/Column/Practice")));
    ASSERT_TRUE(Ok(app.WaitActive(H + "PracticePicker/Panel/Buttons/Play")));
    ASSERT_TRUE(Ok(app.Click(H + "PracticePicker/Panel/Buttons/Play")));
    std::string queen;
    for (int i = 0; i < 300 && queen.empty(); ++i) {
        queen = app.Get("BoardRoot/piece_0").value("sprite", "");
        if (queen.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(queen, "queen_marked") << app.Screen();
    // The opening formation: piece 1 white, piece 2 black, alternating round the queen.
    EXPECT_EQ(app.Get("BoardRoot/piece_1").value("sprite", ""), "coin_white_marked");
    EXPECT_EQ(app.Get("BoardRoot/piece_2").value("sprite", ""), "coin_black_marked");
    Shot(app, "practice-piece-marks");
}

}  // namespace
}  // namespace carrom::test

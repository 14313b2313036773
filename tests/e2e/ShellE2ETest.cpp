// The app shell end to end: the built program, headless, against the reference server on a
// free port, driven through its screens by the automation socket as a player would —
// sign-up with the SMS code, boot and home, the automatic sign-in of the next start, a wrong
// password, the password reset, the announcement popup, log-out and account deletion.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/AppProcess.h"
#include "e2e/PresenceHolder.h"

namespace carrom::test {
namespace {

using json = nlohmann::json;

// Object paths of the screens (docs/automation.md lists them all).
const std::string L = "LoginCanvas/Column/";
const std::string LoginStatus = L + "Status";
const std::string H = "MainMenuCanvas/";
const std::string Dialog = "ConfirmDialog/Dialog/";

class ShellE2E : public AppE2E {
protected:
    void SetUp() override {
        AppE2E::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartServer());
    }

    // What the server answers a password sign-in with, as the status line shows it.
    std::string ServerSignInError(const std::string& e164, const std::string& password) {
        ServerReply r =
            server->Request("POST", "/auth/v1/token?grant_type=password",
                            json{{"phone", e164}, {"password", password}}.dump(), {{"apikey", LocalAnonKey}});
        EXPECT_GE(r.status, 400) << r.body;
        json body = json::parse(r.body, nullptr, false);
        for (const char* k : {"error", "msg", "message"})
            if (body.is_object() && body.contains(k) && body[k].is_string() &&
                !body[k].get<std::string>().empty())
                return body[k];
        return r.body;
    }
};

TEST_F(ShellE2E, SignUpReachesHomeAndTheNextStartSignsInAutomatically) {
    AppProcess& app = Launch("player");
    WaitLoginPanel(app);
    ASSERT_TRUE(Ok(app.Click(L + "LoginPanel/Links/Register")));
    ASSERT_TRUE(Ok(app.Type(L + "RegisterPanel/Phone/Input", "077 555 0101")));
    ASSERT_TRUE(Ok(app.Type(L + "RegisterPanel/Username/Input", "  newcomer  ")));
    ASSERT_TRUE(Ok(app.Type(L + "RegisterPanel/Password/Input", "secret12")));
    ASSERT_TRUE(Ok(app.Type(L + "RegisterPanel/ConfirmPassword/Input", "secret12")));
    ASSERT_TRUE(Ok(app.Click(L + "RegisterPanel/Actions/SendCode")));
    ASSERT_TRUE(Ok(app.WaitText(LoginStatus, "We sent a 6-digit code by SMS."))) << app.Log();
    EXPECT_EQ(app.Text(L + "OtpPanel/Target"), "Code sent to 077 555 0101");
    EXPECT_FALSE(app.Get(L + "OtpPanel/Links/Resend").value("interactable", true)) << "the resend wait";

    auto code = server->DevSmsCode("+94775550101");
    ASSERT_TRUE(code);
    ASSERT_TRUE(Ok(app.Type(L + "OtpPanel/Code/Input", *code)));
    ASSERT_TRUE(Ok(app.Click(L + "OtpPanel/Verify")));
    WaitHome(app, "newcomer");
    // A game mode opens its room tier without the navigation bar; the back key returns home.
    ASSERT_TRUE(Ok(app.Click(H + "HomePanel/Column/Modes/Classic")));
    EXPECT_TRUE(app.Get(H + "Tier1Panel").value("active", false));
    EXPECT_FALSE(app.Get(H + "Navigation").value("active", true));
    ASSERT_TRUE(Ok(app.Ask({{"cmd", "key"}, {"key", "escape"}})));
    EXPECT_TRUE(Ok(app.WaitActive(H + "HomePanel")));
    EXPECT_TRUE(app.Get(H + "Navigation").value("active", false));
    EXPECT_EQ(app.Quit(), 0);

    // The next start restores the session by itself and lands on home again.
    AppProcess& again = Launch("player");
    WaitHome(again, "newcomer");
    // The saved password sits in the secure store's file, never in the plain settings.
    std::ifstream settings(again.profile() / "config" / "carrom" / "settings.json");
    std::string text(std::istreambuf_iterator<char>(settings), {});
    EXPECT_EQ(text.find("secret12"), std::string::npos) << text;
}

TEST_F(ShellE2E, AWrongPasswordShowsTheServersText) {
    Register("wrongpw", "+94775550102", "rightpass");
    AppProcess& app = Launch("player");
    SignIn(app, "0775550102", "not-the-password");
    const std::string expected = "Login failed: " + ServerSignInError("+94775550102", "not-the-password");
    json w = app.WaitText(LoginStatus, expected);
    EXPECT_TRUE(Ok(w)) << w.dump();
    EXPECT_FALSE(app.Get("LoginCanvas/Busy").value("active", true));
}

TEST_F(ShellE2E, AForgottenPasswordIsReplacedThroughAnSmsCode) {
    Register("forgetful", "+94775550103", "oldpass1");
    AppProcess& app = Launch("player");
    WaitLoginPanel(app);
    ASSERT_TRUE(Ok(app.Type(L + "LoginPanel/Phone/Input", "077 555 0103")));
    ASSERT_TRUE(Ok(app.Click(L + "LoginPanel/Links/ForgotPassword")));
    EXPECT_EQ(app.Text(L + "ForgotPasswordPanel/Phone/Input"), "077 555 0103")
        << "copied from the login panel";
    ASSERT_TRUE(Ok(app.Click(L + "ForgotPasswordPanel/Actions/SendCode")));
    ASSERT_TRUE(Ok(app.WaitText(LoginStatus, "If an account exists for that number, a code is on its way.")));
    auto code = server->DevSmsCode("+94775550103");
    ASSERT_TRUE(code);
    ASSERT_TRUE(Ok(app.Type(L + "OtpPanel/Code/Input", *code)));
    ASSERT_TRUE(Ok(app.Click(L + "OtpPanel/Verify")));
    ASSERT_TRUE(Ok(app.WaitActive(L + "NewPasswordPanel/Actions/Save")));
    ASSERT_TRUE(Ok(app.Type(L + "NewPasswordPanel/Password/Input", "newpass22")));
    ASSERT_TRUE(Ok(app.Type(L + "NewPasswordPanel/ConfirmPassword/Input", "newpass22")));
    ASSERT_TRUE(Ok(app.Click(L + "NewPasswordPanel/Actions/Save")));
    json w = app.WaitText(LoginStatus, "Password updated — sign in with your new password.");
    ASSERT_TRUE(Ok(w)) << w.dump();
    EXPECT_EQ(app.Text(L + "LoginPanel/Password/Input"), "");

    // The new password is the one that works now.
    SignIn(app, "0775550103", "newpass22");
    WaitHome(app, "forgetful");
}

TEST_F(ShellE2E, AnActiveAnnouncementPopsUpAndLogOutReturnsToLogin) {
    Register("reader", "+94775550104", "secret12");
    // A 4 x 4 PNG as the announcement's picture.
    const std::string png =
        "iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAYAAACp8Z5+AAAAEklEQVR4nGM4EaDxHxkzkC4AAMJ4I/"
        "G8zaebAAAAAElFTkSuQmCC";
    ServerReply published = server->Admin("POST", "/admin/announcement",
                                          json{{"data", png}, {"contentType", "image/png"}}.dump());
    ASSERT_EQ(published.status, 201) << published.body;

    AppProcess& app = Launch("player");
    SignIn(app, "0775550104", "secret12");
    WaitHome(app, "reader");
    json shown = app.WaitActive(H + "AnnouncementPopup");
    ASSERT_TRUE(Ok(shown)) << shown.dump() << "\n" << app.Log();
    ASSERT_TRUE(Ok(app.Click(H + "AnnouncementPopup/Card/Close")));
    ASSERT_TRUE(Ok(app.WaitInactive(H + "AnnouncementPopup")));

    ASSERT_TRUE(Ok(app.Click(H + "Navigation/Items/Settings")));
    // The music switch turns the setting off, and it is kept.
    const std::string music = H + "SettingsPanel/Column/Sound/MusicSwitch";
    EXPECT_EQ(app.Get(music).value("value", false), true);
    ASSERT_TRUE(Ok(app.Click(music)));
    EXPECT_EQ(app.Get(music).value("value", true), false);

    ASSERT_TRUE(Ok(app.Click(H + "SettingsPanel/Column/Account/LogOut")));
    WaitLoginPanel(app);
    EXPECT_EQ(app.Screen(), "Login");
    EXPECT_EQ(app.Quit(), 0);
    std::ifstream in(app.profile() / "config" / "carrom" / "settings.json");
    json settings = json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
    EXPECT_EQ(settings.value("settings_music_on", json()).dump(), "0") << settings.dump();
}

TEST_F(ShellE2E, PlayVersusBotOpensTheBoardOfABotMatch) {
    Register("botfan", "+94775550107", "secret12");
    AppProcess& app = Launch("player");
    SignIn(app, "0775550107", "secret12");
    WaitHome(app, "botfan");
    ASSERT_TRUE(Ok(app.Click(H + "HomePanel/Column/PlayVsBot")));
    json w = app.WaitInactive("MainMenuCanvas", 60);
    ASSERT_TRUE(Ok(w)) << w.dump() << "\n" << app.Log();
    EXPECT_EQ(app.Screen(), "MainScene");
}

TEST_F(ShellE2E, ADeletedAccountGoesBackToLoginAndCannotSignInAgain) {
    Register("leaving", "+94775550105", "secret12");
    AppProcess& app = Launch("player");
    SignIn(app, "0775550105", "secret12");
    WaitHome(app, "leaving");
    ASSERT_TRUE(Ok(app.Click(H + "Navigation/Items/Settings")));
    ASSERT_TRUE(Ok(app.Click(H + "SettingsPanel/Column/Account/DeleteAccount")));
    ASSERT_TRUE(Ok(app.WaitText(Dialog + "Panel/Title", "Delete Account")));

    // Cancelled, nothing happens; confirmed, the account goes.
    ASSERT_TRUE(Ok(app.Click(Dialog + "Panel/Buttons/Cancel")));
    ASSERT_TRUE(Ok(app.WaitInactive("ConfirmDialog/Dialog")));
    EXPECT_EQ(app.Screen(), "MainMenu");
    ASSERT_TRUE(Ok(app.Click(H + "SettingsPanel/Column/Account/DeleteAccount")));
    ASSERT_TRUE(Ok(app.WaitText(Dialog + "Panel/Title", "Delete Account")));
    ASSERT_TRUE(Ok(app.Click(Dialog + "Panel/Buttons/Confirm")));
    WaitLoginPanel(app);

    SignIn(app, "0775550105", "secret12");
    const std::string expected = "Login failed: " + ServerSignInError("+94775550105", "secret12");
    json w = app.WaitText(LoginStatus, expected);
    EXPECT_TRUE(Ok(w)) << w.dump();
    EXPECT_EQ(app.Screen(), "Login");
}

// The account is live on another device: the second profile signed in, and its presence
// connection (held here for it, as that device's presence client does) claims the account.
TEST_F(ShellE2E, TheSameAccountLiveOnASecondProfileShowsSignedInElsewhere) {
    const std::string token = Register("twodevices", "+94775550106", "secret12").token;
    {
        AppProcess& first = Launch("phone");
        SignIn(first, "0775550106", "secret12");
        WaitHome(first, "twodevices");
        EXPECT_EQ(first.Quit(), 0);
    }
    AppProcess& second = Launch("tablet");
    SignIn(second, "0775550106", "secret12");
    WaitHome(second, "twodevices");
    std::ifstream idFile(second.profile() / "data" / "carrom" / "device_id");
    std::string deviceId;
    std::getline(idFile, deviceId);
    ASSERT_FALSE(deviceId.empty());
    PresenceHolder live(server->port(), token, deviceId);
    ASSERT_TRUE(live.joined()) << live.error();

    // The first profile starts again with its saved session: the boot refuses it.
    AppProcess& again = Launch("phone");
    json w = again.WaitText(Dialog + "Panel/Title", "Signed In Elsewhere", 60);
    ASSERT_TRUE(Ok(w)) << w.dump() << "\n" << again.Log();
    EXPECT_EQ(again.Text(Dialog + "Panel/Message"), "Your account is signed in on another device.");
    ASSERT_TRUE(Ok(again.WaitActive(L + "LoginPanel")));
    EXPECT_EQ(again.Screen(), "Login");
    ASSERT_TRUE(Ok(again.Click(Dialog + "Panel/Buttons/Confirm")));

    // Signing in by hand is refused the same way, and leaves the player signed out.
    SignIn(again, "0775550106", "secret12");
    EXPECT_TRUE(Ok(again.WaitText(LoginStatus, "Your account is signed in on another device.")));
    EXPECT_EQ(again.Screen(), "Login");
}

}  // namespace
}  // namespace carrom::test

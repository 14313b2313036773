// Referrals and the password change end to end: a code copied from one player's Refer & Earn
// screen, typed into another's sign-up, counts in the first player's summary; copy and share
// put the code and the invitation on the clipboard; a password changed on the profile's form
// signs in, the old one no longer does, and a wrong current password is said so.
#include <cmath>

#include "e2e/AccountE2EFixture.h"

namespace carrom::test {
namespace {

const std::string R = "MainMenuCanvas/ReferAndEarnPanel/Column/";
const std::string Pw = "MainMenuCanvas/ChangePasswordPanel/Panel/";

class ReferralPasswordE2E : public AccountE2E {
protected:
    static std::string Clipboard(AppProcess& app) {
        return app.Ask({{"cmd", "clipboard"}}).value("text", std::string("<no answer>"));
    }
    int PasswordSignIn(const std::string& e164, const std::string& password) {
        return server
            ->Request("POST", "/auth/v1/token?grant_type=password",
                      json{{"phone", e164}, {"password", password}}.dump(), {{"apikey", LocalAnonKey}})
            .status;
    }
    // Whether the switch's knob comes to rest at `end` of its track (0 left, 1 right).
    static bool KnobRestsAt(AppProcess& app, const std::string& toggle, double end) {
        auto rect = [&](const std::string& path) { return app.Get(path).value("rect", json::object()); };
        return Eventually(
            [&] {
                json area = rect(toggle + "/Track/KnobArea"), knob = rect(toggle + "/Track/KnobArea/Knob");
                const double span = area.value("width", 0.0) - knob.value("width", 0.0);
                return span > 0 &&
                       std::abs((knob.value("x", 0.0) - area.value("x", 0.0)) / span - end) < 0.01;
            },
            10);
    }
    void ChangePassword(AppProcess& app, const std::string& current, const std::string& fresh,
                        const std::string& confirm) {
        ASSERT_TRUE(Ok(app.SetText(Pw + "Form/Current/Input", current)));
        ASSERT_TRUE(Ok(app.SetText(Pw + "Form/New/Input", fresh)));
        ASSERT_TRUE(Ok(app.SetText(Pw + "Form/Confirm/Input", confirm)));
        ASSERT_TRUE(Ok(app.Click(Pw + "Form/Submit")));
    }
};

TEST_F(ReferralPasswordE2E, ACodeFromThePanelUsedAtSignUpCountsInTheSummary) {
    const std::string token = RegisterDirectly("+94775550601", "secret12", "inviter");
    const std::string code = Me(token).value("referralCode", "");
    ASSERT_FALSE(code.empty());
    json rule = json::parse(
        server->Request("GET", "/users/me/referrals", {}, {{"Authorization", "Bearer " + token}}).body,
        nullptr, false);
    // Ten frames a second of virtual time: the note's 1.5 s pass in 15 frames on a loaded machine too.
    AppProcess& a = Launch("inviter", {"--frame-time", "0.1"});
    SignInToHome(a, "0775550601", "secret12", "inviter");
    ASSERT_TRUE(Ok(a.Click(H + "HomePanel/Column/More/ReferAndEarn")));
    ASSERT_TRUE(Ok(a.WaitText(R + "Code/Value", code))) << a.Log();
    EXPECT_EQ(a.Text(R + "Stats/Invited/Value"), "0");
    EXPECT_EQ(a.Text(R + "Stats/Earned/Value"), "0 Coins");
    EXPECT_EQ(a.Text(R + "Rule/Text"),
              "when a friend plays " + std::to_string(rule.value("matchThreshold", -1)) +
                  " matches, you earn " + std::to_string(rule.value("rewardPerReferral", -1)) + " coins.");
    EXPECT_FALSE(a.Get(R + "Error").value("active", true));

    ASSERT_TRUE(Ok(a.Click(R + "Code/Buttons/Share")));
    EXPECT_EQ(Clipboard(a), "Play Carrom with me! Use my referral code " + code + " when you sign up.");
    EXPECT_TRUE(a.Get(R + "Code/Copied").value("active", false));
    Shot(a, "referral-panel");
    ASSERT_TRUE(Ok(a.Click(R + "Code/Buttons/Copy")));
    EXPECT_EQ(Clipboard(a), code);
    ASSERT_TRUE(Ok(a.WaitInactive(R + "Code/Copied", 60))) << "the note goes after a moment";

    // A friend signs up with the copied code through the login screen.
    AppProcess& b = Launch("invitee");
    ASSERT_TRUE(Ok(b.WaitActive(L + "LoginPanel/SignIn", 60))) << b.Log();
    ASSERT_TRUE(Ok(b.Click(L + "LoginPanel/Links/Register")));
    ASSERT_TRUE(Ok(b.Type(L + "RegisterPanel/Phone/Input", "077 555 0602")));
    ASSERT_TRUE(Ok(b.Type(L + "RegisterPanel/Username/Input", "invitee")));
    ASSERT_TRUE(Ok(b.Type(L + "RegisterPanel/Password/Input", "secret12")));
    ASSERT_TRUE(Ok(b.Type(L + "RegisterPanel/ConfirmPassword/Input", "secret12")));
    ASSERT_TRUE(Ok(b.Type(L + "RegisterPanel/ReferralCode/Input", Clipboard(a))));
    ASSERT_TRUE(Ok(b.Click(L + "RegisterPanel/Actions/SendCode")));
    ASSERT_TRUE(Ok(b.WaitActive(L + "OtpPanel/Code/Input"))) << b.Log();
    auto sms = server->DevSmsCode("+94775550602");
    ASSERT_TRUE(sms);
    ASSERT_TRUE(Ok(b.Type(L + "OtpPanel/Code/Input", *sms)));
    ASSERT_TRUE(Ok(b.Click(L + "OtpPanel/Verify")));
    ASSERT_TRUE(Ok(b.WaitText(H + "Header/Profile/Username", "invitee", 60))) << b.Log();

    // The inviter's summary counts the friend when the screen is opened again.
    ASSERT_TRUE(Ok(a.Click("MainMenuCanvas/ReferAndEarnPanel/Header/Back")));
    ASSERT_TRUE(Ok(a.Click(H + "HomePanel/Column/More/ReferAndEarn")));
    ASSERT_TRUE(Ok(a.WaitText(R + "Stats/Invited/Value", "1"))) << a.Log();
    Shot(a, "referral-invited");
}

TEST_F(ReferralPasswordE2E, ANewPasswordSignsInAndTheOldOneNoLongerDoes) {
    RegisterDirectly("+94775550603", "secret12", "changer");
    AppProcess& app = Launch("changer");
    SignInToHome(app, "0775550603", "secret12", "changer");
    ASSERT_TRUE(Ok(app.Click(H + "Header/Profile")));
    ASSERT_TRUE(Ok(app.WaitText("MainMenuCanvas/ProfilePanel/Column/Username", "changer")));
    ASSERT_TRUE(Ok(app.Click("MainMenuCanvas/ProfilePanel/Column/ChangePassword")));
    ASSERT_TRUE(Ok(app.WaitActive(Pw + "Form/Submit")));

    ChangePassword(app, "secret12", "fresh987", "fresh988");
    EXPECT_TRUE(Ok(app.WaitText(Pw + "Status", "New passwords don't match")));
    ChangePassword(app, "secret12", "abc", "abc");
    EXPECT_TRUE(Ok(app.WaitText(Pw + "Status", "New password must be at least 6 characters")));
    ChangePassword(app, "wrong-one", "fresh987", "fresh987");
    ASSERT_TRUE(Ok(app.WaitText(Pw + "Status", "Your current password is incorrect"))) << app.Log();
    EXPECT_EQ(PasswordSignIn("+94775550603", "secret12"), 200) << "nothing changed";
    // The switch shows the three fields in plain text; its knob goes to the "on" end.
    EXPECT_NE(app.Text(Pw + "Form/New/Input"), "fresh987");
    EXPECT_TRUE(KnobRestsAt(app, Pw + "Form/ShowPasswords", 0));
    Shot(app, "password-form-hidden");
    ASSERT_TRUE(Ok(app.Click(Pw + "Form/ShowPasswords")));
    EXPECT_EQ(app.Text(Pw + "Form/New/Input"), "fresh987");
    EXPECT_TRUE(KnobRestsAt(app, Pw + "Form/ShowPasswords", 1)) << "on: the knob at the right end";
    Shot(app, "password-form");

    ChangePassword(app, "secret12", "fresh987", "fresh987");
    ASSERT_TRUE(Ok(app.WaitText(Pw + "Status", "Password changed"))) << app.Log();
    EXPECT_EQ(app.Text(Pw + "Form/Current/Input"), "") << "the fields are cleared";
    Shot(app, "password-changed");
    EXPECT_EQ(PasswordSignIn("+94775550603", "fresh987"), 200);
    EXPECT_GE(PasswordSignIn("+94775550603", "secret12"), 400);

    // Through the login screen: the old password is refused, the new one signs in.
    // The back key closes the form first, then the profile panel under it.
    ASSERT_NO_FATAL_FAILURE(PressBack(app));
    ASSERT_TRUE(Ok(app.WaitInactive("MainMenuCanvas/ChangePasswordPanel")));
    EXPECT_TRUE(app.Get("MainMenuCanvas/ProfilePanel").value("active", false));
    ASSERT_NO_FATAL_FAILURE(PressBack(app));
    ASSERT_TRUE(Ok(app.WaitInactive("MainMenuCanvas/ProfilePanel")));
    ASSERT_TRUE(Ok(app.Click(H + "Navigation/Items/Settings")));
    ASSERT_TRUE(Ok(app.Click(H + "SettingsPanel/Column/Account/LogOut")));
    ASSERT_TRUE(Ok(app.WaitActive(L + "LoginPanel/SignIn", 60))) << app.Log();
    ASSERT_TRUE(Ok(app.SetText(L + "LoginPanel/Phone/Input", "0775550603")));
    ASSERT_TRUE(Ok(app.SetText(L + "LoginPanel/Password/Input", "secret12")));
    ASSERT_TRUE(Ok(app.Click(L + "LoginPanel/SignIn")));
    ASSERT_TRUE(Ok(app.WaitText(L + "Status", "Login failed: Invalid login credentials"))) << app.Log();
    EXPECT_EQ(app.Screen(), "Login");
    SignInToHome(app, "0775550603", "fresh987", "changer");
}

}  // namespace
}  // namespace carrom::test

#pragma once
// The fixture of the striker-shop and account-panel end-to-end tests: AppE2E with its server
// started for every case (ExtraEnv adds to its settings) and the account helpers by phone.
#include <string>

#include "e2e/AppProcess.h"

namespace carrom::test {

class AccountE2E : public AppE2E {
protected:
    static inline const std::string L = "LoginCanvas/Column/";
    static inline const std::string H = "MainMenuCanvas/";
    static inline const std::string Dialog = "ConfirmDialog/Dialog/Panel/";

    virtual ServerEnv ExtraEnv() const { return {}; }

    void SetUp() override {
        AppE2E::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartServer(ExtraEnv()));
    }

    // Signed up, verified and with a game profile; returns the access token.
    std::string RegisterDirectly(const std::string& e164, const std::string& password,
                                 const std::string& username, const std::string& referral = {}) {
        return Register(username, e164, password, referral).token;
    }

    json Me(const std::string& token) {
        Account a;
        a.token = token;
        return test::Me(*server, a);
    }

    // What a screen's poll brings, waited for `seconds` on the program's clock as well as in real
    // time: the poll comes round in the program's seconds however slowly a loaded machine draws
    // its frames, and real time stays the floor for the server's answer.
    static json PolledText(AppProcess& app, const std::string& path, const std::string& text,
                           double seconds) {
        return OnProgramClock(app, {{"path", path}, {"until", "text"}, {"text", text}}, seconds);
    }
    static json PolledActive(AppProcess& app, const std::string& path, double seconds) {
        return OnProgramClock(app, {{"path", path}, {"until", "active"}}, seconds);
    }

    // The device's back key (Escape), as the player presses it.
    static void PressBack(AppProcess& app) {
        json r = app.Ask({{"cmd", "key"}, {"key", "escape"}});
        ASSERT_TRUE(Ok(r)) << r.dump();
    }

    static json OnProgramClock(AppProcess& app, json wait, double seconds) {
        wait["cmd"] = "wait";
        wait["timeout"] = seconds;
        wait["clock"] = "program";
        // The program's clock ends the wait; this only guards against a program that hangs.
        return app.Ask(wait, 600);
    }

    // Through the login screen to the home screen.
    static void SignInToHome(AppProcess& app, const std::string& phone, const std::string& password,
                             const std::string& username) {
        ASSERT_NO_FATAL_FAILURE(SignIn(app, phone, password));
        ASSERT_NO_FATAL_FAILURE(WaitHome(app, username));
    }
};

}  // namespace carrom::test

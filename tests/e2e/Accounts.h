#pragma once
// Accounts made straight through a reference server's API, for tests that need players:
//
//   Account alice = RegisterAccount(server, "alice");  // signed up, verified, with a game profile
//   Me(server, alice).value("coins", 0);
//   SaveSession(alice, dir / "alice");  // that profile's next start of the program signs in by itself
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/ReferenceServer.h"

namespace carrom::test {

// The key the program's local server settings carry: servers for program runs use it.
inline constexpr const char* LocalAnonKey = "carrom-local-anon-key";

struct Account {
    std::string e164;   // +9477…
    std::string phone;  // the local form, as typed on the login screen: 077…
    std::string password;
    std::string username;
    std::string userId;
    std::string token;  // access token
    std::string refreshToken;
};

// A phone number no other account of this test run has.
inline std::string NewPhone() {
    static int counter = 0;
    char phone[32];
    std::snprintf(phone, sizeof phone, "+9477%03d%04d", static_cast<int>(::getpid() % 1000), ++counter);
    return phone;
}

// Signed up, verified with the development SMS code and given a game profile, straight through
// the server's API. An empty `e164` takes a fresh number.
inline Account RegisterAccount(const ReferenceServer& server, const std::string& username,
                               const std::string& e164 = {}, const std::string& password = "secret12",
                               const std::string& referral = {}) {
    using json = nlohmann::json;
    Account a;
    a.e164 = e164.empty() ? NewPhone() : e164;
    a.phone = "0" + a.e164.substr(3);
    a.password = password;
    a.username = username;
    const std::vector<std::pair<std::string, std::string>> key = {
        {"apikey", server.anonKey()}, {"Authorization", "Bearer " + server.anonKey()}};
    ServerReply up = server.Request("POST", "/auth/v1/signup",
                                    json{{"phone", a.e164}, {"password", password}}.dump(), key);
    EXPECT_EQ(up.status, 200) << up.body;
    std::optional<std::string> code = server.DevSmsCode(a.e164);
    EXPECT_TRUE(code) << "no SMS code for " << a.e164;
    ServerReply verified =
        server.Request("POST", "/auth/v1/verify",
                       json{{"phone", a.e164}, {"token", code.value_or("")}, {"type", "sms"}}.dump(), key);
    EXPECT_EQ(verified.status, 200) << verified.body;
    json session = json::parse(verified.body, nullptr, false);
    if (!session.is_object()) return a;
    a.token = session.value("access_token", "");
    a.refreshToken = session.value("refresh_token", "");
    if (session.contains("user") && session["user"].is_object()) a.userId = session["user"].value("id", "");
    json made{{"username", username}};
    if (!referral.empty()) made["referralCode"] = referral;
    ServerReply r = server.Request("POST", "/users", made.dump(), {{"Authorization", "Bearer " + a.token}});
    EXPECT_EQ(r.status, 201) << r.body;
    return a;
}

inline std::vector<std::pair<std::string, std::string>> Bearer(const Account& a) {
    return {{"Authorization", "Bearer " + a.token}};
}

// The account's profile as the server gives it to its player (coins, lockedCoins, …).
inline nlohmann::json Me(const ReferenceServer& server, const Account& a) {
    return nlohmann::json::parse(server.Request("GET", "/users/me", {}, Bearer(a)).body, nullptr, false);
}

// Puts the account's session where the program looks for it at start, in the profile folder.
inline void SaveSession(const Account& a, const std::filesystem::path& profile) {
    namespace fs = std::filesystem;
    fs::create_directories(profile / "data" / "carrom");
    const fs::path store = profile / "data" / "carrom" / "secure-store.json";
    std::ofstream(store) << nlohmann::json{{"auth_refresh_token", a.refreshToken}}.dump();
    fs::permissions(store, fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace carrom::test

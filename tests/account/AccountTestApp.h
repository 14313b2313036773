#pragma once
// AccountTestApp: a headless app with throwaway storage and a server settings asset that
// points at a test server, plus pumps that drive the account operations. While an HTTP
// request is in flight the game clock stands still (only the network is polled), so game-
// clock waits measure exactly what the code waited, however slow the server is.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "account/AuthManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/device/DeviceId.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/Settings.h"
#include "platform/storage/StoragePaths.h"
#include "shell/ServerConfig.h"
#include "support/HeadlessApp.h"

namespace carrom::test {

// The shared HTTP client, reached from a source file of its own so that this header stays light.
size_t HttpRequestsInFlight();
void PollHttp();
// A JPEG picture of the given size, for avatar downloads.
std::string TestPicture(int width, int height);

class AccountTestApp : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/carrom-account-XXXXXX";
        ASSERT_TRUE(mkdtemp(dir));
        root = dir;
        StoragePaths::SetRoot(root);
        setenv("CARROM_SECURE_STORE", "file", 1);
        setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
        SecureStore::ResetBackend();
        DeviceId::ResetCache();
        app = std::make_unique<HeadlessApp>(std::function<void(Application&)>{}, options);
    }

    void TearDown() override {
        app.reset();
        ServerConfig::ResetAsset();
        StoragePaths::SetRoot({});
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // The settings asset sends the live game server and auth service to `origin`.
    static void UseServer(const std::string& origin, const std::string& anonKey) {
        ServerConfig::OverrideAsset(nlohmann::json{
            {"liveHttpUrl", origin},
            {"liveWsUrl", "ws" + origin.substr(4)},
            {"liveAuthUrl", origin},
            {"liveAuthAnonKey",
             anonKey}}.dump());
    }

    AuthManager* CreateAuthManager() {
        auto* object = GameObject::Create("AuthManager");
        return object->AddComponent<AuthManager>();
    }

    // As at the end of the process: the manager goes, unsaved settings are lost.
    void RestartClient(AuthManager*& auth) {
        GameObject::Destroy(auth->gameObject());
        app->Step();
        ASSERT_EQ(AuthManager::Instance, nullptr);
        Settings::Reload();
        auth = CreateAuthManager();
    }

    // Runs frames until `done`; false after `realSeconds` of wall-clock time.
    bool Pump(const std::function<bool()>& done, double realSeconds = 30,
              const std::function<void()>& onRequestStart = {}) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        size_t inFlight = 0;  // a request already started by the caller counts as starting now
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            const size_t now = HttpRequestsInFlight();
            if (now > inFlight && onRequestStart) onRequestStart();
            inFlight = now;
            if (now > 0) {
                PollHttp();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else {
                app->Step();
            }
        }
        return true;
    }

    template <typename T>
    T Run(Task<T> task, double realSeconds = 30) {
        const bool finished = Pump([&] { return task.Done(); }, realSeconds);
        EXPECT_TRUE(finished) << "the operation did not complete";
        if (!finished) return T{};
        return task.Result();
    }

    static std::string ReadFile(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    AppOptions options;  // set before SetUp runs to change how the app starts
    std::filesystem::path root;
    std::unique_ptr<HeadlessApp> app;
};

}  // namespace carrom::test

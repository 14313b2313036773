/*
 * Drives the updater's tests from one throwaway root directory, which becomes the storage root
 * before the app is built, so that the paths the app works out fall inside it. SetUp then installs
 * the bridge and fills a package whose digest comes from the same bytes, so a test can route it
 * with ServePackage, hand out PackageUrl and compare what lands in PackageFile or PartFile.
 * PumpUntil steps the app's frames while the server's own threads run in real time. TearDown goes
 * in order: the app first, then the bridge, the server and the directory.
 */
#pragma once
// UpdaterFixture: a headless app, a package served by a local HTTP server, a fresh data
// directory and a recording Android bridge, for the updater's tests.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "platform/device/AndroidBridge.h"
#include "platform/media/Sha256.h"
#include "platform/storage/StoragePaths.h"
#include "platform/ui/Presentation.h"
#include "shell/RecordingAndroidBridge.h"
#include "support/HeadlessApp.h"
#include "support/TestHttpServer.h"

namespace carrom::test {

class UpdaterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/carrom-updater-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so it needs a writable array and not a
        // string literal.
        ASSERT_TRUE(mkdtemp(dir));
        root = dir;
        StoragePaths::SetRoot(root);
        dataDir = StoragePaths::DataDir();
        app = std::make_unique<HeadlessApp>(
            [](Application& a) { InstallPresentation(a, {.nullRenderer = true}); });
        android = RecordingAndroidBridge::Install();
        // The fixed seed gives the same 307,200 bytes on every run, so a failing transfer can be
        // repeated.
        std::mt19937 rng(17);
        package.resize(300 * 1024);
        for (char& c : package) c = static_cast<char>(rng());
        digest = Sha256::OfBuffer(package);
    }
    void TearDown() override {
        // The app goes while its bridge, server and files still exist, so nothing it does while
        // closing meets a missing one.
        app.reset();
        AndroidBridge::Set(nullptr);
        server.Stop();
        StoragePaths::SetRoot({});
        std::filesystem::remove_all(root);
    }

    // Steps frames (with real time passing for the server's threads) until `done` holds;
    // false after `seconds` of real time.
    bool PumpUntil(const std::function<bool()>& done, double seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            app->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void PumpFor(double seconds) {
        // The condition does not come true, so this runs for the full time and the false result is
        // ignored.
        PumpUntil([] { return false; }, seconds);
    }

    std::filesystem::path UpdatesDir() const { return dataDir / "updates"; }
    std::filesystem::path PackageFile() const { return UpdatesDir() / "update.apk"; }
    std::filesystem::path PartFile() const { return UpdatesDir() / "update.apk.part"; }
    void WriteFile(const std::filesystem::path& p, const std::string& contents) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << contents;
    }
    static std::string ReadFile(const std::filesystem::path& p) {
        // A file that cannot be opened reads as an empty string; Exists tells a missing file from
        // an empty one.
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::filesystem::path& p) const { return std::filesystem::exists(p); }

    std::string PackageUrl() const { return server.Url("/carrom.apk"); }
    void ServePackage(TestHttpResponse r) { server.Route("GET", "/carrom.apk", std::move(r)); }
    TestHttpResponse Package() const {
        return TestHttpResponse::Text(200, package, "application/octet-stream");
    }

    std::filesystem::path root, dataDir;  // dataDir: the app's persistent data directory, under root
    std::unique_ptr<HeadlessApp> app;
    RecordingAndroidBridge* android = nullptr;  // owned by AndroidBridge
    TestHttpServer server;
    std::string package, digest;
};

}  // namespace carrom::test

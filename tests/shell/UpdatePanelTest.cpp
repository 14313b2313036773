/*
 * Checks the update panel from its text formatting up to the handover to the Android installer.
 * The first tests feed tables to the static text functions and need no app. The others build the
 * panel on a canvas, point its configuration at a local HTTP server and pump frames until the
 * panel or the recording bridge reaches the awaited state. A test sets its route and the device's
 * answers before it shows the panel, because showing it starts the work. The intents the bridge
 * recorded, in order, tell what the user would have been sent to.
 */
#include "shell/UpdatePanelUI.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "shell/UpdaterFixture.h"

namespace carrom::test {
namespace {

TEST(UpdatePanelTextTest, FormatBytes) {
    // Units go up by 1024 and are chosen before rounding, so one byte short of a megabyte reads
    // "1024.0 KB" and not "1.0 MB". Gigabytes are the largest unit, which makes five terabytes
    // "5120.0 GB". A negative size counts as zero.
    const std::pair<std::int64_t, const char*> table[] = {
        {0, "0 B"},
        {1, "1 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {1024 * 1024 - 1, "1024.0 KB"},
        {1024 * 1024, "1.0 MB"},
        {44354765, "42.3 MB"},
        {124466790, "118.7 MB"},
        {1024LL * 1024 * 1024, "1.0 GB"},
        {5LL * 1024 * 1024 * 1024 * 1024, "5120.0 GB"},
        {-5, "0 B"},
    };
    for (const auto& [bytes, text] : table) EXPECT_EQ(UpdatePanelUI::FormatBytes(bytes), text) << bytes;
}

TEST(UpdatePanelTextTest, FormatEta) {
    // Under a minute the seconds are rounded up, so 1.01 reads 2 and 59.2 reads "60s left". From
    // 60 on they are rounded to the nearest, halves to the even number: 72.5 gives 72 and 73.5
    // gives 74. Rounding comes before the split into minutes, so 119.6 becomes 120 and reads "2m
    // 00s left", not "1m 60s left". There is no unit above minutes.
    const std::pair<double, const char*> table[] = {
        {0, "almost done"},     {0.99, "almost done"}, {1, "1s left"},         {1.01, "2s left"},
        {59.2, "60s left"},     {59.99, "60s left"},   {60, "1m 00s left"},    {72, "1m 12s left"},
        {72.5, "1m 12s left"},  {73.5, "1m 14s left"}, {119.4, "1m 59s left"}, {119.6, "2m 00s left"},
        {3600, "60m 00s left"}, {-3, "almost done"},
    };
    for (const auto& [seconds, text] : table) EXPECT_EQ(UpdatePanelUI::FormatEta(seconds), text) << seconds;
}

TEST(UpdatePanelTextTest, EstimateAndSizeTimeText) {
    struct Case {
        std::uint64_t loaded;
        std::int64_t total;
        double elapsed;
        std::optional<double> estimate;
        const char* text;
    };
    const std::int64_t mb = 1024 * 1024;
    // The estimate is the remaining bytes divided by the average speed so far: 25 MB in 10 s is
    // 2.5 MB/s, and the remaining 75 MB take 30 s. It needs at least a second of elapsed time,
    // some bytes loaded, a known total and something left to load; otherwise the text shows the
    // sizes alone.
    const Case table[] = {
        {0, 100 * mb, 5, std::nullopt, "0 B / 100.0 MB"},              // nothing yet
        {10 * mb, 100 * mb, 0.5, std::nullopt, "10.0 MB / 100.0 MB"},  // under a second in
        {10 * mb, 100 * mb, 1, 9.0, "10.0 MB / 100.0 MB — 9s left"},   // 10 MB/s
        {25 * mb, 100 * mb, 10, 30.0, "25.0 MB / 100.0 MB — 30s left"},
        {44354765, 124466790, 26.4, std::nullopt, "42.3 MB / 118.7 MB — 48s left"},
        {10 * mb, 100 * mb, 80, 720.0, "10.0 MB / 100.0 MB — 12m 00s left"},
        {100 * mb, 100 * mb, 10, std::nullopt, "100.0 MB / 100.0 MB"},  // all there
        {120 * mb, 100 * mb, 10, std::nullopt, "120.0 MB / 100.0 MB"},
        {10 * mb, 0, 10, std::nullopt, "10.0 MB"},  // size not announced
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.text);
        const auto estimate = UpdatePanelUI::EstimateSeconds(c.loaded, c.total, c.elapsed);
        if (c.estimate) {
            ASSERT_TRUE(estimate.has_value());
            EXPECT_NEAR(*estimate, *c.estimate, 1e-9);
        } else if (c.loaded != 44354765) {
            // The excluded row does have an estimate, of about 47.7 s, but no round number to
            // compare with. Its text, rounded up to 48 s, is the check there.
            EXPECT_FALSE(estimate.has_value());
        }
        EXPECT_EQ(UpdatePanelUI::SizeTimeText(c.loaded, c.total, c.elapsed), c.text);
    }
}

// Each test starts with a panel that has been built but not shown, and a configuration that
// matches the fixture's package in size and digest.
class UpdatePanelTest : public UpdaterFixture {
protected:
    void SetUp() override {
        UpdaterFixture::SetUp();
        GameObject* canvas = UIFactory::CreateCanvas("Canvas")->gameObject();
        panel = BuildUpdatePanel(canvas);
        app->Step();
        config.apkUrl = PackageUrl();
        config.apkSizeBytes = static_cast<std::int64_t>(package.size());
        config.apkSha256 = digest;
        config.storeUrl = "https://store.example/carrom";
    }
    void Show() { panel->Show(config); }
    // The app losing or regaining the focus (the user leaving for the settings page and back).
    void Focus(bool gained) {
        // The event is queued and handled by the frame that follows, so the panel has reacted by
        // the time this returns.
        InputEvent e;
        e.type = gained ? InputEventType::FocusGained : InputEventType::FocusLost;
        app->app().PushEvent(e);
        app->Step();
    }
    std::string Status() const { return panel->statusText->text; }
    std::string SizeText() const { return panel->sizeText->text; }
    bool BarShown() const { return panel->progressBar->activeSelf(); }

    UpdatePanelUI* panel = nullptr;
    AppConfigDto config;
};

TEST_F(UpdatePanelTest, DownloadsShowsProgressAndHandsThePackageToTheInstaller) {
    TestHttpResponse slow = Package();
    // The package is about 300 KB, so it arrives in about ten pieces over a tenth of a second.
    // Sent at once, it could be complete before a percentage was ever displayed.
    slow.chunkBytes = 32 * 1024;
    slow.chunkDelaySeconds = 0.01;
    ServePackage(slow);
    EXPECT_FALSE(panel->IsShown());
    Show();
    EXPECT_TRUE(panel->IsShown());
    EXPECT_TRUE(BarShown());

    std::vector<std::string> statuses;
    ASSERT_TRUE(PumpUntil([&] {
        // Notes a status when it differs from the last one noted, which keeps the order of the
        // texts without an entry for each look.
        if (statuses.empty() || statuses.back() != Status()) statuses.push_back(Status());
        return !android->started.empty();
    }));
    EXPECT_EQ(Status(), "Installing…");
    EXPECT_EQ(SizeText(), "");
    EXPECT_FALSE(BarShown());
    EXPECT_EQ(android->started[0].action, "android.intent.action.VIEW");
    // Searching backwards from position 0 tests whether the text starts with the prefix. A match
    // also means the text is not empty, so reading its last character is valid.
    const bool sawPercent = std::any_of(statuses.begin(), statuses.end(), [](const std::string& s) {
        return s.rfind("Downloading update… ", 0) == 0 && s.back() == '%';
    });
    EXPECT_TRUE(sawPercent);
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Verifying…"), statuses.end());
}

TEST_F(UpdatePanelTest, ProgressSetsTheBarAndARoundedPercentage) {
    TestHttpResponse slow = Package();
    // About nineteen pieces at 0.03 s each take over half a second, so the transfer is still under
    // way when the bar is read.
    slow.chunkBytes = 16 * 1024;
    slow.chunkDelaySeconds = 0.03;
    ServePackage(slow);
    Show();
    ASSERT_TRUE(PumpUntil([&] { return panel->updater()->BytesDownloaded() > 0; }));
    // One more frame lets the panel draw the new amount. The progress is read after it, with no
    // frame in between, so the bar, the text and the value compared all belong to the same moment.
    app->Step();
    const float p = panel->updater()->Progress();
    EXPECT_FLOAT_EQ(panel->progressFill->fillAmount, p);
    EXPECT_EQ(Status(),
              "Downloading update… " + std::to_string(static_cast<int>(std::nearbyint(p * 100.0))) + "%");
    // How much has been loaded depends on timing, so the comparison is limited to the total after
    // the slash.
    EXPECT_EQ(SizeText().find(" / 300.0 KB"), SizeText().find(" / ")) << SizeText();
}

TEST_F(UpdatePanelTest, AFailedAttemptShowsWhyAndRetriesAfterTheDelay) {
    ServePackage(TestHttpResponse::Text(500, "boom"));
    Show();
    ASSERT_TRUE(PumpUntil([&] { return panel->updater()->CurrentState() == ApkUpdater::State::Failed; }));
    EXPECT_EQ(Status(), "Download failed: HTTP 500 Retrying…");
    EXPECT_FALSE(BarShown());
    EXPECT_EQ(SizeText(), "");
    EXPECT_EQ(server.RequestCount(), 1u);

    // The route is replaced while the panel is waiting, so the retry finds a good package at the
    // same address.
    ServePackage(Package());
    // Stops half a second short of the delay to show that the panel really waits; the pump below
    // covers the rest.
    app->StepSeconds(panel->retryDelaySeconds - 0.5);
    EXPECT_EQ(server.RequestCount(), 1u) << "not before the delay";
    ASSERT_TRUE(PumpUntil([&] { return !android->started.empty(); }));
    EXPECT_EQ(server.RequestCount(), 2u);
    EXPECT_EQ(Status(), "Installing…");
}

TEST_F(UpdatePanelTest, APackageAlreadyOnDiskInstallsAtOnce) {
    // The file is written before the panel is shown. The status and the intent are checked with no
    // frame in between, so the whole path from finding the file to starting the installer runs
    // inside Show.
    WriteFile(PackageFile(), package);
    ServePackage(Package());
    panel->Show(config);
    EXPECT_EQ(Status(), "Installing…");
    ASSERT_EQ(android->started.size(), 1u);
    // Leaves time for a request that should not have been made to reach the server and be counted.
    PumpFor(0.1);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(UpdatePanelTest, Android8WithoutThePermissionOpensSettingsAndInstallsOnReturn) {
    // API level 26 is Android 8.0, the first on which the permission to install packages is
    // granted to each app separately.
    android->sdk = 26;
    android->mayInstall = false;
    ServePackage(Package());
    Show();
    ASSERT_TRUE(PumpUntil([&] { return panel->AwaitingInstallPermission(); }));
    EXPECT_EQ(Status(), "Allow installs from this source, then come back here.");
    ASSERT_EQ(android->started.size(), 1u);
    EXPECT_EQ(android->started[0].action, "android.settings.MANAGE_UNKNOWN_APP_SOURCES");
    EXPECT_EQ(android->started[0].data, "package:com.example.carrom");

    // The user goes to the settings page, allows installs and comes back.
    Focus(false);
    // The answer changes while the app is away, so the panel has to ask again on return and cannot
    // rely on the refusal it got before.
    android->mayInstall = true;
    Focus(true);
    EXPECT_FALSE(panel->AwaitingInstallPermission());
    ASSERT_EQ(android->started.size(), 2u);
    EXPECT_EQ(android->started[1].action, "android.intent.action.VIEW");
    EXPECT_EQ(Status(), "Installing…");
}

TEST_F(UpdatePanelTest, ReturningWithoutThePermissionOpensTheSettingsPageAgain) {
    android->sdk = 29;
    android->mayInstall = false;
    ServePackage(Package());
    Show();
    ASSERT_TRUE(PumpUntil([&] { return panel->AwaitingInstallPermission(); }));
    // The focus is gained here without having been lost first, and that alone makes the panel ask
    // again. Still refused, it opens the settings page a second time and keeps waiting.
    Focus(true);
    EXPECT_TRUE(panel->AwaitingInstallPermission());
    ASSERT_EQ(android->started.size(), 2u);
    EXPECT_EQ(android->started[1].action, "android.settings.MANAGE_UNKNOWN_APP_SOURCES");
}

TEST_F(UpdatePanelTest, TheSpinnerTurnsClockwiseOnUnscaledTime) {
    const float before = panel->spinner->transform().localEulerZ();
    // The object is switched on directly instead of through Show, so the spinner turns without a
    // download being started.
    panel->gameObject()->SetActive(true);
    app->Step(30);
    // Turning clockwise lowers the z angle, so subtracting the later value from the earlier one
    // gives a positive turn.
    const float turned = before - panel->spinner->transform().localEulerZ();
    EXPECT_NEAR(turned, panel->spinSpeed * 30 * app->frameTime, 1.0);
}

}  // namespace
}  // namespace carrom::test

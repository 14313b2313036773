/*
 * Takes the updater from a configured address to the hand-over to Android's package installer,
 * against a local HTTP server and a fake Android side that records its calls. Configure comes
 * first; StartDownload then either accepts a verified package already on disk or transfers into a
 * separate file, checks size and SHA-256 and leaves the result as the package. TryInstall works
 * only once the state is ready. The tests watch the state changes, the two files on disk, the
 * requests the server saw and the intents that were started.
 */
#include "shell/ApkUpdater.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "platform/core/GameObject.h"
#include "shell/UpdaterFixture.h"

namespace carrom::test {
namespace {

// A wrong size and a wrong digest end with this same text, so the tests cannot tell the two apart
// by the message.
constexpr const char* Mismatch =
    "The downloaded file didn't match what the server expects — please try again.";

class ApkUpdaterTest : public UpdaterFixture {
protected:
    void SetUp() override {
        UpdaterFixture::SetUp();
        updater = GameObject::Create("Updater")->AddComponent<ApkUpdater>();
        // The subscription is kept in a member so that it lasts for the whole test; the states are
        // collected in the order they are reported.
        stateChanged =
            updater->OnStateChanged.Subscribe([this](ApkUpdater::State s) { states.push_back(s); });
    }
    void Configure(std::int64_t size, const std::string& sha) { updater->Configure(PackageUrl(), size, sha); }
    // Runs one attempt to its end (ready or failed).
    ApkUpdater::State Download() {
        // The updater is used again after a failed attempt, so StartDownload must leave the old
        // end state before the wait first looks at it. Otherwise the result of the previous
        // attempt would be returned.
        updater->StartDownload();
        EXPECT_TRUE(PumpUntil([&] { return Settled(); })) << "the attempt did not end";
        return updater->CurrentState();
    }
    // A cancelled transfer also ends as Failed, so these two states cover the end of an attempt.
    bool Settled() const {
        return updater->CurrentState() == ApkUpdater::State::ReadyToInstall ||
               updater->CurrentState() == ApkUpdater::State::Failed;
    }

    ApkUpdater* updater = nullptr;
    std::vector<ApkUpdater::State> states;
    Subscription stateChanged;
};

using State = ApkUpdater::State;

// Follows one attempt from start to installer: the states come in a fixed order, the progress
// never goes back, and the transfer file is gone once the package is in place.
TEST_F(ApkUpdaterTest, AGoodPackageVerifiesAndGoesToThePackageInstaller) {
    ServePackage(Package());
    Configure(static_cast<std::int64_t>(package.size()), digest);
    std::vector<float> progress;
    Subscription progressed = updater->OnProgress.Subscribe([&](float p) { progress.push_back(p); });

    ASSERT_EQ(Download(), State::ReadyToInstall);
    EXPECT_EQ(states, (std::vector{State::Downloading, State::Verifying, State::ReadyToInstall}));
    EXPECT_EQ(ReadFile(PackageFile()), package);
    EXPECT_FALSE(Exists(PartFile()));
    EXPECT_EQ(updater->BytesDownloaded(), package.size());
    EXPECT_FLOAT_EQ(updater->Progress(), 1.0f);
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(android->started.empty()) << "nothing is handed over before TryInstall";

    EXPECT_TRUE(updater->TryInstall());
    ASSERT_EQ(android->started.size(), 1u);
    const AndroidIntent& intent = android->started[0];
    EXPECT_EQ(intent.action, "android.intent.action.VIEW");
    // The installer receives a content address made by the file provider, not the path on disk.
    // The checks at the end show which authority and which file the provider was asked about.
    EXPECT_EQ(intent.data, "content://com.example.carrom.fileprovider/updates/update.apk");
    EXPECT_EQ(intent.type, "application/vnd.android.package-archive");
    EXPECT_EQ(intent.flags, 0x00000001 | 0x10000000);
    EXPECT_EQ(android->uriAuthority, "com.example.carrom.fileprovider");
    EXPECT_EQ(android->uriPath, PackageFile().string());
}

TEST_F(ApkUpdaterTest, APackageVerifiedOnAnEarlierRunInstallsWithoutANewTransfer) {
    WriteFile(PackageFile(), package);
    ServePackage(Package());
    Configure(static_cast<std::int64_t>(package.size()), digest);

    // The result is there when the call returns, without pumping, and the states skip Downloading
    // and Verifying.
    updater->StartDownload();
    EXPECT_EQ(updater->CurrentState(), State::ReadyToInstall);
    EXPECT_EQ(states, std::vector{State::ReadyToInstall});
    // Gives a request that should not exist the time to reach the server; without this pause a
    // count of 0 would prove little.
    PumpFor(0.1);
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_TRUE(updater->HasReadyInstall());
    EXPECT_TRUE(updater->TryInstall());
    EXPECT_EQ(android->started.size(), 1u);
}

TEST_F(ApkUpdaterTest, CheckAlreadyDownloadedAcceptsOnlyAFileThatVerifies) {
    Configure(static_cast<std::int64_t>(package.size()), digest);
    EXPECT_FALSE(updater->CheckAlreadyDownloaded()) << "no file";
    // Drops the first byte, so the file is one byte short and its digest differs as well.
    WriteFile(PackageFile(), package.substr(1));
    EXPECT_FALSE(updater->CheckAlreadyDownloaded()) << "a shorter file";
    EXPECT_FALSE(updater->HasReadyInstall());
    EXPECT_FALSE(updater->TryInstall());
    WriteFile(PackageFile(), package);
    EXPECT_TRUE(updater->CheckAlreadyDownloaded());
    // The two rejected checks report no state at all, so the list holds just the one that
    // succeeded.
    EXPECT_EQ(states, std::vector{State::ReadyToInstall});
}

std::string UpperWithSpaces(std::string hex) {
    // The cast keeps toupper defined where char is signed and holds a negative value.
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "  " + hex + " \t\n";
}

// Changes one announced value at a time while the server keeps sending the same good package, so
// each refusal comes from the announcement. A size of 0 means that no size was announced, whereas
// a missing digest is a refusal.
TEST_F(ApkUpdaterTest, VerificationTakesTheExactAnnouncedSizeAndTheWholeFilesDigest) {
    struct Case {
        const char* name;
        std::int64_t sizeDelta;  // announced size = package size + this; INT64_MIN: announce 0
        // Turns the package's real digest into the one that is announced.
        std::function<std::string(const std::string&)> announce;
        bool verifies;
    };
    const auto same = [](const std::string& d) { return d; };
    const Case cases[] = {
        {"exact size and digest", 0, same, true},
        {"announced size one byte larger", 1, same, false},
        {"announced size one byte smaller", -1, same, false},
        {"size 0: size test skipped", INT64_MIN, same, true},
        {"digest of other bytes", 0, [](const std::string&) { return Sha256::OfBuffer("other"); }, false},
        {"digest in upper case with spaces", 0, UpperWithSpaces, true},
        {"no digest announced", 0, [](const std::string&) { return std::string(); }, false},
        {"digest cut to 63 digits", 0, [](const std::string& d) { return d.substr(0, 63); }, false},
        {"digest with a non-hex digit", 0, [](const std::string& d) { return "g" + d.substr(1); }, false},
        {"digest with separators", 0,
         [](const std::string& d) { return d.substr(0, 32) + ":" + d.substr(32); }, false},
    };
    ServePackage(Package());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A verified package left by the previous case could be accepted from disk without any
        // transfer, and the new case would then test nothing.
        std::filesystem::remove(PackageFile());
        // The marker is tested before the sum, because adding it to the package size would
        // announce a huge negative number instead of 0.
        const std::int64_t size =
            c.sizeDelta == INT64_MIN ? 0 : static_cast<std::int64_t>(package.size()) + c.sizeDelta;
        Configure(size, c.announce(digest));
        const State end = Download();
        if (c.verifies) {
            EXPECT_EQ(end, State::ReadyToInstall);
            EXPECT_TRUE(Exists(PackageFile()));
        } else {
            EXPECT_EQ(end, State::Failed);
            EXPECT_EQ(updater->LastError(), Mismatch);
            EXPECT_FALSE(Exists(PackageFile())) << "a package that fails verification is deleted at once";
            EXPECT_FALSE(updater->TryInstall());
            EXPECT_TRUE(android->started.empty());
        }
        EXPECT_FALSE(Exists(PartFile()));
    }
}

TEST_F(ApkUpdaterTest, AFailedTransferShowsWhyAndLeavesNoPackage) {
    struct Case {
        const char* name;
        TestHttpResponse response;
        std::string error;  // empty: any "Download failed: " text
    };
    TestHttpResponse cut = Package();
    // The connection closes after a third of the body, although the answer began as a good one.
    cut.dropAfterBodyBytes = package.size() / 3;
    Case cases[] = {
        {"HTTP 404", TestHttpResponse::Text(404, "no such file"), "Download failed: HTTP 404"},
        {"HTTP 500", TestHttpResponse::Text(500, "boom"), "Download failed: HTTP 500"},
        {"closed mid-transfer", cut, ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a stale package on disk, which must be neither accepted at the start nor
        // left behind when the transfer fails.
        WriteFile(PackageFile(), "an old package that no longer verifies");
        ServePackage(c.response);
        Configure(static_cast<std::int64_t>(package.size()), digest);
        EXPECT_EQ(Download(), State::Failed);
        // The reason for a broken connection can vary, so only the prefix is checked then. With
        // position 0, rfind can match only at the very start of the text.
        if (!c.error.empty())
            EXPECT_EQ(updater->LastError(), c.error);
        else
            EXPECT_EQ(updater->LastError().rfind("Download failed: ", 0), 0u) << updater->LastError();
        EXPECT_FALSE(Exists(PackageFile()));
        EXPECT_FALSE(Exists(PartFile()));
        EXPECT_TRUE(app->log().Contains(LogLevel::Warning, "[ApkUpdater] " + updater->LastError()));
    }
}

TEST_F(ApkUpdaterTest, EveryAttemptStartsFromTheFirstByteAfterDeletingALeftoverTransferFile) {
    // The first 1000 bytes are genuine, so a resumed transfer could also end in a good package;
    // the request itself has to show that none took place.
    WriteFile(PartFile(), package.substr(0, 1000));  // left by a run that was killed
    TestHttpResponse slow = Package();
    slow.chunkBytes = 64 * 1024;
    slow.chunkDelaySeconds = 0.02;
    ServePackage(slow);
    Configure(static_cast<std::int64_t>(package.size()), digest);

    updater->StartDownload();
    // Checked before any pumping, so the deletion has to happen inside StartDownload itself.
    EXPECT_FALSE(Exists(PartFile())) << "deleted before the transfer starts";
    ASSERT_TRUE(PumpUntil([&] { return Settled(); }));
    EXPECT_EQ(updater->CurrentState(), State::ReadyToInstall);
    const auto requests = server.Requests();
    // One request without a Range header means that the whole package was asked for once.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Header("Range"), "") << "no resume";
    EXPECT_EQ(ReadFile(PackageFile()), package);
}

// The body is 4 MiB against 64 KiB announced, 64 times too long, sent once with its length in the
// header and once without.
TEST_F(ApkUpdaterTest, AServerSendingPastTheAnnouncedSizeIsCutOffThereAndFailsVerification) {
    struct Case {
        const char* name;
        bool announcesLength;  // with a Content-Length the client can refuse before the body
    };
    const std::int64_t announced = 64 * 1024;
    const std::string endless(4 * 1024 * 1024, 'x');
    for (const Case c : {Case{"streamed without a length", false}, Case{"longer Content-Length", true}}) {
        SCOPED_TRACE(c.name);
        TestHttpResponse r = TestHttpResponse::Text(200, endless, "application/octet-stream");
        r.sendContentLength = c.announcesLength;
        r.chunkBytes = 16 * 1024;
        ServePackage(r);
        // The digest is that of the first 64 KiB, so a file simply cut there would pass both the
        // size and the digest test. The attempt must fail because the server sent more, not
        // because the kept bytes look wrong.
        Configure(announced, Sha256::OfBuffer(endless.substr(0, announced)));
        std::uint64_t most = 0;
        // At each progress report, takes the larger of the updater's own count and the size of the
        // file on disk, so neither may pass the announced size.
        Subscription progressed = updater->OnProgress.Subscribe([&](float) {
            most = std::max(most, updater->BytesDownloaded());
            // With an error code, file_size does not throw when the transfer file is absent; that
            // sample is then left out.
            std::error_code ec;
            if (const auto n = std::filesystem::file_size(PartFile(), ec); !ec)
                most = std::max<std::uint64_t>(most, n);
        });
        EXPECT_EQ(Download(), State::Failed);
        progressed.Reset();
        EXPECT_EQ(updater->LastError(), Mismatch);
        EXPECT_LE(most, static_cast<std::uint64_t>(announced));
        EXPECT_FALSE(Exists(PackageFile()));
        EXPECT_FALSE(Exists(PartFile()));
    }
}

TEST_F(ApkUpdaterTest, NoAddressAndACancelledTransferFailWithTheirTexts) {
    // Without an address the attempt fails inside StartDownload, so no pumping is needed before
    // the checks.
    updater->Configure("", static_cast<std::int64_t>(package.size()), digest);
    updater->StartDownload();
    EXPECT_EQ(updater->CurrentState(), State::Failed);
    EXPECT_EQ(updater->LastError(), "No update URL configured.");

    TestHttpResponse slow = Package();
    // Small pieces with a pause between them stretch the transfer, so that the cancel arrives
    // while it is still running.
    slow.chunkBytes = 4096;
    slow.chunkDelaySeconds = 0.05;
    ServePackage(slow);
    Configure(static_cast<std::int64_t>(package.size()), digest);
    updater->StartDownload();
    // Waits for the first bytes, so a transfer that has really begun is cancelled, not one still
    // waiting for its answer.
    ASSERT_TRUE(PumpUntil([&] { return updater->BytesDownloaded() > 0; }));
    updater->CancelDownload();
    ASSERT_TRUE(PumpUntil([&] { return Settled(); }));
    EXPECT_EQ(updater->CurrentState(), State::Failed);
    EXPECT_EQ(updater->LastError(), "Download cancelled.");
    EXPECT_FALSE(Exists(PartFile()));
    EXPECT_FALSE(Exists(PackageFile()));
}

TEST_F(ApkUpdaterTest, AnUpdaterDestroyedMidTransferStopsItAndLeavesNoFile) {
    TestHttpResponse slow = Package();
    slow.chunkBytes = 4096;
    slow.chunkDelaySeconds = 0.05;
    ServePackage(slow);
    Configure(static_cast<std::int64_t>(package.size()), digest);
    updater->StartDownload();
    // Waits until the transfer file exists; otherwise its absence at the end would prove nothing.
    ASSERT_TRUE(PumpUntil([&] { return Exists(PartFile()); }));
    GameObject::Destroy(updater->gameObject());
    // The object is on its way out, so the fixture's pointer must not be used again.
    updater = nullptr;
    // The HTTP client is shared and outlives the updater, so its count of open transfers shows
    // whether the destroyed updater's one was stopped.
    ASSERT_TRUE(PumpUntil([&] { return HttpClient::Shared().InFlight() == 0; }));
    app->Step(3);
    EXPECT_FALSE(Exists(PartFile()));
    EXPECT_FALSE(Exists(PackageFile()));
}

// One verified package goes through all the cases. Below Android 8 (API level 26) no permission is
// asked for; from there on a refused or failing check opens the settings page instead of the
// installer and leaves the package ready for another try.
TEST_F(ApkUpdaterTest, InstallPermissionDependsOnTheAndroidVersion) {
    struct Case {
        const char* name;
        int sdk;
        bool mayInstall;
        std::string checkError;
        bool installs;
        // The expected calls in their order; a case without permission never asks for the file's
        // address.
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"Android 7 asks nothing", 25, false, "", true, {"getUriForFile", "startActivity"}},
        {"Android 8 with the permission",
         26,
         true,
         "",
         true,
         {"canRequestPackageInstalls", "getUriForFile", "startActivity"}},
        {"Android 8 without it opens settings",
         26,
         false,
         "",
         false,
         {"canRequestPackageInstalls", "startActivity"}},
        {"a failing check counts as no permission",
         33,
         true,
         "SecurityException",
         false,
         {"canRequestPackageInstalls", "startActivity"}},
    };
    WriteFile(PackageFile(), package);
    Configure(static_cast<std::int64_t>(package.size()), digest);
    ASSERT_TRUE(updater->CheckAlreadyDownloaded());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        android->sdk = c.sdk;
        android->mayInstall = c.mayInstall;
        android->permissionCheckError = c.checkError;
        // The recorded calls and intents add up over time, so they are emptied to compare this
        // case alone.
        android->calls.clear();
        android->started.clear();
        EXPECT_EQ(updater->TryInstall(), c.installs);
        EXPECT_EQ(android->calls, c.calls);
        // Each case starts exactly one activity, either the installer or the settings page.
        ASSERT_EQ(android->started.size(), 1u);
        if (c.installs) {
            EXPECT_EQ(android->started[0].action, "android.intent.action.VIEW");
        } else {
            EXPECT_EQ(android->started[0].action, "android.settings.MANAGE_UNKNOWN_APP_SOURCES");
            EXPECT_EQ(android->started[0].data, "package:com.example.carrom");
        }
        // The next case relies on this: TryInstall is called again without a new check or
        // download.
        EXPECT_EQ(updater->CurrentState(), State::ReadyToInstall);
        EXPECT_TRUE(Exists(PackageFile()));
    }
    EXPECT_TRUE(
        app->log().Contains("[ApkUpdater] CanRequestInstallPackages check failed: SecurityException"));
}

// A failed start of the installer also ends in Failed, but the file was verified and stays,
// whereas a file that fails verification is deleted.
TEST_F(ApkUpdaterTest, AnInstallerThatCannotStartFailsButKeepsTheVerifiedPackage) {
    WriteFile(PackageFile(), package);
    Configure(static_cast<std::int64_t>(package.size()), digest);
    ASSERT_TRUE(updater->CheckAlreadyDownloaded());
    android->startError = "ActivityNotFoundException";
    EXPECT_FALSE(updater->TryInstall());
    EXPECT_EQ(updater->CurrentState(), State::Failed);
    EXPECT_EQ(updater->LastError(), "Couldn't start the installer: ActivityNotFoundException");
    EXPECT_TRUE(Exists(PackageFile()));

    // The next attempt finds it on disk again.
    android->startError.clear();
    updater->StartDownload();
    EXPECT_EQ(updater->CurrentState(), State::ReadyToInstall);
    EXPECT_TRUE(updater->TryInstall());
    // Both the first check and the second attempt worked from the file on disk, so the server was
    // never asked.
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(ApkUpdaterTest, ASettingsPageThatCannotOpenIsLogged) {
    android->sdk = 26;
    android->mayInstall = false;
    android->startError = "ActivityNotFoundException";
    // Called on the class, with no configured package; a page that cannot open ends in a log line.
    ApkUpdater::OpenInstallPermissionSettings();
    EXPECT_TRUE(
        app->log().Contains("[ApkUpdater] OpenInstallPermissionSettings failed: ActivityNotFoundException"));
}

TEST_F(ApkUpdaterTest, ConfigureKeepsTheDigestTrimmedAndLowerCasedAndMakesTheUpdatesFolder) {
    // The surrounding whitespace goes and the letters become lower case, giving abcdef. Six digits
    // are too few for a SHA-256, yet Configure stores them; a wrong length shows up when a file is
    // verified.
    updater->Configure(PackageUrl(), 10, "  ABCdef \n");
    EXPECT_EQ(updater->ExpectedSha256(), "abcdef");
    EXPECT_TRUE(std::filesystem::is_directory(UpdatesDir()));
    EXPECT_EQ(updater->PackagePath(), PackageFile());
    EXPECT_EQ(updater->TransferPath(), PartFile());

    // A plain file at the place of the data directory makes it impossible to create a folder below
    // it.
    WriteFile(dataDir / "blocked", "a file where the folder should be");
    // Takes effect with the next Configure, which is where the folder is made. The failure is
    // logged as a warning there.
    updater->dataDirectory = dataDir / "blocked";
    updater->Configure(PackageUrl(), 10, digest);
    EXPECT_TRUE(app->log().Contains(LogLevel::Warning, "[ApkUpdater] Couldn't create updates dir: "));
}

}  // namespace
}  // namespace carrom::test

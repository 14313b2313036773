#pragma once
// ApkUpdater: downloads the announced application package into the app's private storage,
// checks it against the announced size and SHA-256 digest, and hands a verified package to
// Android's package installer (or opens the install-permission page first).
//
// Files: <data dir>/updates/update.apk, written through update.apk.part. A package that
// fails verification is deleted at once, and nothing opens the package before it verifies.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/OpResult.h"
#include "platform/net/HttpClient.h"

namespace carrom {

class ApkUpdater : public Component {
public:
    enum class State { Idle = 0, Downloading = 1, Verifying = 2, ReadyToInstall = 3, Failed = 4 };

    static constexpr const char* PackageFileName = "update.apk";
    static constexpr const char* TransferSuffix = ".part";
    static constexpr const char* PackageMimeType = "application/vnd.android.package-archive";
    // Bound of a transfer whose size was not announced: far above any real package, so a
    // server that never stops sending still ends.
    static constexpr std::int64_t UnannouncedSizeLimit = 4LL << 30;

    State CurrentState() const { return _state; }
    float Progress() const { return _progress; }  // 0..1 of the transfer
    std::uint64_t BytesDownloaded() const { return _bytesDownloaded; }
    const std::string& LastError() const { return _lastError; }

    Event<State> OnStateChanged;
    Event<float> OnProgress;

    // The persistent data directory; empty means StoragePaths::DataDir() at Configure.
    std::filesystem::path dataDirectory;
    // The client that runs the transfer; null means HttpClient::Shared().
    HttpClient* http = nullptr;

    // `sizeBytes` 0 or less: not announced (the size test is skipped).
    void Configure(const std::string& apkUrl, std::int64_t sizeBytes, const std::string& sha256);
    void StartDownload();
    // Aborts a running transfer; it fails with "Download cancelled.".
    void CancelDownload();
    bool CheckAlreadyDownloaded();
    bool HasReadyInstall() const;
    bool TryInstall();

    static bool CanRequestInstallPackages();
    static void OpenInstallPermissionSettings();

    const std::filesystem::path& PackagePath() const { return _packagePath; }
    std::filesystem::path TransferPath() const;
    const std::string& ExpectedSha256() const { return _expectedSha256; }
    std::int64_t ExpectedSizeBytes() const { return _expectedSize; }

    // Whitespace trimmed, lower-cased.
    static std::string NormalizeDigest(std::string_view sha256);
    // 64 lower-case hexadecimal digits.
    static bool IsSha256Hex(std::string_view digest);

    void Update() override;
    void OnDestroy() override;

private:
    static OpResult InstallApk(const std::filesystem::path& path);
    bool VerifyDownloadedFile() const;
    void OnTransferEnded(const HttpResponse& response);
    void SaveAndVerify();
    void CopyTransferProgress();
    void SetState(State state);
    void Fail(const std::string& message);
    void FailInstallOnly(const std::string& message);
    HttpClient& Http() const { return http ? *http : HttpClient::Shared(); }

    State _state = State::Idle;
    float _progress = 0;
    std::uint64_t _bytesDownloaded = 0;
    std::string _lastError;

    std::string _url;
    std::int64_t _expectedSize = 0;
    std::string _expectedSha256;
    std::filesystem::path _packagePath;

    std::optional<HttpRequestId> _transfer;
    DownloadProgress _latest;  // last report of the running transfer
    bool _cancelled = false;
    bool _verifyPending = false;  // verification runs on the frame after the transfer ends
    std::uint64_t _verifyFrame = 0;
};

const char* ApkUpdaterStateName(ApkUpdater::State state);

}  // namespace carrom

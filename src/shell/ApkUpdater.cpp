/*
 * Downloads an update package, checks its size and SHA-256 digest, and hands it to the Android
 * installer. Configure comes first, because it sets the address, the expected values and the
 * package path. StartDownload then begins a transfer, OnTransferEnded passes a good result to
 * SaveAndVerify, and Update does the hashing on a later frame and sets ReadyToInstall, which
 * TryInstall requires. The transfer handle and the pending-verification flag together mark an
 * attempt as running, and listeners follow it through the state and progress events.
 */
#include "shell/ApkUpdater.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/device/AndroidBridge.h"
#include "platform/media/Sha256.h"
#include "platform/storage/StoragePaths.h"

namespace carrom {
namespace {

constexpr const char* MismatchText =
    "The downloaded file didn't match what the server expects — please try again.";
// Android 8 (API level 26) brought the per-app permission to install packages.
constexpr int InstallPermissionSdk = 26;

// Takes the error code overload so that nothing is thrown; the outcome is dropped because this is
// only cleanup.
void RemoveQuietly(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

}  // namespace

// With no default case, a compiler can warn when a new state is left out. The last return covers
// values outside the enum.
const char* ApkUpdaterStateName(ApkUpdater::State state) {
    switch (state) {
        case ApkUpdater::State::Idle:
            return "Idle";
        case ApkUpdater::State::Downloading:
            return "Downloading";
        case ApkUpdater::State::Verifying:
            return "Verifying";
        case ApkUpdater::State::ReadyToInstall:
            return "ReadyToInstall";
        case ApkUpdater::State::Failed:
            return "Failed";
    }
    return "Idle";
}

// Makes digests comparable as plain strings: " AB12 " becomes "ab12". The casts to unsigned char
// are needed because isspace and tolower are undefined for negative char values.
std::string ApkUpdater::NormalizeDigest(std::string_view sha256) {
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!sha256.empty() && space(sha256.front())) sha256.remove_prefix(1);
    while (!sha256.empty() && space(sha256.back())) sha256.remove_suffix(1);
    std::string out(sha256);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Uppercase digits are refused, so text must pass through NormalizeDigest first.
bool ApkUpdater::IsSha256Hex(std::string_view digest) {
    return digest.size() == 64 && std::all_of(digest.begin(), digest.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Appends the suffix to the full file name instead of replacing the extension. The result lies
// beside the package, so the later rename stays within one directory.
std::filesystem::path ApkUpdater::TransferPath() const {
    return _packagePath.string() + TransferSuffix;
}

void ApkUpdater::Configure(const std::string& apkUrl, std::int64_t sizeBytes, const std::string& sha256) {
    _url = apkUrl;
    _expectedSize = sizeBytes;
    _expectedSha256 = NormalizeDigest(sha256);
    const std::filesystem::path dir =
        (dataDirectory.empty() ? StoragePaths::DataDir() : dataDirectory) / "updates";
    std::error_code ec;
    // An existing directory is not an error here. A real failure is only logged, and the path is
    // set regardless.
    std::filesystem::create_directories(dir, ec);
    if (ec) Log::Warning("[ApkUpdater] Couldn't create updates dir: {}", ec.message());
    _packagePath = dir / PackageFileName;
}

// Exact size when announced, then the digest of the whole file; no announced digest, or
// one that is not a SHA-256 at all, never verifies.
bool ApkUpdater::VerifyDownloadedFile() const {
    std::error_code ec;
    if (_packagePath.empty() || !std::filesystem::is_regular_file(_packagePath, ec)) return false;
    // A size of zero or less means none was announced, and the check rests on the digest alone.
    // When there is one, a wrong length is rejected without reading the whole file.
    if (_expectedSize >= 1) {
        const auto length = std::filesystem::file_size(_packagePath, ec);
        if (ec) {
            Log::Warning("[ApkUpdater] Verification failed: {}", ec.message());
            return false;
        }
        if (static_cast<std::int64_t>(length) != _expectedSize) return false;
    }
    if (!IsSha256Hex(_expectedSha256)) return false;
    const std::optional<std::string> digest = Sha256::OfFile(_packagePath);
    if (!digest) {
        Log::Warning("[ApkUpdater] Verification failed: cannot read {}", _packagePath.string());
        return false;
    }
    // An exact text comparison, which needs OfFile to give lowercase hex like the normalized
    // digest.
    return *digest == _expectedSha256;
}

// On a mismatch both the state and the file are left as they were, so StartDownload can simply
// carry on with a fresh transfer.
bool ApkUpdater::CheckAlreadyDownloaded() {
    if (!VerifyDownloadedFile()) return false;
    SetState(State::ReadyToInstall);
    return true;
}

// The file is looked up again because it may have been deleted since the state was set.
bool ApkUpdater::HasReadyInstall() const {
    std::error_code ec;
    return _state == State::ReadyToInstall && std::filesystem::is_regular_file(_packagePath, ec);
}

void ApkUpdater::StartDownload() {
    if (_transfer || _verifyPending) return;  // one attempt at a time
    if (_url.empty()) {
        Fail("No update URL configured.");
        return;
    }
    // A package left by an earlier run that still matches goes straight to ReadyToInstall without
    // network use.
    if (CheckAlreadyDownloaded()) return;

    // The leftovers of the previous attempt are cleared before the state event, so listeners do
    // not see old progress or an old error.
    _lastError.clear();
    _cancelled = false;
    _progress = 0;
    _bytesDownloaded = 0;
    _latest = {};
    SetState(State::Downloading);
    // Every attempt starts from the first byte.
    RemoveQuietly(TransferPath());

    HttpDownload download = HttpDownload::Of(_url, _packagePath);
    // Never more than the announced size reaches the disk.
    download.request.maxBodyBytes = _expectedSize >= 1 ? _expectedSize : UnannouncedSizeLimit;
    // The finished file stays at TransferPath, and SaveAndVerify moves it and reports a failed
    // move in its own words.
    download.moveIntoPlace = false;
    // The callbacks can arrive after this component is gone; they go through the Ref and do
    // nothing once it yields null.
    Ref<ApkUpdater> self(this);
    download.onProgress = [self](const DownloadProgress& p) {
        if (ApkUpdater* u = self.get()) u->_latest = p;
    };
    _transfer = Http().Download(std::move(download), [self](HttpResponse response) {
        if (ApkUpdater* u = self.get()) u->OnTransferEnded(response);
    });
}

// Does not change the state itself: OnTransferEnded reads the flag and reports the cancellation.
// StartDownload resets it for the next attempt.
void ApkUpdater::CancelDownload() {
    _cancelled = true;
    if (_transfer) Http().Abort(*_transfer);
}

// Prefers the total reported by the transfer and falls back to the announced size. With 30 bytes
// received, no reported total and 120 announced, progress is 0.25. With neither known it stays 0,
// and it is capped at 1 if more arrives than expected.
void ApkUpdater::CopyTransferProgress() {
    const std::int64_t total = _latest.total > 0 ? _latest.total : std::max<std::int64_t>(_expectedSize, 0);
    _bytesDownloaded = static_cast<std::uint64_t>(std::max<std::int64_t>(_latest.received, 0));
    _progress =
        total > 0 ? static_cast<float>(std::min(1.0, static_cast<double>(_latest.received) / total)) : 0;
}

void ApkUpdater::Update() {
    if (_verifyPending) {
        if (Time::frameCount == _verifyFrame) return;  // let this frame show "Verifying…"
        // Cleared before the result is announced, so a listener that calls StartDownload from the
        // state event is not turned away as already busy.
        _verifyPending = false;
        if (VerifyDownloadedFile())
            SetState(State::ReadyToInstall);
        else
            Fail(MismatchText);
        return;
    }
    if (!_transfer) return;
    CopyTransferProgress();
    OnProgress.Raise(_progress);
    if (_cancelled) Http().Abort(*_transfer);
}

// The handle is dropped first, which lets a listener start a new attempt from within the failure
// event. Cancellation is tested before the other outcomes, because an aborted transfer would
// otherwise be reported as a failed download.
void ApkUpdater::OnTransferEnded(const HttpResponse& response) {
    _transfer.reset();
    CopyTransferProgress();
    if (_cancelled) {
        Fail("Download cancelled.");
    } else if (response.limitExceeded) {
        // More than announced: whatever it is, it is not the announced package.
        Fail(MismatchText);
    } else if (!response.ok()) {
        Fail("Download failed: " + response.error);
    } else {
        SaveAndVerify();
    }
}

void ApkUpdater::SaveAndVerify() {
    SetState(State::Verifying);
    std::error_code ec;
    // Removing a file that does not exist sets no error, so a first download passes through here
    // normally.
    std::filesystem::remove(_packagePath, ec);
    if (!ec) std::filesystem::rename(TransferPath(), _packagePath, ec);
    if (ec) {
        RemoveQuietly(TransferPath());
        Fail("Couldn't save the downloaded update: " + ec.message());
        return;
    }
    // On the next frame, so that "Verifying…" is on screen while the file is hashed.
    _verifyPending = true;
    _verifyFrame = Time::frameCount;
}

// True means that the installer was started. Without the permission it opens the settings page and
// returns false, but the state stays ReadyToInstall, so the caller can try again once the user has
// allowed it.
bool ApkUpdater::TryInstall() {
    if (!HasReadyInstall()) return false;
    if (CanRequestInstallPackages()) {
        if (OpResult r = InstallApk(_packagePath); !r.ok) {
            FailInstallOnly("Couldn't start the installer: " + r.message);
            return false;
        }
        return true;
    }
    OpenInstallPermissionSettings();
    return false;
}

// Older systems have no per-app permission to ask about, so they count as allowed. A failed query
// counts as not allowed, which leads TryInstall to the settings page.
bool ApkUpdater::CanRequestInstallPackages() {
    AndroidBridge& android = AndroidBridge::Get();
    if (android.SDK_INT() < InstallPermissionSdk) return true;
    const BridgeValue<bool> allowed = android.canRequestPackageInstalls();
    if (!allowed.ok) {
        Log::Warning("[ApkUpdater] CanRequestInstallPackages check failed: {}", allowed.error);
        return false;
    }
    return allowed.value;
}

void ApkUpdater::OpenInstallPermissionSettings() {
    AndroidBridge& android = AndroidBridge::Get();
    AndroidIntent intent;
    intent.action = AndroidIntent::ACTION_MANAGE_UNKNOWN_APP_SOURCES;
    // The package URI points the settings page at this app instead of the list of all apps.
    intent.data = "package:" + android.getPackageName();
    if (OpResult r = android.startActivity(intent); !r.ok)
        Log::Warning("[ApkUpdater] OpenInstallPermissionSettings failed: {}", r.message);
}

// The installer is another app and cannot open a private path, so it gets a content URI and a read
// grant for it. The authority must match the file provider declared in the app's manifest. The
// new-task flag is what Android requires when an activity is started from a context that is not an
// activity.
OpResult ApkUpdater::InstallApk(const std::filesystem::path& path) {
    AndroidBridge& android = AndroidBridge::Get();
    const BridgeValue<std::string> uri =
        android.getUriForFile(android.getPackageName() + ".fileprovider", path.string());
    if (!uri.ok) return OpResult::Fail(uri.error);
    AndroidIntent intent;
    intent.action = AndroidIntent::ACTION_VIEW;
    intent.setDataAndType(uri.value, PackageMimeType);
    intent.addFlags(AndroidIntent::FLAG_GRANT_READ_URI_PERMISSION | AndroidIntent::FLAG_ACTIVITY_NEW_TASK);
    return android.startActivity(intent);
}

// The state is stored before the event, so listeners that query the updater see the new value.
void ApkUpdater::SetState(State state) {
    _state = state;
    OnStateChanged.Raise(state);
}

// Deletes the package as well, so a rejected file is not left for a later check. The error text is
// set before the event for listeners to read.
void ApkUpdater::Fail(const std::string& message) {
    _lastError = message;
    Log::Warning("[ApkUpdater] {}", message);
    RemoveQuietly(_packagePath);
    SetState(State::Failed);
}

// Keeps the package, since only the installer failed to start. The next StartDownload verifies it
// again and returns to ReadyToInstall without downloading.
void ApkUpdater::FailInstallOnly(const std::string& message) {
    _lastError = message;
    Log::Warning("[ApkUpdater] {}", message);
    SetState(State::Failed);
}

// Stops a running transfer so that it does not continue for a component that no longer exists.
void ApkUpdater::OnDestroy() {
    if (_transfer) Http().Abort(*_transfer);
    _transfer.reset();
}

}  // namespace carrom

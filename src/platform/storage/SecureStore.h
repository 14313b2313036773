#pragma once
// SecureStore: the user's credentials (tokens, saved passwords). Kept by the desktop's
// Secret Service through libsecret when one answers, otherwise in a file only the user can
// read (0600); always that file when the storage root is redirected (--profile), so two
// profiles never share a keyring entry. Never log what it holds.
#include <optional>
#include <string>
#include <string_view>

namespace carrom {

class SecureStore {
public:
    enum class Backend { SecretService, File };

    static std::optional<std::string> Get(std::string_view key);
    static bool Set(std::string_view key, std::string_view secret);
    // True when the key is gone afterwards (also when it was never there).
    static bool Delete(std::string_view key);

    // The backend in use; the first call probes the session bus (bounded by a short time-out).
    // CARROM_SECURE_STORE=file in the environment skips the probe.
    static Backend ActiveBackend();
    static const char* BackendName(Backend backend);
    // Forgets the probe result, so the next call probes again (tests, a changed session).
    static void ResetBackend();

    // Whether a Secret Service answers on the session bus within `timeoutMs`.
    static bool ProbeSecretService(int timeoutMs);
};

}  // namespace carrom

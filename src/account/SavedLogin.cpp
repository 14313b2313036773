/*
 * Keeps the login pre-fill, with the number in Settings and the password in SecureStore. Load,
 * Save and Clear each also remove a password left in the plain settings, Load by way of
 * MigratePlainPassword.
 */
#include "account/SavedLogin.h"

#include "platform/core/Log.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/Settings.h"

namespace carrom {

void SavedLogin::MigratePlainPassword() {
    if (!Settings::HasKey(PasswordKey)) return;
    const std::string plain = Settings::GetString(PasswordKey);
    // The plain copy goes even when the secure store refuses: a password must not stay in the clear.
    if (!plain.empty() && !SecureStore::Set(PasswordKey, plain))
        Log::Warning("[Login] The saved password could not be moved to secure storage; it was dropped");
    Settings::DeleteKey(PasswordKey);
    Settings::Save();
}

SavedLoginValues SavedLogin::Load() {
    MigratePlainPassword();
    SavedLoginValues out;
    out.phoneE164 = Settings::GetString(PhoneKey);
    // A missing password becomes an empty string, which callers read as none saved.
    out.password = SecureStore::Get(PasswordKey).value_or("");
    return out;
}

void SavedLogin::Save(std::string_view phoneE164, std::string_view password) {
    Settings::SetString(PhoneKey, phoneE164);
    Settings::DeleteKey(PasswordKey);
    // An empty password erases the stored one, so an old password is not paired with the new
    // number.
    if (password.empty()) {
        SecureStore::Delete(PasswordKey);
    } else if (!SecureStore::Set(PasswordKey, password)) {
        Log::Warning("[Login] The password could not be kept in secure storage; it will not be pre-filled");
    }
    Settings::Save();
}

void SavedLogin::SavePhoneOnly(std::string_view phoneE164) {
    // Clear deletes the number as well, so it must come before the new one is written.
    Clear();
    Settings::SetString(PhoneKey, phoneE164);
    Settings::Save();
}

void SavedLogin::Clear() {
    Settings::DeleteKey(PhoneKey);
    Settings::DeleteKey(PasswordKey);
    SecureStore::Delete(PasswordKey);
    Settings::Save();
}

}  // namespace carrom

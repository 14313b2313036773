#pragma once
// SavedLogin: the number and password last used on the login screen, kept only to pre-fill
// it. The number is plain settings; the password lives in SecureStore under the same key
// name an older build used in the plain settings, and such a left-over value is moved.
#include <string>
#include <string_view>

namespace carrom {

struct SavedLoginValues {
    std::string phoneE164;  // empty when none is saved
    std::string password;   // empty when none is saved
};

class SavedLogin {
public:
    static constexpr std::string_view PhoneKey = "SavedLoginPhone";
    static constexpr std::string_view PasswordKey = "SavedLoginPassword";

    // Moves a password an older build left in the plain settings, then reads both.
    static SavedLoginValues Load();
    static void Save(std::string_view phoneE164, std::string_view password);
    // Keeps only the number (a reset in progress); the password is forgotten.
    static void SavePhoneOnly(std::string_view phoneE164);
    static void Clear();
    // A plain-settings password is moved to SecureStore and deleted from the settings.
    static void MigratePlainPassword();
};

}  // namespace carrom

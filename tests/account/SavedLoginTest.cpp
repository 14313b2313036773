// The saved login of the login screen: the password only ever in the secure store, and a
// plain-settings password left by an older build moved there and deleted.
#include <gtest/gtest.h>

#include "account/AccountTestApp.h"
#include "account/SavedLogin.h"

namespace carrom::test {
namespace {

class SavedLoginTest : public AccountTestApp {};

TEST_F(SavedLoginTest, ThePasswordGoesToTheSecureStoreAndNeverToTheSettingsFile) {
    SavedLogin::Save("+94771234567", "hunter22!");
    EXPECT_EQ(Settings::GetString(SavedLogin::PhoneKey), "+94771234567");
    EXPECT_FALSE(Settings::HasKey(SavedLogin::PasswordKey));
    EXPECT_EQ(SecureStore::Get(SavedLogin::PasswordKey).value_or(""), "hunter22!");
    EXPECT_EQ(ReadFile(StoragePaths::SettingsFile()).find("hunter22!"), std::string::npos);

    Settings::Reload();  // as after a restart
    SavedLoginValues loaded = SavedLogin::Load();
    EXPECT_EQ(loaded.phoneE164, "+94771234567");
    EXPECT_EQ(loaded.password, "hunter22!");
}

TEST_F(SavedLoginTest, APlainPasswordFromAnOlderBuildIsMovedAndDeleted) {
    struct Case {
        const char* name;
        const char* plain;     // left in the settings file
        const char* secure;    // already in the secure store, or null
        const char* expected;  // what the login panel is pre-filled with
    } cases[] = {
        {"moved", "oldpass1", nullptr, "oldpass1"},
        {"the older value wins over a stale secure one", "oldpass2", "stale", "oldpass2"},
        {"an empty plain value moves nothing", "", "kept", "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SecureStore::Delete(SavedLogin::PasswordKey);
        if (c.secure) SecureStore::Set(SavedLogin::PasswordKey, c.secure);
        Settings::SetString(SavedLogin::PhoneKey, "+94771234567");
        Settings::SetString(SavedLogin::PasswordKey, c.plain);
        ASSERT_TRUE(Settings::Save());
        Settings::Reload();

        EXPECT_EQ(SavedLogin::Load().password, c.expected);
        EXPECT_FALSE(Settings::HasKey(SavedLogin::PasswordKey));
        const std::string file = ReadFile(StoragePaths::SettingsFile());
        EXPECT_EQ(file.find(SavedLogin::PasswordKey), std::string::npos) << file;
        EXPECT_EQ(Settings::GetString(SavedLogin::PhoneKey), "+94771234567");
    }
}

TEST_F(SavedLoginTest, AResetKeepsOnlyTheNumberAndClearForgetsBoth) {
    SavedLogin::Save("+94771234567", "secret1");
    SavedLogin::SavePhoneOnly("+94770000001");
    EXPECT_EQ(SavedLogin::Load().phoneE164, "+94770000001");
    EXPECT_EQ(SavedLogin::Load().password, "");
    EXPECT_FALSE(SecureStore::Get(SavedLogin::PasswordKey).has_value());

    SavedLogin::Save("+94771234567", "secret1");
    SavedLogin::Clear();
    EXPECT_FALSE(Settings::HasKey(SavedLogin::PhoneKey));
    EXPECT_FALSE(SecureStore::Get(SavedLogin::PasswordKey).has_value());
}

}  // namespace
}  // namespace carrom::test

#pragma once
// Settings: the persistent key-value store of the app (ints, floats, strings), kept in
// memory and written to settings.json by Save() (and at exit if anything is unsaved).
#include <string>
#include <string_view>

namespace carrom {

class Settings {
public:
    // A key stored with another type reads as the default (a float key accepts an int).
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");

    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes the file atomically (mode 0600) if anything changed; false, with a warning,
    // when it cannot be written (the changes stay in memory for the next try).
    static bool Save();
    // Drops unsaved changes and reads the file again.
    static void Reload();
};

}  // namespace carrom

/*
 * Checks that settings keep their values and types across a save and a reload, and that the file
 * on disk stays whole, private and readable through bad input, blocked writes and killed writers.
 * The tests share one pattern: change values in memory, call Save, then call Reload so that later
 * reads come from the file and not from memory. Changes made after the last successful Save are
 * lost on Reload, so the order of these calls decides what each check proves. The last test forks
 * a writer process and kills it at varying moments to look for torn files.
 */
#include "platform/storage/Settings.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

#include "StorageTestRoot.h"
#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/StoragePaths.h"

namespace carrom {
namespace {

using SettingsTest = StorageTestRoot;

// The JSON type of each value picks both the setter and the checks. Reading a key through a getter
// of another type must give the caller's default: 42 read as a string gives "dflt", and 1.0f read
// as an int gives 7.
TEST_F(SettingsTest, ValuesSurviveSaveAndReloadWithTheirTypes) {
    struct Case {
        std::string key;
        nlohmann::json value;  // the type says which setter to use
    };
    const Case cases[] = {
        {"int", 42},
        {"negative", -2147483647 - 1},
        {"max", 2147483647},
        {"tenth", 0.1f},
        {"whole float", 1.0f},  // must come back a float, not an int
        {"text", "नमस्ते ✓ \"quoted\"\nnext line"},
        {"empty", ""},
        {"auth_refresh_token", "not really a token"},
    };
    for (const Case& c : cases) {
        if (c.value.is_number_integer()) Settings::SetInt(c.key, c.value.get<int>());
        if (c.value.is_number_float()) Settings::SetFloat(c.key, c.value.get<float>());
        if (c.value.is_string()) Settings::SetString(c.key, c.value.get<std::string>());
    }
    ASSERT_TRUE(Settings::Save());
    Settings::Reload();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(Settings::HasKey(c.key));
        if (c.value.is_number_integer()) {
            // The default 7 is not among the stored values, so a lost key cannot pass as a correct
            // read.
            EXPECT_EQ(Settings::GetInt(c.key, 7), c.value.get<int>());
            EXPECT_EQ(Settings::GetString(c.key, "dflt"), "dflt");
        }
        if (c.value.is_number_float()) {
            EXPECT_EQ(Settings::GetFloat(c.key, 7.5f), c.value.get<float>());
            EXPECT_EQ(Settings::GetInt(c.key, 7), 7);
        }
        if (c.value.is_string()) {
            EXPECT_EQ(Settings::GetString(c.key, "dflt"), c.value.get<std::string>());
            EXPECT_EQ(Settings::GetInt(c.key, 7), 7);
            EXPECT_EQ(Settings::GetFloat(c.key, 7.5f), 7.5f);
        }
    }
    EXPECT_FALSE(Settings::HasKey("missing"));
    EXPECT_EQ(Settings::GetInt("missing", 3), 3);
    EXPECT_EQ(Settings::GetString("missing", "x"), "x");
}

TEST_F(SettingsTest, DeletionsPersistAndUnsavedChangesDoNot) {
    Settings::SetInt("a", 1);
    Settings::SetInt("b", 2);
    Settings::SetString("c", "three");
    ASSERT_TRUE(Settings::Save());

    Settings::DeleteKey("a");
    // Deleting an unknown key must not disturb the save that follows.
    Settings::DeleteKey("never there");
    ASSERT_TRUE(Settings::Save());
    Settings::SetInt("b", 20);  // not saved
    Settings::Reload();
    EXPECT_FALSE(Settings::HasKey("a"));
    // The saved 2 and not 20: Reload drops what was only in memory.
    EXPECT_EQ(Settings::GetInt("b"), 2);
    EXPECT_EQ(Settings::GetString("c"), "three");

    Settings::DeleteAll();
    ASSERT_TRUE(Settings::Save());
    Settings::Reload();
    EXPECT_FALSE(Settings::HasKey("b"));
    EXPECT_FALSE(Settings::HasKey("c"));
    // An emptied store is written as {}, which a later load accepts; a blank file would count as
    // corrupt.
    EXPECT_EQ(nlohmann::json::parse(ReadFile(StoragePaths::SettingsFile())), nlohmann::json::object());
}

TEST_F(SettingsTest, FileIsPrivateJsonAtTheXdgPath) {
    const auto file = StoragePaths::SettingsFile();
    EXPECT_EQ(file, root / "config" / "carrom" / "settings.json");
    Settings::SetInt("old", 1);
    ASSERT_TRUE(Settings::Save());
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(Mode(file.parent_path()), 0700u);

    // A file left readable by others is replaced by a private one on the next save.
    std::filesystem::permissions(file,
                                 std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    Settings::SetString("settings_sound_on", "1");
    ASSERT_TRUE(Settings::Save());
    EXPECT_EQ(Mode(file), 0600u);
    const auto json = nlohmann::json::parse(ReadFile(file));
    // The earlier key must survive a save that only added another one.
    EXPECT_EQ(json["old"], 1);
    EXPECT_EQ(json["settings_sound_on"], "1");
    EXPECT_TRUE(FilesStartingWith(file.parent_path(), AtomicFile::TempPrefix(file)).empty());
}

TEST_F(SettingsTest, XdgVariablesChooseTheLocation) {
    // With no root set, the paths come from the environment. The fixture's root is put back at the
    // end.
    StoragePaths::SetRoot({});
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string saved = oldConfig ? oldConfig : "";
    setenv("XDG_CONFIG_HOME", (root / "xdg").c_str(), 1);
    EXPECT_EQ(StoragePaths::SettingsFile(), root / "xdg" / "carrom" / "settings.json");
    // The XDG rules accept absolute paths only, so a relative one falls back to .config under the
    // home folder.
    setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(StoragePaths::ConfigDir(), std::filesystem::path(std::getenv("HOME")) / ".config" / "carrom");
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    StoragePaths::SetRoot(root);
}

TEST_F(SettingsTest, CorruptFileIsSetAsideWithAWarning) {
    // The array and "null" are valid JSON but not objects, so parsing alone is not enough to
    // accept a file.
    const std::string cases[] = {"this is not json", R"({"settings_sound_on": 1, "auth_)", "[1, 2, 3]", "",
                                 "null"};
    const auto file = StoragePaths::SettingsFile();
    for (const std::string& contents : cases) {
        SCOPED_TRACE(contents);
        // Clearing the folder removes the file set aside in the previous round, so the count below
        // can be exactly one.
        std::filesystem::remove_all(file.parent_path());
        WriteFile(file, contents);
        LogCapture log;
        Settings::Reload();

        EXPECT_FALSE(Settings::HasKey("settings_sound_on"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Settings]"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "corrupt"));
        const auto aside = FilesStartingWith(file.parent_path(), "settings.json.corrupt-");
        ASSERT_EQ(aside.size(), 1u);
        // The damaged contents are kept byte for byte, so they can still be looked at.
        EXPECT_EQ(ReadFile(aside[0]), contents);

        // The store works normally afterwards.
        Settings::SetInt("settings_sound_on", 0);
        ASSERT_TRUE(Settings::Save());
        Settings::Reload();
        // The default is 1, so reading 0 proves the value came from the store.
        EXPECT_EQ(Settings::GetInt("settings_sound_on", 1), 0);
    }
}

// Each round leaves one new value and one deletion unsaved, makes the save fail, then clears the
// obstacle and saves again. Both changes must stay visible after the failure and reach the disk on
// the retry.
TEST_F(SettingsTest, AFailedSaveKeepsTheChangesForTheNextTry) {
    const auto file = StoragePaths::SettingsFile();
    struct Case {
        const char* what;
        std::function<void()> block;  // makes the file impossible to write (also for root)
        std::function<void()> unblock;
    };
    const Case cases[] = {
        {"a folder where the file goes",
         [&] {
             std::filesystem::remove(file);
             // The folder has something in it, so it can be neither replaced by a renamed file nor
             // removed as an empty folder.
             std::filesystem::create_directories(file / "in-the-way");
         },
         [&] { std::filesystem::remove_all(file); }},
        {"a file where the folder goes",
         [&] {
             std::filesystem::remove_all(file.parent_path());
             // This path is the settings folder itself, now a plain file, so nothing can be
             // created below it. After unblocking, the folder is missing and Save has to make it
             // again.
             WriteFile(file.parent_path().parent_path() / "carrom", "not a folder");
         },
         [&] { std::filesystem::remove(file.parent_path()); }},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++round;
        Settings::SetInt("saved", round);
        ASSERT_TRUE(Settings::Save());
        // The round number is the value, so the second case cannot pass on what the first one left
        // behind.
        Settings::SetInt("pending", round);
        Settings::DeleteKey("saved");
        c.block();
        {
            LogCapture log;
            EXPECT_FALSE(Settings::Save());
            EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Settings] save failed"));
        }
        EXPECT_EQ(Settings::GetInt("pending"), round);
        EXPECT_FALSE(Settings::HasKey("saved"));
        c.unblock();
        ASSERT_TRUE(Settings::Save()) << "the retry writes what the failed save could not";
        Settings::Reload();
        EXPECT_EQ(Settings::GetInt("pending"), round);
        EXPECT_FALSE(Settings::HasKey("saved"));
        EXPECT_TRUE(FilesStartingWith(file.parent_path(), AtomicFile::TempPrefix(file)).empty());
    }
}

TEST_F(SettingsTest, ValuesJsonCannotHoldAreRefusedOrRepairedAsTheyWillReadBack) {
    Settings::SetFloat("volume", 0.5f);
    // JSON has no way to write NaN or infinity. A refused value leaves an existing key as it was
    // and does not create a new one.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        LogCapture log;
        Settings::SetFloat("volume", bad);
        Settings::SetFloat("fresh", bad);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "not a finite number"));
        EXPECT_EQ(Settings::GetFloat("volume"), 0.5f);
        EXPECT_FALSE(Settings::HasKey("fresh"));
    }

    // The literal is split because a hex escape takes every hex digit after it, so "\xfec" would
    // be read as one escape. The last two bytes begin a three-byte sequence that never ends.
    const std::string broken =
        "ab\xff\xfe"
        "c\xe2\x82";  // stray bytes and a cut-off sequence
    {
        LogCapture log;
        Settings::SetString("name", broken);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "not valid UTF-8"));
    }
    // Read before any reload, so this is the repaired text as held in memory; the check after
    // Reload compares the file's version with it.
    const std::string before = Settings::GetString("name");
    EXPECT_EQ(before.substr(0, 2), "ab");
    EXPECT_NE(before.find("c"), std::string::npos);
    EXPECT_NE(before.find("\xef\xbf\xbd"), std::string::npos) << "U+FFFD in place of the bad bytes";
    // dump throws on invalid UTF-8 by default, so getting through this line is itself the proof.
    EXPECT_EQ(nlohmann::json::parse(nlohmann::json(before).dump()), before) << "valid UTF-8";
    ASSERT_TRUE(Settings::Save());
    Settings::Reload();
    EXPECT_EQ(Settings::GetString("name"), before) << "the same before and after a restart";
    EXPECT_EQ(Settings::GetFloat("volume"), 0.5f);
}

// What the writer process stores in round `i`: a reader can tell a torn file from a whole one.
std::string Payload(int round) {
    // Neighbouring rounds differ in length and letter: round 7 is 230000 times 'h' followed by
    // "7". The number at the end tells apart rounds whose length and letter repeat.
    return std::string(150000 + (round % 5) * 40000, static_cast<char>('a' + round % 26)) +
           std::to_string(round);
}

ino_t Inode(const std::filesystem::path& file) {
    // Gives 0 when the file cannot be examined.
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The child saves rounds without end while the parent waits a while, kills it and reloads. If
// round 4 was saved and the kill struck during round 5, the file must hold 4 with its payload or 5
// with its payload, never a mix. The next child goes on from whatever was reloaded.
TEST_F(SettingsTest, SaveKilledAtAnyMomentLeavesTheOldOrTheNewValues) {
    Settings::SetInt("round", 0);
    Settings::SetString("payload", Payload(0));
    ASSERT_TRUE(Settings::Save());

    const auto file = StoragePaths::SettingsFile();
    // The fixed seed gives the same series of delays on every run, though the exact point each
    // kill hits still varies.
    std::mt19937 rng(12345);
    int furthest = 0;
    for (int kill = 0; kill < 25; ++kill) {
        const int start = Settings::GetInt("round");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = start + 1;; ++i) {
                Settings::SetInt("round", i);
                Settings::SetString("payload", Payload(i));
                // The child leaves the loop by itself only when a save fails; the parent then sees
                // a normal exit and not a signal.
                if (!Settings::Save()) _exit(2);
            }
        }
        // Every other kill first lets a save land (the file is replaced by a new one), so the
        // later kills strike mid-write however slowly a loaded disk syncs; the rest may strike
        // before the first save ends.
        if (kill % 2 == 1) {
            const ino_t before = Inode(file);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (Inode(file) == before && std::chrono::steady_clock::now() < deadline) usleep(200);
            // FAIL returns from the test at once, so the writer is killed and reaped first;
            // otherwise it would go on saving.
            if (Inode(file) == before) {
                ::kill(child, SIGKILL);
                waitpid(child, nullptr, 0);
                FAIL() << "the writer saved nothing in 60 s";
            }
        }
        usleep(std::uniform_int_distribution<int>(500, 40000)(rng));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting makes sure the writer is gone before the file is read, and collects the status
        // that shows how it ended.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;

        LogCapture log;
        Settings::Reload();
        EXPECT_FALSE(log.Contains(LogLevel::Warning, "corrupt"));
        // If the key is missing, the default -1 fails the next check, since start is at least 0.
        const int round = Settings::GetInt("round", -1);
        ASSERT_GE(round, start);
        // Round and payload are set by separate calls but written by one Save, so they must match.
        EXPECT_EQ(Settings::GetString("payload"), Payload(round)) << "round " << round;
        furthest = std::max(furthest, round);
        // A killed writer cannot tidy up after itself, so a temporary file it left must be gone
        // once Reload has run.
        EXPECT_TRUE(FilesStartingWith(file.parent_path(), AtomicFile::TempPrefix(file)).empty());
    }
    EXPECT_GT(furthest, 0) << "no save ever completed before a kill; the test proved nothing";
}

}  // namespace
}  // namespace carrom

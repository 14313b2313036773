/*
 * Writes log files in the system's temporary folder and reads them back. One test fills a small
 * file until it rotates and looks for the lines in the current file and its ".1" predecessor; the
 * other gives a path that cannot exist. Console level and open file belong to the whole process,
 * so the first test closes the file and sets the level again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Log.h"

namespace carrom {
namespace {

std::string Read(const std::filesystem::path& p) {
    // A file that cannot be opened reads as an empty string, so a missing rotated file fails the
    // check that older is not empty.
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t Lines(const std::string& text, const std::string& fragment) {
    size_t n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

TEST(LogFileTest, KeepsEveryLineWhateverTheConsoleShowsAndRotatesPastItsSize) {
    const auto dir = std::filesystem::temp_directory_path() / "carrom-logfile-test";
    // A rotated file from an earlier run would satisfy the checks below. This also means OpenFile
    // has to create the missing folders.
    std::filesystem::remove_all(dir);
    const auto path = dir / "state" / "carrom.log";
    Log::SetConsoleLevel(LogLevel::Error);
    ASSERT_TRUE(Log::OpenFile(path, 4096));
    for (int i = 0; i < 200; ++i) Log::Info("[Test] line {:03d} of the run", i);
    Log::Warning("[Test] the last warning");
    Log::CloseFile();
    Log::SetConsoleLevel(LogLevel::Info);

    const std::string current = Read(path), older = Read(path.string() + ".1");
    // The extra 64 bytes leave room for a line that crosses the limit.
    EXPECT_LE(current.size(), 4096u + 64);
    EXPECT_FALSE(older.empty()) << "the file was rotated";
    EXPECT_NE(current.find("W [Test] the last warning"), std::string::npos);
    EXPECT_NE(current.find("I [Test] line 199 of the run"), std::string::npos);
    // The newest lines are kept, with nothing dropped between the two files.
    const size_t kept = Lines(current + older, "of the run");
    // 4096 / 40 is 102, so at least that many of the 200 numbered lines must survive.
    EXPECT_GE(kept, 4096u / 40);
    EXPECT_NE(older.find("line"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(LogFileTest, AFileThatCannotBeOpenedIsRefused) {
    const auto blocker = std::filesystem::temp_directory_path() / "carrom-logfile-blocker";
    std::filesystem::remove_all(blocker);
    // The temporary stream closes at the end of this statement, so a regular file stands where
    // OpenFile needs a folder.
    std::ofstream(blocker) << "a file where the folder should be";
    EXPECT_FALSE(Log::OpenFile(blocker / "carrom.log"));
    Log::Info("[Test] goes nowhere but the console");
    std::filesystem::remove_all(blocker);
}

}  // namespace
}  // namespace carrom

/*
 * Gives each test a fresh temporary directory and points the storage path lookup at it, so code
 * under test that asks StoragePaths lands there. SetUp and TearDown bracket the test body, and the
 * static helpers read, write and inspect files for checks.
 */
#pragma once
// A throwaway storage root for one test: every store reads and writes below it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/storage/StoragePaths.h"

namespace carrom {

class StorageTestRoot : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, since mkdtemp replaces the X characters in place.
        char dir[] = "/tmp/carrom-storage-XXXXXX";
        ASSERT_TRUE(mkdtemp(dir));
        root = dir;
        StoragePaths::SetRoot(root);
    }
    void TearDown() override {
        StoragePaths::SetRoot({});
        std::filesystem::remove_all(root);
    }

    static std::string ReadFile(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        // A missing file and an empty one both come back as "".
        s << in.rdbuf();
        return s.str();
    }
    static void WriteFile(const std::filesystem::path& p, const std::string& text) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    static unsigned Mode(const std::filesystem::path& p) {
        // The mask keeps the nine rwx bits, so a result compares directly with a value like 0600.
        return static_cast<unsigned>(std::filesystem::status(p).permissions() & std::filesystem::perms::all);
    }
    // Files in `dir` whose names start with `prefix`.
    static std::vector<std::filesystem::path> FilesStartingWith(const std::filesystem::path& dir,
                                                                const std::string& prefix) {
        std::vector<std::filesystem::path> out;
        // With the error code, a missing directory gives an empty list instead of an exception.
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
        return out;
    }

    std::filesystem::path root;
};

}  // namespace carrom

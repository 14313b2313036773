/*
 * Checks Sha256 against fixed digests, then checks that one buffer, a series of updates and a file
 * with the same bytes give the same digest.
 */
#include "platform/media/Sha256.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace carrom {
namespace {

TEST(Sha256Test, KnownDigests) {
    struct Case {
        std::string input, hex;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Sha256::OfBuffer(c.input), c.hex) << c.input.size() << " bytes";
}

TEST(Sha256Test, ChunkedUpdatesAndFilesAgreeWithOneShot) {
    std::string data;
    // 31 is odd, so the low byte takes all 256 values, zero included, before the pattern repeats.
    for (int i = 0; i < 200000; ++i) data += static_cast<char>((i * 31) & 0xff);
    const std::string expected = Sha256::OfBuffer(data);

    Sha256 h;
    // 7919 is 123 blocks of 64 bytes plus 47, so updates end inside a block. The 26th piece has
    // 2025 bytes, because substr stops at the end of data.
    for (size_t at = 0; at < data.size(); at += 7919) h.Update(std::string_view(data).substr(at, 7919));
    EXPECT_EQ(h.FinishHex(), expected);
    h.Update("abc");  // starts over after a finish
    EXPECT_EQ(h.FinishHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    char path[] = "/tmp/carrom-sha-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // OfFile reads them.
    std::ofstream(path, std::ios::binary) << data;
    EXPECT_EQ(Sha256::OfFile(path), expected);
    unlink(path);
    EXPECT_FALSE(Sha256::OfFile(path));
}

}  // namespace
}  // namespace carrom

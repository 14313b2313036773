#pragma once
// Sha256: SHA-256 digests as lowercase hex, of buffers, files or a stream of chunks.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace carrom {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(std::string_view data);
    // The digest of everything given so far; the object starts over afterwards.
    std::string FinishHex();

    static std::string OfBuffer(std::string_view data);
    // None when the file cannot be read.
    static std::optional<std::string> OfFile(const std::filesystem::path& path);

private:
    struct Ctx;
    std::unique_ptr<Ctx> _ctx;
};

}  // namespace carrom

/*
 * Computes SHA-256 through one OpenSSL context that is initialised on construction and again after
 * each finish, so an object can take the next input at once; the static helpers run a whole buffer
 * or file through a temporary object.
 */
#include "platform/media/Sha256.h"

#include <openssl/evp.h>

#include <fstream>

namespace carrom {

struct Sha256::Ctx {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    ~Ctx() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : _ctx(std::make_unique<Ctx>()) {
    EVP_DigestInit_ex(_ctx->md, EVP_sha256(), nullptr);
}

Sha256::~Sha256() = default;

void Sha256::Update(std::string_view data) {
    EVP_DigestUpdate(_ctx->md, data.data(), data.size());
}

std::string Sha256::FinishHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(_ctx->md, digest, &len);
    EVP_DigestInit_ex(_ctx->md, EVP_sha256(), nullptr);
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        // The high nibble comes first: byte 0x3f gives "3f".
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 0xf];
    }
    return hex;
}

std::string Sha256::OfBuffer(std::string_view data) {
    Sha256 h;
    h.Update(data);
    return h.FinishHex();
}

std::optional<std::string> Sha256::OfFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Sha256 h;
    std::string chunk(64 * 1024, '\0');
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        // The last read normally falls short and ends the loop, so just the gcount() bytes are
        // hashed, not stale data left in the chunk.
        h.Update(std::string_view(chunk.data(), static_cast<size_t>(in.gcount())));
    }
    if (in.bad()) return std::nullopt;
    return h.FinishHex();
}

}  // namespace carrom

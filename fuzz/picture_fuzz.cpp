// libFuzzer target: a picture the player picks (avatar, invoice photo) through the bounded
// decode, the shrink, the centred square crop and the JPEG encoding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "account/AccountPictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    using namespace carrom;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto loaded = account_pictures::DecodeBounded(bytes, 64);
    if (!loaded.image) return 0;
    DecodedImage square = account_pictures::CropToSquare(*loaded.image, 16);
    (void)square.EncodeJpeg(85);
    (void)loaded.image->EncodeJpeg(85);
    return 0;
}

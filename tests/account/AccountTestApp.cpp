/*
 * Passes the network helpers on to the shared HttpClient and makes a one-colour JPEG in memory.
 */
#include "account/AccountTestApp.h"

#include "platform/media/DecodedImage.h"
#include "platform/net/HttpClient.h"

namespace carrom::test {

size_t HttpRequestsInFlight() {
    return HttpClient::Shared().InFlight();
}

void PollHttp() {
    HttpClient::Shared().Poll();
}

std::string TestPicture(int width, int height) {
    DecodedImage picture;
    picture.width = width;
    picture.height = height;
    // Four bytes per pixel; the cast comes first so the product is computed in size_t.
    picture.pixels.assign(static_cast<size_t>(width) * height * 4, 200);
    return picture.EncodeJpeg();
}

}  // namespace carrom::test

#include "platform/render/PngFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace carrom {

OpResult PngFile::Write(const std::string& path, int width, int height,
                        const std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4)
        return OpResult::Fail("no image to write");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), width, height,
                                                        32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return OpResult::Fail(SDL_GetError());
    int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) return OpResult::Fail("cannot write \"" + path + "\": " + IMG_GetError());
    return OpResult::Ok();
}

bool PngFile::Read(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return false;
    width = s->w;
    height = s->h;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[static_cast<size_t>(y) * width * 4],
                    static_cast<std::uint8_t*>(s->pixels) + y * s->pitch, static_cast<size_t>(width) * 4);
    SDL_FreeSurface(s);
    return true;
}

}  // namespace carrom

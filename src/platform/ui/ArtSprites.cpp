/*
 * Answers from a cache of sprites first and asks the installed source only for names not yet in
 * it.
 */
#include "platform/ui/ArtSprites.h"

#include <map>
#include <string>

namespace carrom {
namespace {

ArtSprites::Source& CurrentSource() {
    static ArtSprites::Source source;
    return source;
}

// std::less<> lets find take a string_view without building a string.
std::map<std::string, std::shared_ptr<Sprite>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<Sprite>, std::less<>> cache;
    return cache;
}

}  // namespace

void ArtSprites::SetSource(Source source) {
    CurrentSource() = std::move(source);
}

bool ArtSprites::HasSource() {
    return static_cast<bool>(CurrentSource());
}

std::shared_ptr<Sprite> ArtSprites::Get(std::string_view name) {
    if (auto it = Cache().find(name); it != Cache().end()) return it->second;
    if (!CurrentSource()) return nullptr;
    auto sprite = CurrentSource()(name);
    // A null result is not kept, so a later call asks again, perhaps with another source by then.
    if (sprite) Cache().emplace(std::string(name), sprite);
    return sprite;
}

}  // namespace carrom

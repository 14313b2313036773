/*
 * Reads the server settings from a built-in JSON asset and answers which addresses and key the
 * game should use. The parsed record is loaded on first use and kept until the asset is overridden
 * or reset. Each address getter first checks that the record exists, then picks the local, dev or
 * live set. In a development run, a command-line origin can replace the local addresses.
 */
#include "shell/ServerConfig.h"

#include <memory>

#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/net/Json.h"

namespace carrom {

CARROM_JSON_RECORD(ServerConfig, useLocalServerInEditor, devMode, devProductName, devPackageSuffix,
                   liveProductName, livePackageId, localHttpUrl, localWsUrl, liveHttpUrl, liveWsUrl,
                   devHttpUrl, devWsUrl, localAuthUrl, localAuthAnonKey, liveAuthUrl, liveAuthAnonKey,
                   devAuthUrl, devAuthAnonKey)

namespace detail {
extern const char* const ServerConfigAssetText;  // compiled in from assets/ServerConfig.json
}

namespace {

// The separate flag is needed because an override may itself be empty, which stands for a missing
// asset rather than for no override.
struct AssetState {
    bool overridden = false;
    std::optional<std::string> overrideText;
    std::unique_ptr<ServerConfig> loaded;
};

AssetState& State() {
    static AssetState s;
    return s;
}

std::optional<std::string> AssetText() {
    auto& s = State();
    if (s.overridden) return s.overrideText;
    return std::string(detail::ServerConfigAssetText);
}

std::string WithoutTrailingSlashes(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

bool IsDevelopmentRun() {
    // Without an application object this counts as an ordinary run.
    return Application::Instance && Application::Instance->options().dev;
}

// A development run may point the local origins at a reference server on another port
// ("--server http://host:port"); other builds ignore it.
std::optional<std::string> LocalServerOverride() {
    if (!IsDevelopmentRun()) return std::nullopt;
    const AppOptions& options = Application::Instance->options();
    std::optional<std::string> url;
    // The parsed server origin wins over "--local-server" when both are given.
    if (!options.serverOrigin.empty())
        url = options.serverOrigin;
    else
        url = options.Get("--local-server");
    if (!url) return std::nullopt;
    // Searching backwards from position 0 tests the prefix only. A rejected origin yields nothing,
    // so callers fall back to the asset's local address.
    if (url->rfind("http://", 0) != 0 && url->rfind("https://", 0) != 0) {
        Log::Warning("[ServerConfig] --server needs an http:// or https:// origin");
        return std::nullopt;
    }
    return WithoutTrailingSlashes(*url);
}

enum class Pair { Local, Dev, Live };

Pair Selected() {
    // Local is tested first, so it wins when the dev flag is also set.
    if (ServerConfig::UseLocalServer()) return Pair::Local;
    if (ServerConfig::UseDevServer()) return Pair::Dev;
    return Pair::Live;
}

}  // namespace

std::optional<ServerConfig> ServerConfig::Parse(std::string_view text) {
    return FromJson<ServerConfig>(text);
}

const ServerConfig* ServerConfig::Instance() {
    auto& s = State();
    // Only a successful parse is kept; after a failure each call tries again and logs again.
    if (s.loaded) return s.loaded.get();
    auto text = AssetText();
    if (!text) {
        Log::Error("[ServerConfig] No asset named \"{}\" was found among the built-in resources", AssetName);
        return nullptr;
    }
    auto parsed = Parse(*text);
    if (!parsed) {
        Log::Error("[ServerConfig] The built-in asset \"{}\" could not be read", AssetName);
        return nullptr;
    }
    s.loaded = std::make_unique<ServerConfig>(std::move(*parsed));
    return s.loaded.get();
}

void ServerConfig::OverrideAsset(std::optional<std::string> text) {
    auto& s = State();
    s.overridden = true;
    s.overrideText = std::move(text);
    // Dropping the record makes the next Instance call parse the new text. Pointers obtained
    // earlier become invalid here.
    s.loaded.reset();
}

void ServerConfig::ResetAsset() {
    auto& s = State();
    s.overridden = false;
    s.overrideText.reset();
    s.loaded.reset();
}

bool ServerConfig::UseLocalServer() {
    const ServerConfig* c = Instance();
    // The asset's flag alone is not enough: outside a development run it has no effect.
    return c && c->useLocalServerInEditor && IsDevelopmentRun();
}

bool ServerConfig::UseDevServer() {
    const ServerConfig* c = Instance();
    return c && c->devMode;
}

std::string ServerConfig::HttpUrl() {
    const ServerConfig* c = Instance();
    // A missing or unreadable asset gives an empty string rather than an error.
    if (!c) return {};
    switch (Selected()) {
        case Pair::Local:
            return LocalServerOverride().value_or(WithoutTrailingSlashes(c->localHttpUrl));
        case Pair::Dev:
            return WithoutTrailingSlashes(c->devHttpUrl);
        case Pair::Live:
            break;
    }
    return WithoutTrailingSlashes(c->liveHttpUrl);
}

std::string ServerConfig::WsUrl() {
    const ServerConfig* c = Instance();
    if (!c) return {};
    switch (Selected()) {
        case Pair::Local:
            if (auto http = LocalServerOverride()) return "ws" + http->substr(4);  // http→ws, https→wss
            return WithoutTrailingSlashes(c->localWsUrl);
        case Pair::Dev:
            return WithoutTrailingSlashes(c->devWsUrl);
        case Pair::Live:
            break;
    }
    return WithoutTrailingSlashes(c->liveWsUrl);
}

std::string ServerConfig::AuthUrl() {
    const ServerConfig* c = Instance();
    if (!c) return {};
    switch (Selected()) {
        case Pair::Local:
            // An overriding origin serves authentication as well as the game's HTTP calls.
            return LocalServerOverride().value_or(WithoutTrailingSlashes(c->localAuthUrl));
        case Pair::Dev:
            return WithoutTrailingSlashes(c->devAuthUrl);
        case Pair::Live:
            break;
    }
    return WithoutTrailingSlashes(c->liveAuthUrl);
}

std::string ServerConfig::AuthAnonKey() {
    const ServerConfig* c = Instance();
    if (!c) return {};
    switch (Selected()) {
        case Pair::Local:
            // The command-line origin does not change the key, so a server named there must accept
            // the asset's local one.
            return c->localAuthAnonKey;
        case Pair::Dev:
            return c->devAuthAnonKey;
        case Pair::Live:
            break;
    }
    return c->liveAuthAnonKey;
}

bool ServerConfig::DevMode() {
    // Reports the asset's flag, which can be true even while the local addresses are the ones in
    // use.
    return UseDevServer();
}
std::string ServerConfig::DevProductName() {
    const ServerConfig* c = Instance();
    return c ? c->devProductName : std::string();
}
std::string ServerConfig::DevPackageSuffix() {
    const ServerConfig* c = Instance();
    return c ? c->devPackageSuffix : std::string();
}
std::string ServerConfig::LiveProductName() {
    const ServerConfig* c = Instance();
    return c ? c->liveProductName : std::string();
}
std::string ServerConfig::LivePackageId() {
    const ServerConfig* c = Instance();
    return c ? c->livePackageId : std::string();
}

}  // namespace carrom

#pragma once
// ServerConfig: every server address of the client — the game server's REST and room
// origins and the auth service's address and public key — for live, dev and a local
// development server. Read from the built-in "ServerConfig" asset on first use.
#include <optional>
#include <string>
#include <string_view>

namespace carrom {

class ServerConfig {
public:
    bool useLocalServerInEditor = true;  // development runs (--dev) only; a shipped build never uses it
    bool devMode = false;                // the dev server pair instead of live
    std::string devProductName = "Carrom Dev";
    std::string devPackageSuffix = ".dev";
    std::string liveProductName;
    std::string livePackageId;  // empty keeps the project's own id
    // Bare origins: scheme, host, optional port, no path.
    std::string localHttpUrl = "http://127.0.0.1:2567";
    std::string localWsUrl = "ws://127.0.0.1:2567";
    std::string liveHttpUrl;
    std::string liveWsUrl;
    std::string devHttpUrl;
    std::string devWsUrl;
    // The auth service of each deployment: its base address and public anonymous key.
    std::string localAuthUrl = "http://127.0.0.1:2567";
    std::string localAuthAnonKey;
    std::string liveAuthUrl;
    std::string liveAuthAnonKey;
    std::string devAuthUrl;
    std::string devAuthAnonKey;

    static constexpr std::string_view AssetName = "ServerConfig";

    // The loaded asset, or none when it is missing (each read then tries again and logs again).
    static const ServerConfig* Instance();

    // True only in a development run (--dev) with useLocalServerInEditor set.
    static bool UseLocalServer();
    static bool UseDevServer();
    // The selected origins without trailing "/"; empty when the asset is missing.
    static std::string HttpUrl();
    static std::string WsUrl();
    static std::string AuthUrl();
    static std::string AuthAnonKey();

    static bool DevMode();
    static std::string DevProductName();
    static std::string DevPackageSuffix();
    static std::string LiveProductName();
    static std::string LivePackageId();

    // Reads settings from asset text; none when it is not a JSON object of settings.
    static std::optional<ServerConfig> Parse(std::string_view text);
    // Replaces the built-in asset text (none: no asset) and forgets the loaded one; tests.
    static void OverrideAsset(std::optional<std::string> text);
    // Back to the built-in asset, loaded again on the next read.
    static void ResetAsset();
};

}  // namespace carrom

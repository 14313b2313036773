#pragma once
// WebSocket (ws and wss, TLS verified) and a small HTTP POST for matchmaking, both on
// one I/O context that the main loop polls: no threads of our own, every callback
// runs inside NetIo::Poll().
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace carrom {

namespace NetIo {
// Runs every ready I/O completion without blocking.
void Poll();
}  // namespace NetIo

struct NetUrl {
    bool tls = false;
    bool websocket = false;
    std::string host;
    std::string port;
    std::string target;  // path and query, at least "/"
};
// Accepts ws://, wss://, http:// and https:// addresses.
std::optional<NetUrl> ParseNetUrl(std::string_view url);
// An identifier as one path segment of a URL.
std::string PercentEncode(std::string_view segment);

// Close code reported when a connection ends without a closing handshake.
inline constexpr int CloseAbnormal = 1006;

class WebSocket {
public:
    struct Handlers {
        std::function<void()> onOpen;
        std::function<void(std::string_view)> onMessage;
        // Called once for every ending: the peer's close code, or 1006 with what went wrong.
        std::function<void(int code, const std::string& reason)> onClose;
    };

    static constexpr size_t MaxMessageBytes = 8u << 20;

    static std::unique_ptr<WebSocket> Create();
    virtual ~WebSocket() = default;

    virtual void Connect(const std::string& url, Handlers handlers) = 0;
    virtual void Send(std::string binary) = 0;
    // Starts the closing handshake.
    virtual void Close(int code) = 0;
    // Drops the connection at once, without a handshake, as a lost network would.
    virtual void Abort() = 0;
    virtual bool IsOpen() const = 0;
};

struct NetHttpResponse {
    bool completed = false;  // an answer arrived (whatever its status)
    int status = 0;
    std::string body;
    std::string error;
};

// POSTs a JSON body, with "Authorization: Bearer <bearer>" when one is given; `done` runs from
// NetIo::Poll(). The answer body is capped at 1 MiB.
void HttpPostJson(const std::string& url, std::string body, std::function<void(NetHttpResponse)> done,
                  double timeoutSeconds = 15, const std::string& bearer = {});

}  // namespace carrom

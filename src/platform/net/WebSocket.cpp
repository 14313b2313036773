// The only translation unit that includes Beast: it is slow to compile.
#include <utility>  // before Asio: Boost 1.74 with g++ 12 in C++20 needs it

#include "platform/net/WebSocket.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <deque>

namespace carrom {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {

// One context serves the sockets, resolvers and posted callbacks here, built on first use.
// Completions wait in it until NetIo::Poll() runs them.
asio::io_context& Io() {
    static asio::io_context io;
    return io;
}

// The lambda configures the context once, before its first use. Verification is required and
// starts from the system's certificate paths. It does not compare host names, so each connection
// adds that check itself before its handshake.
ssl::context& TlsContext() {
    static ssl::context ctx = [] {
        ssl::context c(ssl::context::tls_client);
        c.set_default_verify_paths();
        c.set_verify_mode(ssl::verify_peer);
        return c;
    }();
    return ctx;
}

// Numeric hosts resolve without the resolver (whose asynchronous form runs a thread).
template <typename Done>
void Resolve(const std::string& host, const std::string& port, std::shared_ptr<tcp::resolver> resolver,
             Done done) {
    boost::system::error_code ec;
    auto address = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (!ec) {
        unsigned long p = std::strtoul(port.c_str(), nullptr, 10);
        std::vector<tcp::endpoint> eps{tcp::endpoint(address, static_cast<unsigned short>(p))};
        // Posted rather than called directly, so done runs from a later poll on this path just as
        // it does after a real lookup.
        asio::post(Io(), [done, eps] { done(boost::system::error_code{}, eps); });
        return;
    }
    // The callback holds the resolver because destroying it would cancel the lookup. When the
    // lookup fails, done gets the error and an empty list.
    resolver->async_resolve(host, port,
                            [done, resolver](boost::system::error_code e, tcp::resolver::results_type r) {
                                std::vector<tcp::endpoint> eps;
                                for (auto& entry : r) eps.push_back(entry.endpoint());
                                done(e, eps);
                            });
}

// Puts the host name into the TLS hello, so a server with several names can choose the matching
// certificate. It must run before the handshake starts. On failure ec takes OpenSSL's queued
// error.
bool SetupTls(SSL* ssl, const std::string& host, boost::system::error_code& ec) {
    if (!SSL_set_tlsext_host_name(ssl, host.c_str())) {
        ec = beast::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category());
        return false;
    }
    return true;
}

// ---- WebSocket session, plain or TLS ----

class SessionBase {
public:
    virtual ~SessionBase() = default;
    virtual void Start(const NetUrl& url) = 0;
    virtual void Send(std::string bytes) = 0;
    virtual void Close(int code) = 0;
    virtual void Abort() = 0;
    // Set before Start and emptied by End, so nothing is called back once the ending is reported.
    WebSocket::Handlers handlers;
    // True from the finished WebSocket handshake until End.
    bool open = false;
    // Set once and never cleared. Completions that arrive late test it and return without touching
    // the session.
    bool ended = false;

    // Every ending passes through here, and the first one wins: if a failed write and a failed
    // read both report, the second call returns at once.
    void End(int code, const std::string& reason) {
        if (ended) return;
        ended = true;
        open = false;
        // The callback is moved to a local before handlers is cleared, so it survives its own call
        // even if it destroys the owning socket. Clearing also releases whatever the handlers
        // captured. Both flags are already set by then, so an Abort from inside the callback does
        // nothing.
        auto onClose = std::move(handlers.onClose);
        handlers = {};
        if (onClose) onClose(code, reason);
    }
};

// Tls selects the stream type at compile time. Control runs from Start through Resolve, OnConnect,
// the TLS handshake if there is one, and Upgrade into the ReadNext loop, while Send feeds a
// separate write chain. Each pending operation captures a shared_ptr to the session, so it can
// outlive its owner until the last completion has run. For the same reason it must be created with
// make_shared.
template <bool Tls>
class Session final : public SessionBase, public std::enable_shared_from_this<Session<Tls>> {
    using Lowest = beast::tcp_stream;
    using Stream =
        std::conditional_t<Tls, websocket::stream<beast::ssl_stream<Lowest>>, websocket::stream<Lowest>>;

public:
    Session() : _ws(MakeStream()), _resolver(std::make_shared<tcp::resolver>(Io())) {}

    void Start(const NetUrl& url) override {
        _url = url;
        auto self = this->shared_from_this();
        Resolve(url.host, url.port, _resolver,
                [self](boost::system::error_code ec, std::vector<tcp::endpoint> eps) {
                    if (ec || eps.empty())
                        return self->Fail("resolve failed: " + (ec ? ec.message() : "no address"));
                    // This deadline starts after the lookup and covers both the TCP connect and
                    // the TLS handshake, since nothing changes it until Upgrade.
                    beast::get_lowest_layer(self->_ws).expires_after(std::chrono::seconds(15));
                    beast::get_lowest_layer(self->_ws).async_connect(
                        eps,
                        [self](boost::system::error_code e, const tcp::endpoint&) { self->OnConnect(e); });
                });
    }

    void Send(std::string bytes) override {
        // Messages sent before the connection opens or after Close are dropped, not kept for
        // later.
        if (!open || _closing) return;
        _queue.push_back(std::move(bytes));
        // The message being written stays at the front of the queue, so a size of 1 means no write
        // was running. A second Send during that write makes the size 2 and only queues, because
        // Beast allows one write at a time.
        if (_queue.size() == 1) WriteNext();
    }

    void Close(int code) override {
        if (ended) return;
        // Without an open WebSocket there is no closing handshake to make, so the connection is
        // dropped and onClose gets 1006 instead of the given code.
        if (!open) return Abort();
        if (_closing) return;
        // Blocks further sends and a second async_close while the handshake runs.
        _closing = true;
        auto self = this->shared_from_this();
        _ws.async_close(websocket::close_reason(static_cast<std::uint16_t>(code)),
                        [self](boost::system::error_code) {
                            // The read loop reports the ending with the peer's code.
                        });
    }

    // Closing the socket cancels the pending operations, whose handlers later find ended set and
    // return. onClose runs inside this call, not from a later poll.
    void Abort() override {
        if (ended) return;
        boost::system::error_code ec;
        beast::get_lowest_layer(_ws).socket().close(ec);
        End(CloseAbnormal, "connection dropped");
    }

private:
    static Stream MakeStream() {
        if constexpr (Tls)
            return Stream(Io(), TlsContext());
        else
            return Stream(Io());
    }

    // Ends the session from a failed step: closes the socket, then reports 1006 with the reason.
    // After an earlier ending the report is ignored.
    void Fail(const std::string& why) {
        boost::system::error_code ec;
        beast::get_lowest_layer(_ws).socket().close(ec);
        End(CloseAbnormal, why);
    }

    void OnConnect(boost::system::error_code ec) {
        // An Abort during the lookup or the connect has already reported the ending, so the new
        // connection is simply let go.
        if (ended) return;
        if (ec) return Fail("connect failed: " + ec.message());
        auto self = this->shared_from_this();
        if constexpr (Tls) {
            auto& tls = _ws.next_layer();
            if (!SetupTls(tls.native_handle(), _url.host, ec))
                return Fail("TLS setup failed: " + ec.message());
            // Requires the certificate to match the host from the URL. Without it, a valid
            // certificate for some other host would be accepted.
            tls.set_verify_callback(ssl::host_name_verification(_url.host));
            tls.async_handshake(ssl::stream_base::client, [self](boost::system::error_code e) {
                if (self->ended) return;
                if (e) return self->Fail("TLS handshake failed: " + e.message());
                self->Upgrade();
            });
        } else {
            Upgrade();
        }
    }

    void Upgrade() {
        // The stream's 15-second deadline must go before the WebSocket timers take over, or it
        // would cut off a healthy connection.
        beast::get_lowest_layer(_ws).expires_never();
        websocket::stream_base::timeout timeout =
            websocket::stream_base::timeout::suggested(beast::role_type::client);
        timeout.handshake_timeout = std::chrono::seconds(15);
        // With pings on, Beast sends one after half this time without traffic, about 10 seconds. A
        // quiet peer that still answers stays connected, and a silent one is dropped at about 20.
        timeout.idle_timeout = std::chrono::seconds(20);
        timeout.keep_alive_pings = true;
        _ws.set_option(timeout);
        // The limit is 8 << 20, or 8388608 bytes. A larger incoming message fails the read and so
        // ends the session.
        _ws.read_message_max(WebSocket::MaxMessageBytes);
        _ws.binary(true);
        // Each message goes out as a single frame.
        _ws.auto_fragment(false);
        std::string hostHeader = _url.host;
        // The port is named only when it differs from the scheme's default: wss on 443 sends
        // "example.com", on 8443 "example.com:8443".
        bool defaultPort = (Tls && _url.port == "443") || (!Tls && _url.port == "80");
        if (!defaultPort) hostHeader += ":" + _url.port;
        auto self = this->shared_from_this();
        _ws.async_handshake(hostHeader, _url.target, [self](boost::system::error_code e) {
            if (self->ended) return;
            if (e) return self->Fail("WebSocket handshake failed: " + e.message());
            // Set before onOpen so that the handler can already send.
            self->open = true;
            if (self->handlers.onOpen) self->handlers.onOpen();
            // onOpen may have aborted the session, in which case no read may start.
            if (!self->ended) self->ReadNext();
        });
    }

    // Keeps exactly one read pending: each completion handles its message and then starts the
    // next. That read also keeps the session alive while it is open.
    void ReadNext() {
        auto self = this->shared_from_this();
        _ws.async_read(_buffer, [self](boost::system::error_code ec, size_t) {
            if (self->ended) return;
            if (ec) {
                // Once the peer's close frame is in, its code stands even if the closing handshake
                // then fails: a keep-alive timer that fired just before it came ends the handshake
                // as a time-out.
                auto reason = self->_ws.reason();
                if (ec == websocket::error::closed || reason.code != websocket::close_code::none) {
                    // 1005 is the protocol's code for a close frame that carried no status. A
                    // frame with 1000 is reported as 1000.
                    int code =
                        reason.code == websocket::close_code::none ? 1005 : static_cast<int>(reason.code);
                    return self->End(code, std::string(reason.reason.c_str()));
                }
                return self->Fail(ec.message());
            }
            // The message is copied out so the buffer can be emptied for the next read. onMessage
            // gets a view of this local copy, valid only during the call.
            std::string data = beast::buffers_to_string(self->_buffer.data());
            self->_buffer.consume(self->_buffer.size());
            if (self->handlers.onMessage) self->handlers.onMessage(data);
            // The handler may have ended the session, so this is checked again before reading on.
            if (!self->ended) self->ReadNext();
        });
    }

    void WriteNext() {
        auto self = this->shared_from_this();
        // The write reads straight from the front string, so that string must stay in place until
        // completion. Adding to the back of a deque does not move the existing elements.
        _ws.async_write(asio::buffer(_queue.front()), [self](boost::system::error_code ec, size_t) {
            if (self->ended) return;
            if (ec) return self->Fail("send failed: " + ec.message());
            self->_queue.pop_front();
            // Once Close has started, messages still waiting in the queue are not sent.
            if (!self->_queue.empty() && !self->_closing) self->WriteNext();
        });
    }

    Stream _ws;
    std::shared_ptr<tcp::resolver> _resolver;
    NetUrl _url;
    beast::flat_buffer _buffer;
    // The front element is the one being written; the rest wait in sending order.
    std::deque<std::string> _queue;
    bool _closing = false;
};

class BeastWebSocket final : public WebSocket {
public:
    ~BeastWebSocket() override {
        if (_session) {
            // Handlers are cleared first, so the Abort below cannot call back into an owner that
            // is being destroyed.
            _session->handlers = {};
            _session->Abort();
        }
    }

    void Connect(const std::string& url, Handlers handlers) override {
        auto parsed = ParseNetUrl(url);
        if (!parsed) {
            if (handlers.onClose) {
                auto onClose = handlers.onClose;
                // A bad address is reported from a later poll, so onClose never runs inside
                // Connect itself.
                asio::post(Io(), [onClose, url] { onClose(CloseAbnormal, "bad address: " + url); });
            }
            return;
        }
        if (parsed->tls)
            _session = std::make_shared<Session<true>>();
        else
            _session = std::make_shared<Session<false>>();
        _session->handlers = std::move(handlers);
        _session->Start(*parsed);
    }
    void Send(std::string binary) override {
        if (_session) _session->Send(std::move(binary));
    }
    void Close(int code) override {
        if (_session) _session->Close(code);
    }
    void Abort() override {
        if (_session) _session->Abort();
    }
    bool IsOpen() const override { return _session && _session->open; }

private:
    // Shared with the session's pending operations, which may hold it a little longer than this
    // object does.
    std::shared_ptr<SessionBase> _session;
};

// ---- HTTP POST ----

template <bool Tls>
class HttpPost final : public std::enable_shared_from_this<HttpPost<Tls>> {
    using Stream = std::conditional_t<Tls, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

public:
    // Builds the whole request before any network work. The timeout is cut to whole milliseconds,
    // so 1.5 seconds becomes 1500.
    HttpPost(NetUrl url, std::string body, std::function<void(NetHttpResponse)> done, double timeout,
             const std::string& bearer)
        : _stream(MakeStream()),
          _resolver(std::make_shared<tcp::resolver>(Io())),
          _url(std::move(url)),
          _done(std::move(done)),
          _timeout(std::chrono::milliseconds(static_cast<long>(timeout * 1000))) {
        _request.method(http::verb::post);
        _request.target(_url.target);
        bool defaultPort = (Tls && _url.port == "443") || (!Tls && _url.port == "80");
        _request.set(http::field::host, defaultPort ? _url.host : _url.host + ":" + _url.port);
        _request.set(http::field::content_type, "application/json");
        _request.set(http::field::accept, "application/json");
        if (!bearer.empty()) _request.set(http::field::authorization, "Bearer " + bearer);
        _request.body() = std::move(body);
        // Sets Content-Length from the body, so it must come after the body is in place.
        _request.prepare_payload();
        // A response body over 1048576 bytes fails the read and is delivered as an error.
        _parser.body_limit(1u << 20);
    }

    void Start() {
        auto self = this->shared_from_this();
        // A single deadline, not renewed by later steps, covers the rest of the exchange. With 15
        // seconds, a lookup that takes 4 leaves 11 for connect, TLS, request and response.
        beast::get_lowest_layer(_stream).expires_after(_timeout);
        Resolve(_url.host, _url.port, _resolver,
                [self](boost::system::error_code ec, std::vector<tcp::endpoint> eps) {
                    if (ec || eps.empty())
                        return self->Finish("resolve failed: " + (ec ? ec.message() : "no address"));
                    beast::get_lowest_layer(self->_stream)
                        .async_connect(eps, [self](boost::system::error_code e, const tcp::endpoint&) {
                            self->OnConnect(e);
                        });
                });
    }

private:
    static Stream MakeStream() {
        if constexpr (Tls)
            return Stream(Io(), TlsContext());
        else
            return Stream(Io());
    }

    void OnConnect(boost::system::error_code ec) {
        if (ec) return Finish("connect failed: " + ec.message());
        auto self = this->shared_from_this();
        if constexpr (Tls) {
            // Server name and host check must both be set before the handshake, which uses them.
            if (!SetupTls(_stream.native_handle(), _url.host, ec))
                return Finish("TLS setup failed: " + ec.message());
            _stream.set_verify_callback(ssl::host_name_verification(_url.host));
            _stream.async_handshake(ssl::stream_base::client, [self](boost::system::error_code e) {
                if (e) return self->Finish("TLS handshake failed: " + e.message());
                self->Write();
            });
        } else {
            Write();
        }
    }

    // Sends the request, then reads one full response. Request, buffer and parser are members
    // because the operations use them after this method returns.
    void Write() {
        auto self = this->shared_from_this();
        http::async_write(_stream, _request, [self](boost::system::error_code ec, size_t) {
            if (ec) return self->Finish("request failed: " + ec.message());
            http::async_read(self->_stream, self->_buffer, self->_parser,
                             [self](boost::system::error_code e, size_t) {
                                 if (e) return self->Finish("response failed: " + e.message());
                                 NetHttpResponse r;
                                 // Any complete answer counts, a 404 or 500 included; callers must
                                 // look at status for success.
                                 r.completed = true;
                                 r.status = static_cast<int>(self->_parser.get().result_int());
                                 r.body = std::move(self->_parser.get().body());
                                 self->Deliver(std::move(r));
                             });
        });
    }

    // The failure path: completed stays false and status 0, and only error is filled.
    void Finish(const std::string& error) {
        NetHttpResponse r;
        r.error = error;
        Deliver(std::move(r));
    }

    // Success and failure both end here. Socket errors go into ec and are ignored, because the
    // socket may never have connected and the callback must still run.
    void Deliver(NetHttpResponse r) {
        boost::system::error_code ec;
        beast::get_lowest_layer(_stream).socket().shutdown(tcp::socket::shutdown_both, ec);
        beast::get_lowest_layer(_stream).socket().close(ec);
        // Moving the callback to a local releases its captures as soon as it returns.
        if (auto done = std::move(_done)) done(std::move(r));
    }

    Stream _stream;
    std::shared_ptr<tcp::resolver> _resolver;
    NetUrl _url;
    std::function<void(NetHttpResponse)> _done;
    std::chrono::milliseconds _timeout;
    http::request<http::string_body> _request;
    http::response_parser<http::string_body> _parser;
    beast::flat_buffer _buffer;
};

}  // namespace

void NetIo::Poll() {
    auto& io = Io();
    // poll() leaves the context stopped when it runs out of work. Without the restart, later polls
    // would return at once and run nothing.
    io.restart();
    io.poll();
}

std::optional<NetUrl> ParseNetUrl(std::string_view url) {
    NetUrl out;
    std::string_view rest;
    // Matches the scheme exactly, case included, and sets rest only on a match.
    auto take = [&](std::string_view scheme) {
        if (url.substr(0, scheme.size()) != scheme) return false;
        rest = url.substr(scheme.size());
        return true;
    };
    if (take("ws://") || take("http://"))
        out.tls = false;
    else if (take("wss://") || take("https://"))
        out.tls = true;
    else
        return std::nullopt;
    out.websocket = url[0] == 'w';
    size_t slash = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, slash);
    out.target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    // A query directly after the host still needs a path: "?a=1" becomes "/?a=1".
    if (!out.target.empty() && out.target[0] == '?') out.target = "/" + out.target;
    // Addresses with user information, as in "user@host", are refused.
    if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
    // A bracketed IPv6 address contains colons itself, so the port is sought only after the
    // bracket: "[::1]:8080" gives host "::1" and port "8080".
    if (authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        out.host = std::string(authority.substr(1, close - 1));
        authority = authority.substr(close + 1);
        if (!authority.empty() && authority.front() == ':') out.port = std::string(authority.substr(1));
    } else {
        size_t colon = authority.rfind(':');
        out.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) out.port = std::string(authority.substr(colon + 1));
    }
    if (out.host.empty()) return std::nullopt;
    // Applies to a missing port and to an empty one, as in "host:".
    if (out.port.empty()) out.port = out.tls ? "443" : "80";
    for (char c : out.port)
        if (c < '0' || c > '9') return std::nullopt;
    return out;
}

// Works byte by byte, so each byte of a multi-byte character is escaped separately. A slash
// becomes "%2F" and cannot split the path segment.
std::string PercentEncode(std::string_view segment) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps c >> 4 within 0 to 15 for bytes above 127, as the table index
    // requires.
    for (unsigned char c : segment) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::unique_ptr<WebSocket> WebSocket::Create() {
    return std::make_unique<BeastWebSocket>();
}

void HttpPostJson(const std::string& url, std::string body, std::function<void(NetHttpResponse)> done,
                  double timeoutSeconds, const std::string& bearer) {
    auto parsed = ParseNetUrl(url);
    if (!parsed) {
        // Posted so that done runs from a poll here too, never inside this call.
        asio::post(Io(), [done, url] {
            NetHttpResponse r;
            r.error = "bad address: " + url;
            done(std::move(r));
        });
        return;
    }
    // No owner is kept: the callbacks started by Start hold the object until the response or error
    // is delivered.
    if (parsed->tls)
        std::make_shared<HttpPost<true>>(*parsed, std::move(body), std::move(done), timeoutSeconds, bearer)
            ->Start();
    else
        std::make_shared<HttpPost<false>>(*parsed, std::move(body), std::move(done), timeoutSeconds, bearer)
            ->Start();
}

}  // namespace carrom

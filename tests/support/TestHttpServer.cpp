/*
 * Serves scripted HTTP answers on a loopback port, with one thread accepting and one thread for
 * each connection. Serve reads a single request, records it, finds the handler and writes the
 * answer, with the delays, pieces or early drop the response asks for, then closes. Routes,
 * recorded requests, open descriptors and threads share one mutex, which is not held while a
 * handler runs or data is sent. Stop depends on its order: it ends the accepting thread first, so
 * no new worker can appear while the existing ones are unblocked and joined.
 */
#include "support/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace carrom {
namespace {

// Checked before each read, so the buffer can pass the limit by up to one chunk before the request
// is rejected.
constexpr size_t MaxHeaderBytes = 64 * 1024;

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The result is a view into the caller's text and lives no longer than that text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 409:
            return "Conflict";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

bool SendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        // A signal that interrupts the call is no failure, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Reads one request; false when the peer went away or sent something unusable.
bool ReadRequest(int fd, TestHttpRequest& req) {
    std::string buf;
    size_t headerEnd;
    char chunk[16 * 1024];
    // The whole buffer is searched after each read, so an end marker split across two reads is
    // still found.
    while ((headerEnd = buf.find("\r\n\r\n")) == std::string::npos) {
        if (buf.size() > MaxHeaderBytes) return false;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buf.append(chunk, static_cast<size_t>(n));
    }
    // The views below point into buf, which must therefore stay unchanged for the rest of the
    // function.
    std::string_view head(buf.data(), headerEnd);
    const size_t lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    // The target lies between the first and the last space: "GET /a?b=1 HTTP/1.1" gives the method
    // GET and the target "/a?b=1". A line with fewer than two spaces is rejected.
    const size_t sp1 = requestLine.find(' '), sp2 = requestLine.rfind(' ');
    if (sp1 == std::string_view::npos || sp2 <= sp1) return false;
    req.method = std::string(requestLine.substr(0, sp1));
    req.target = std::string(requestLine.substr(sp1 + 1, sp2 - sp1 - 1));
    const size_t q = req.target.find('?');
    req.path = req.target.substr(0, q);
    req.query = q == std::string::npos ? "" : req.target.substr(q + 1);

    size_t at = lineEnd == std::string_view::npos ? head.size() : lineEnd + 2;
    while (at < head.size()) {
        size_t end = head.find("\r\n", at);
        if (end == std::string_view::npos) end = head.size();
        const std::string_view line = head.substr(at, end - at);
        if (const size_t colon = line.find(':'); colon != std::string_view::npos)
            req.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                     std::string(Trim(line.substr(colon + 1))));
        at = end + 2;
    }
    // A client that sends this header may hold its body back until it gets the interim answer, so
    // the answer must go out before the body is read.
    if (SameName(req.Header("Expect"), "100-continue") && !SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n"))
        return false;

    size_t length = 0;
    if (const std::string cl = req.Header("Content-Length"); !cl.empty()) length = std::stoul(cl);
    // The reads for the header may already have brought in the start of the body, or all of it.
    req.body = buf.substr(headerEnd + 4);
    while (req.body.size() < length) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        req.body.append(chunk, static_cast<size_t>(n));
    }
    // Drops whatever follows the declared length; with no Content-Length the body ends up empty.
    req.body.resize(length);
    return true;
}

}  // namespace

// Returns the first match, ignoring case. A missing header and an empty one both give an empty
// string.
std::string TestHttpRequest::Header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (SameName(k, name)) return v;
    return {};
}

TestHttpResponse TestHttpResponse::Text(int status, std::string body, std::string contentType) {
    TestHttpResponse r;
    r.status = status;
    r.body = std::move(body);
    r.headers.emplace_back("Content-Type", std::move(contentType));
    return r;
}

TestHttpResponse TestHttpResponse::Json(int status, std::string body) {
    return Text(status, std::move(body), "application/json");
}

// The socket is already listening and the port known before the accepting thread starts, so a
// client may connect as soon as the constructor returns.
TestHttpServer::TestHttpServer() {
    _listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_listenFd < 0) throw std::runtime_error("TestHttpServer: socket failed");
    const int one = 1;
    ::setsockopt(_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(_listenFd, 64) != 0)
        throw std::runtime_error("TestHttpServer: cannot listen on 127.0.0.1");
    socklen_t len = sizeof addr;
    ::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    _port = ntohs(addr.sin_port);
    _acceptThread = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
    Stop();
}

std::string TestHttpServer::Url(std::string_view pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(_port) + std::string(pathAndQuery);
}

void TestHttpServer::Route(std::string method, std::string path, TestHttpHandler handler) {
    std::lock_guard lock(_mutex);
    // A later route for the same method and path replaces the earlier one.
    std::erase_if(_routes, [&](const RouteEntry& r) { return r.method == method && r.path == path; });
    _routes.push_back({std::move(method), std::move(path), std::move(handler)});
}

void TestHttpServer::Route(std::string method, std::string path, TestHttpResponse response) {
    // The handler keeps its own copy of the response and returns a fresh copy for each request.
    Route(std::move(method), std::move(path), [response](const TestHttpRequest&) { return response; });
}

// Returns a copy made under the lock, so a test can walk through it while workers add more
// requests.
std::vector<TestHttpRequest> TestHttpServer::Requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

size_t TestHttpServer::RequestCount() const {
    std::lock_guard lock(_mutex);
    return _requests.size();
}

void TestHttpServer::ClearRequests() {
    std::lock_guard lock(_mutex);
    _requests.clear();
}

void TestHttpServer::Stop() {
    // Only the first call does the work, so the destructor may follow an explicit Stop.
    if (_stopping.exchange(true)) return;
    // Wakes workers waiting in Pause, so long delays do not hold up the end of a test.
    _wake.notify_all();
    ::shutdown(_listenFd, SHUT_RDWR);
    // Shutting down the listener makes a blocked accept4 return, so this join can finish. The
    // descriptor is closed only afterwards, so its number cannot be reused while the thread still
    // accepts on it.
    if (_acceptThread.joinable()) _acceptThread.join();
    ::close(_listenFd);
    std::vector<std::thread> threads;
    {
        // The shutdown unblocks workers stuck in recv or send. The threads are moved out and
        // joined without the lock, because Serve needs that lock to finish.
        std::lock_guard lock(_mutex);
        for (int fd : _connections) ::shutdown(fd, SHUT_RDWR);
        threads.swap(_threads);
    }
    for (auto& t : threads) t.join();
}

void TestHttpServer::AcceptLoop() {
    while (!_stopping) {
        const int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // An interrupted call or a client that left early is no reason to stop; other errors,
            // such as the one caused by Stop, end the loop.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        std::lock_guard lock(_mutex);
        // Stop may have begun while accept4 was returning, in which case the new connection is
        // dropped.
        if (_stopping) {
            ::close(fd);
            return;
        }
        // The lock is held until the thread is stored, so Serve cannot remove its descriptor
        // before both lists are up to date.
        _connections.push_back(fd);
        _threads.emplace_back([this, fd] { Serve(fd); });
    }
}

TestHttpHandler TestHttpServer::Find(const std::string& method, const std::string& path) const {
    std::lock_guard lock(_mutex);
    const RouteEntry* best = nullptr;
    size_t bestScore = 0;
    for (const RouteEntry& r : _routes) {
        if (r.method != "*" && r.method != method) continue;
        size_t score = 0;
        if (r.path == path)
            score = SIZE_MAX;
        else if (!r.path.empty() && r.path.back() == '*' &&
                 path.rfind(r.path.substr(0, r.path.size() - 1), 0) == 0)
            score = r.path.size();
        if (score > bestScore ||
            (score == bestScore && score && best && best->method == "*" && r.method != "*")) {
            best = &r;
            bestScore = score;
        }
    }
    return best ? best->handler : TestHttpHandler{};
}

// Waits unless the server is stopping; true means carry on. The wait gives up the mutex, so other
// workers proceed meanwhile.
bool TestHttpServer::Pause(double seconds) {
    if (seconds <= 0) return !_stopping;
    std::unique_lock lock(_mutex);
    _wake.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return _stopping.load(); });
    return !_stopping;
}

void TestHttpServer::Serve(int fd) {
    TestHttpRequest req;
    if (ReadRequest(fd, req)) {
        {
            std::lock_guard lock(_mutex);
            // Recorded before anything is answered, so a client that has its reply can rely on the
            // request being counted.
            _requests.push_back(req);
        }
        const TestHttpHandler handler = Find(req.method, req.path);
        const TestHttpResponse res =
            handler ? handler(req) : TestHttpResponse::Text(404, "no route for " + req.path);
        // A dropped connection still waits out its delay, then closes without sending a byte.
        if (Pause(res.delaySeconds) && !res.dropConnection) {
            std::string head = "HTTP/1.1 " + std::to_string(res.status) + " " + Reason(res.status) + "\r\n";
            for (const auto& [k, v] : res.headers) head += k + ": " + v + "\r\n";
            const size_t bodySize = res.BodySize();
            // The header announces the full size even when the body is cut short: 1000 bytes with
            // a drop after 300 announces 1000 and sends 300, which the client sees as a broken
            // transfer.
            if (res.sendContentLength) head += "Content-Length: " + std::to_string(bodySize) + "\r\n";
            head += "Connection: close\r\n\r\n";
            const size_t bodyLimit = std::min(bodySize, res.dropAfterBodyBytes.value_or(bodySize));
            constexpr size_t GeneratedPiece = 64 * 1024;
            // Without a chunk size, a stored body goes out in one piece and a generated one in
            // pieces of 64 KiB: 150000 generated bytes become 65536, 65536 and 18928. The minimum
            // of 1 keeps the loop's step above zero.
            const size_t piece = res.chunkBytes     ? res.chunkBytes
                                 : res.generateBody ? GeneratedPiece
                                                    : std::max<size_t>(bodyLimit, 1);
            std::string generated;
            bool alive = SendAll(fd, head);
            for (size_t at = 0; alive && at < bodyLimit; at += piece) {
                // The delay falls between pieces, not before the first.
                if (at > 0 && !Pause(res.chunkDelaySeconds)) break;
                const size_t n = std::min(piece, bodyLimit - at);
                if (res.generateBody) {
                    generated.resize(n);
                    // The generator is given the offset, so a large body can be produced piece by
                    // piece without being held in memory whole.
                    res.generateBody(at, generated.data(), n);
                    alive = SendAll(fd, generated);
                } else {
                    alive = SendAll(fd, std::string_view(res.body).substr(at, n));
                }
            }
        }
    }
    ::shutdown(fd, SHUT_WR);
    // Removing the descriptor and closing it under one lock keeps Stop from shutting down a number
    // that has been closed and given to another socket.
    std::lock_guard lock(_mutex);
    std::erase(_connections, fd);
    ::close(fd);
}

}  // namespace carrom

#pragma once
// TestHttpServer: a small scriptable HTTP/1.1 server for tests. It listens on 127.0.0.1 on a
// free port, serves each connection on its own thread (one request, then close), routes by
// method and path to handlers, and records every request it gets.
//
//   TestHttpServer server;
//   server.Route("GET", "/rooms", TestHttpResponse::Json(200, R"([{"id":"r1"}])"));
//   server.Route("POST", "/slow", [](const TestHttpRequest&) { TestHttpResponse r; r.delaySeconds = 5; return
//   r; }); client.Send(HttpRequest::Get(server.Url("/rooms")));
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace carrom {

using TestHttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct TestHttpRequest {
    std::string method;
    std::string target;  // as on the request line: path and query
    std::string path;    // without the query
    std::string query;   // after "?", still encoded
    TestHttpHeaders headers;
    std::string body;

    // The first header of that name, compared without case; empty when absent.
    std::string Header(std::string_view name) const;
};

struct TestHttpResponse {
    int status = 200;
    TestHttpHeaders headers;
    std::string body;
    double delaySeconds = 0;                   // wait before answering
    bool dropConnection = false;               // close after the delay without a word
    size_t chunkBytes = 0;                     // send the body in pieces of this size (0: at once)
    double chunkDelaySeconds = 0;              // pause before each piece after the first
    std::optional<size_t> dropAfterBodyBytes;  // close after this much of the body
    bool sendContentLength = true;             // false: the body ends when the connection closes
    // A body made piece by piece instead of `body` (large downloads without holding them in
    // memory): `generatedBodyBytes` long, each piece filled by `generateBody(offset, out, n)`.
    size_t generatedBodyBytes = 0;
    std::function<void(size_t offset, char* out, size_t n)> generateBody;

    size_t BodySize() const { return generateBody ? generatedBodyBytes : body.size(); }

    static TestHttpResponse Text(int status, std::string body, std::string contentType = "text/plain");
    static TestHttpResponse Json(int status, std::string body);
};

using TestHttpHandler = std::function<TestHttpResponse(const TestHttpRequest&)>;

class TestHttpServer {
public:
    TestHttpServer();  // listening when constructed
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return _port; }
    // "http://127.0.0.1:<port>" followed by `pathAndQuery`.
    std::string Url(std::string_view pathAndQuery = "/") const;

    // `method` "*" takes any method; a `path` ending in "*" matches by prefix. Exact paths win
    // over prefixes, longer prefixes over shorter. Unrouted requests get 404. Handlers run on
    // the server's threads.
    void Route(std::string method, std::string path, TestHttpHandler handler);
    void Route(std::string method, std::string path, TestHttpResponse response);

    std::vector<TestHttpRequest> Requests() const;
    size_t RequestCount() const;
    void ClearRequests();

    // Stops accepting, cuts open connections and joins every thread. Idempotent.
    void Stop();

private:
    struct RouteEntry {
        std::string method, path;
        TestHttpHandler handler;
    };
    void AcceptLoop();
    void Serve(int fd);
    TestHttpHandler Find(const std::string& method, const std::string& path) const;
    // Sleeps up to `seconds`; false when the server is stopping.
    bool Pause(double seconds);

    int _listenFd = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::vector<RouteEntry> _routes;
    std::vector<TestHttpRequest> _requests;
    std::vector<int> _connections;
    std::vector<std::thread> _threads;
    std::thread _acceptThread;
};

}  // namespace carrom

#pragma once
// ScriptedServer: a TestHttpServer whose answers a test scripts per method and path (the
// query is not part of the match). Each path plays its answers in order and then keeps
// repeating the last one; an unscripted path gets 404.
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "support/TestHttpServer.h"

namespace carrom::test {

class ScriptedServer {
public:
    ScriptedServer() {
        _server.Route("*", "/*", [this](const TestHttpRequest& r) {
            std::lock_guard lock(_mutex);
            auto it = _script.find(r.method + " " + r.path);
            if (it == _script.end() || it->second.empty())
                return TestHttpResponse::Json(404, R"({"error":"Not found"})");
            TestHttpResponse answer = it->second.front();
            if (it->second.size() > 1) it->second.pop_front();
            return answer;
        });
    }

    // The handler uses the script: stop serving before the script goes.
    ~ScriptedServer() { _server.Stop(); }

    // Replaces what `method path` answers.
    void Answer(const std::string& method, const std::string& path, std::deque<TestHttpResponse> answers) {
        std::lock_guard lock(_mutex);
        _script[method + " " + path] = std::move(answers);
    }
    void Answer(const std::string& method, const std::string& path, TestHttpResponse answer) {
        Answer(method, path, std::deque<TestHttpResponse>{std::move(answer)});
    }
    void Json(const std::string& method, const std::string& path, int status, std::string body) {
        Answer(method, path, TestHttpResponse::Json(status, std::move(body)));
    }

    // Requests for this path (any query), in arrival order.
    std::vector<TestHttpRequest> RequestsTo(const std::string& method, const std::string& path) const {
        std::vector<TestHttpRequest> out;
        for (auto& r : _server.Requests())
            if (r.method == method && r.path == path) out.push_back(r);
        return out;
    }
    size_t RequestCount() const { return _server.RequestCount(); }
    void ClearRequests() { _server.ClearRequests(); }
    std::string Origin() const { return _server.Url(""); }
    void Stop() { _server.Stop(); }

private:
    TestHttpServer _server;
    mutable std::mutex _mutex;
    std::map<std::string, std::deque<TestHttpResponse>> _script;
};

}  // namespace carrom::test

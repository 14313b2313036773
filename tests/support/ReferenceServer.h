#pragma once
// ReferenceServer: the project's reference server (server/dist/index.js on node) started for
// a test on 127.0.0.1 with a free port and a fresh data directory, stopped and removed when
// the object goes. Start() says why when it cannot run (for instance when the server has
// not been built), so tests fail with that message instead of skipping.
//
//   ReferenceServer server({{"SMS_MIN_INTERVAL_SECONDS", "0"}});
//   ASSERT_EQ(server.Start(), "");
//   auto code = server.DevSmsCode("+94771234567");
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace carrom::test {

using ServerEnv = std::vector<std::pair<std::string, std::string>>;

struct ServerReply {
    int status = 0;  // 0: no answer
    std::string body;
};

class ReferenceServer {
public:
    // `env` adds to or overrides the defaults: PORT=0 (any free port), HOST=127.0.0.1, a fresh
    // DATA_DIR, DEV_SMS=1, and generated ANON_KEY, JWT_SECRET and ADMIN_TOKEN.
    explicit ReferenceServer(ServerEnv env = {});
    ~ReferenceServer();
    ReferenceServer(const ReferenceServer&) = delete;
    ReferenceServer& operator=(const ReferenceServer&) = delete;

    // Empty once the server listens; otherwise what went wrong.
    std::string Start();
    void Stop();
    bool running() const { return _pid > 0; }

    int port() const { return _port; }
    std::string url() const;  // http://127.0.0.1:<port>
    const std::string& anonKey() const { return _anonKey; }
    const std::string& adminToken() const { return _adminToken; }
    const std::filesystem::path& dataDir() const { return _dataDir; }
    // Everything the server printed so far.
    std::string Log() const;

    // A blocking request for test set-up and checks; it does not touch the client's HTTP stack.
    ServerReply Request(const std::string& method, const std::string& pathAndQuery,
                        const std::string& jsonBody = {},
                        const std::vector<std::pair<std::string, std::string>>& headers = {}) const;
    ServerReply Admin(const std::string& method, const std::string& path,
                      const std::string& jsonBody = {}) const;
    // The last SMS code sent to an E.164 number (development SMS), or none.
    std::optional<std::string> DevSmsCode(const std::string& e164) const;

    // server/dist/index.js under the source root.
    static std::filesystem::path EntryPoint();

private:
    ServerEnv _env;
    std::filesystem::path _dataDir;
    std::string _anonKey;
    std::string _adminToken;
    pid_t _pid = -1;
    int _port = 0;
};

}  // namespace carrom::test

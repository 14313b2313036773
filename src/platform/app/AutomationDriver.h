#pragma once
// AutomationDriver: lets tests and demos drive the running program through a Unix
// socket (--automation PATH). Each line a client sends is one JSON command; each gets
// one JSON line back, {"ok":true,...} or {"ok":false,"error":"..."}, in order. Objects
// are named by paths ("Root/Child/...") from a root of the active screen or of the
// persistent objects. Commands: screen, list, get, click, type, set, pointer, key, wait,
// screenshot, quit. Everything runs on the main loop: the socket is polled once a frame
// and a wait stays pending (answering later) without holding the frame up.
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/app/AppModule.h"

namespace carrom {

class GameObject;

class AutomationDriver : public AppModule {
public:
    explicit AutomationDriver(std::string socketPath);
    ~AutomationDriver() override;

    const char* Name() const override { return "Automation"; }
    bool Init(Application& app) override;
    void PollEvents(Application& app) override;
    void Shutdown(Application& app) override;

    const std::string& socketPath() const { return _path; }
    // Runs one command as if a client had sent it; deferred commands (wait, screenshot)
    // answer through `answer` later.
    void Execute(const nlohmann::json& command, std::function<void(nlohmann::json)> answer);

    static constexpr std::size_t kMaxLine = 1 << 20;

private:
    using Clock = std::chrono::steady_clock;
    struct Wait {
        std::string path, until, text;
        Clock::time_point deadline;
        double programDeadline = 0;  // "clock" "program": the program's own clock must pass it too
        double timeout = 0;
        std::function<void(nlohmann::json)> answer;
    };
    struct Client {
        std::uint64_t id = 0;
        int fd = -1;
        std::string in, out;
        bool busy = false;     // a deferred answer is pending; later lines wait
        bool closing = false;  // close once `out` is sent
    };

    void Accept();
    void Read(Client& c);
    void RunLines(Client& c);
    void Flush(Client& c);
    void CheckWaits();
    Client* FindClient(std::uint64_t id);

    nlohmann::json Screen();
    nlohmann::json List(const nlohmann::json& cmd);
    nlohmann::json Get(const nlohmann::json& cmd);
    nlohmann::json Click(const nlohmann::json& cmd);
    nlohmann::json Type(const nlohmann::json& cmd);
    nlohmann::json Set(const nlohmann::json& cmd);
    nlohmann::json Pointer(const nlohmann::json& cmd);
    nlohmann::json Key(const nlohmann::json& cmd);
    bool WaitSatisfied(const Wait& w);
    nlohmann::json WaitAnswer(const std::string& path);

    std::string _path;
    Application* _app = nullptr;
    int _listen = -1;
    std::list<Client> _clients;
    std::list<Wait> _waits;
    std::uint64_t _nextClient = 0;
};

}  // namespace carrom

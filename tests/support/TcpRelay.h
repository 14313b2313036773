#pragma once
// TcpRelay: a TCP relay on 127.0.0.1 between a client process and a local server, under the
// test's control: it can cut every open connection (both ends reset, as a lost network does),
// refuse new ones for a while, and cut at a chosen point of the room protocol — right after the
// client has sent a room message of a given type.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace carrom::test {

class TcpRelay {
public:
    explicit TcpRelay(int targetPort) : _target(targetPort) {}
    ~TcpRelay() { Stop(); }
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    // Listens on a free port; false with problem() set when it cannot.
    bool Start();
    void Stop();
    int port() const { return _port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(_port); }
    const std::string& problem() const { return _problem; }

    // Resets every open connection now; with `thenRefuse` new ones are reset too until Refuse(false).
    void Cut(bool thenRefuse);
    void Refuse(bool on) { _refusing = on; }
    // Once the client has sent the room message `type` on a room socket (the message reaches the
    // server), every connection is cut and new ones are refused until Refuse(false).
    void CutAfterClientMessage(const std::string& type) { CutAfter(true, type); }
    // The same once the server has sent the client the room message `type`.
    void CutAfterServerMessage(const std::string& type) { CutAfter(false, type); }
    int cuts() const { return _cuts; }
    int refused() const { return _refused; }

private:
    struct Stream {  // one direction of a connection, read as a room socket
        bool websocket = false, headerDone = false;
        std::string header, frames;  // bytes not yet looked at
    };
    struct Pair {
        int client = -1, server = -1;
        Stream up, down;  // client → server, server → client
    };
    void CutAfter(bool fromClient, const std::string& type);
    void Loop();
    void Accept();
    bool Pump(Pair& p, bool fromClient);
    bool SawMessage(Stream& s, bool fromClient, const char* data, size_t n);
    void ResetAll();

    int _target;
    int _port = 0;
    int _listen = -1;
    std::string _problem;
    std::thread _thread;
    std::atomic<bool> _running{false};
    std::atomic<bool> _refusing{false};
    std::atomic<bool> _cutRequested{false};
    std::atomic<int> _cuts{0};
    std::atomic<int> _refused{0};
    std::mutex _mutex;      // guards the trigger
    std::string _cutAfter;  // the room message type that triggers a cut; empty: none
    bool _cutAfterFromClient = true;
    std::vector<Pair> _pairs;  // the loop's own
};

}  // namespace carrom::test

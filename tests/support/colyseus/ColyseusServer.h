/*
 * Runs a Node script as a child process and finds out which port it listens on. Start checks the
 * environment and the installed packages, spawns node with pipes as its standard input and output,
 * then reads that output until a line beginning "LISTENING " gives the port that Port and WsUrl
 * report. The input pipe is never written to; holding it open keeps the child running, and Stop
 * closes it to ask for an exit. The destructor calls Stop, so a Start that failed halfway is
 * cleaned up too.
 */
#pragma once
// Starts the conformance server (server.js beside this file) on 127.0.0.1 with a free
// port, for the lifetime of the object. Needs `npm ci` in this folder.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace carrom::test {

class ColyseusServer {
public:
    ColyseusServer() = default;
    ColyseusServer(const ColyseusServer&) = delete;
    ColyseusServer& operator=(const ColyseusServer&) = delete;
    ~ColyseusServer() { Stop(); }

    // Empty on success, else why the server could not start. `env`: extra NAME=VALUE entries.
    std::string Start(const std::vector<std::string>& env = {}) {
        const char* root = std::getenv("CARROM_SOURCE_ROOT");
        if (!root || !*root) return "CARROM_SOURCE_ROOT is not set";
        std::filesystem::path dir = std::filesystem::path(root) / "tests/support/colyseus";
        if (!std::filesystem::exists(dir / "node_modules/@colyseus/core/package.json"))
            return "the conformance server's packages are missing: run `npm ci` in " + dir.string();
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return "pipe failed";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard error is not redirected, so node's own error messages appear in the test's
        // output.
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The child must not keep a copy of the write end of its own input, or that input would
        // never end when Stop closes the parent's copy.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string script = (dir / "server.js").string();
        std::string cwd = dir.string();
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        const char* argv[] = {"node", "--experimental-websocket", "--no-warnings", script.c_str(), "0",
                              nullptr};
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e) envp.push_back(*e);
        // These entries are borrowed pointers; the strings and `environ` only have to last until
        // posix_spawnp returns.
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        int rc = posix_spawnp(&_pid, "node", &actions, nullptr, const_cast<char**>(argv), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // With the child's ends closed here, the read below sees end of file if node dies, instead
        // of waiting for a writer that is this process itself.
        close(in[0]);
        close(out[1]);
        _stdin = in[1];
        _stdout = out[0];
        if (rc != 0) {
            _pid = 0;
            return "could not run node";
        }
        std::string line;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{_stdout, POLLIN, 0};
            // Waiting in slices of 100 ms lets the loop check the 30 s deadline even when the
            // child prints nothing.
            if (::poll(&p, 1, 100) <= 0) continue;
            char c;
            if (read(_stdout, &c, 1) != 1) return "the conformance server exited before listening";
            if (c != '\n') {
                line.push_back(c);
                continue;
            }
            // Other lines are dropped. "LISTENING 2567" is parsed from offset 10, giving 2567;
            // text that is not a number gives 0 and counts as an error.
            if (line.rfind("LISTENING ", 0) == 0) {
                _port = std::atoi(line.c_str() + 10);
                return _port > 0 ? std::string() : "bad port line: " + line;
            }
            line.clear();
        }
        return "the conformance server did not start within 30 s";
    }

    void Stop() {
        if (_stdin >= 0) close(_stdin);  // the server exits when its input ends
        _stdin = -1;
        if (_pid > 0) {
            // 100 tries 20 ms apart give the child about two seconds to leave by itself; after
            // that it is killed, and the blocking waitpid reaps it so no zombie stays.
            for (int i = 0; i < 100; ++i) {
                if (waitpid(_pid, nullptr, WNOHANG) == _pid) {
                    _pid = 0;
                    break;
                }
                usleep(20000);
            }
            if (_pid > 0) {
                kill(_pid, SIGKILL);
                waitpid(_pid, nullptr, 0);
                _pid = 0;
            }
        }
        if (_stdout >= 0) close(_stdout);
        _stdout = -1;
    }

    int Port() const { return _port; }
    std::string WsUrl(const char* scheme = "ws", const char* host = "127.0.0.1") const {
        return std::string(scheme) + "://" + host + ":" + std::to_string(_port);
    }

private:
    // 0 means no child. The `> 0` tests in Stop rely on it, since kill with pid 0 would signal the
    // whole process group.
    pid_t _pid = 0;
    int _stdin = -1;
    int _stdout = -1;
    int _port = 0;
};

}  // namespace carrom::test

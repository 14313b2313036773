/*
 * Runs the node server as a child process for a test and talks to it over plain loopback sockets.
 * Start builds the environment, forks, and then polls the log file until the server prints the
 * port it was given; that port serves url and Request. Admin and DevSmsCode are thin layers over
 * Request, which opens a new connection for each call. The log lives in the temporary data
 * directory, so Stop, which ends the child and deletes that directory, also ends access to the
 * log.
 */
#include "support/ReferenceServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

namespace carrom::test {
namespace {

// Each byte becomes two digits, high half first, so 8 bytes give 16 characters.
std::string RandomHex(size_t bytes) {
    std::random_device rd;
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes; ++i) {
        unsigned v = rd() & 0xff;
        out += digits[v >> 4];
        out += digits[v & 15];
    }
    return out;
}

std::filesystem::path SourceRoot() {
    // A variable that is set but empty counts as unset and falls through to the path compiled in.
    if (const char* root = std::getenv("CARROM_SOURCE_ROOT"); root && *root) return root;
    return CARROM_REFSERVER_SOURCE_ROOT;
}

std::optional<std::string> FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        auto candidate = std::filesystem::path(dir) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return std::nullopt;
}

std::string ReadWhole(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Joins the pieces of a chunked body: a hex length line, that many bytes, then a line end. For
// "5\r\nhello\r\n0\r\n\r\n" the first line end is at 1, the data starts at 3, and the next
// position is 1 + 2 + 5 + 2 = 10, where the zero length stops the loop. A body cut short yields
// whatever arrived.
std::string Dechunk(const std::string& body) {
    std::string out;
    size_t pos = 0;
    while (pos < body.size()) {
        size_t eol = body.find("\r\n", pos);
        if (eol == std::string::npos) break;
        size_t len = std::strtoul(body.substr(pos, eol - pos).c_str(), nullptr, 16);
        if (len == 0) break;
        out += body.substr(eol + 2, len);
        pos = eol + 2 + len + 2;
    }
    return out;
}

}  // namespace

ReferenceServer::ReferenceServer(ServerEnv env) : _env(std::move(env)) {}

ReferenceServer::~ReferenceServer() {
    Stop();
}

std::filesystem::path ReferenceServer::EntryPoint() {
    return SourceRoot() / "server" / "dist" / "index.js";
}

std::string ReferenceServer::url() const {
    return "http://127.0.0.1:" + std::to_string(_port);
}

std::string ReferenceServer::Log() const {
    return _dataDir.empty() ? std::string() : ReadWhole(_dataDir / "server.log");
}

std::string ReferenceServer::Start() {
    // Calling Start on a running server changes nothing and reports success.
    if (running()) return {};
    const auto entry = EntryPoint();
    if (!std::filesystem::exists(entry))
        return "the reference server is not built (" + entry.string() +
               " is missing): run `cd server && npm ci && npm run build`";
    auto node = FindOnPath("node");
    if (!node) return "node is not on PATH; the reference server needs Node 20";

    char dir[] = "/tmp/carrom-refserver-XXXXXX";
    if (!mkdtemp(dir)) return "could not make a data directory";
    _dataDir = dir;
    _anonKey = "test-anon-" + RandomHex(8);
    _adminToken = RandomHex(16);

    ServerEnv settings = {{"PORT", "0"},
                          {"HOST", "127.0.0.1"},
                          {"DATA_DIR", _dataDir.string()},
                          {"DEV_SMS", "1"},
                          {"ANON_KEY", _anonKey},
                          {"JWT_SECRET", RandomHex(32)},
                          {"ADMIN_TOKEN", _adminToken}};
    // Caller entries replace defaults of the same name or are appended. The two stored keys follow
    // the override, so anonKey() and Admin use the values the server really gets.
    for (auto& [k, v] : _env) {
        bool replaced = false;
        for (auto& s : settings)
            if (s.first == k) s.second = v, replaced = true;
        if (!replaced) settings.emplace_back(k, v);
        if (k == "ANON_KEY") _anonKey = v;
        if (k == "ADMIN_TOKEN") _adminToken = v;
    }

    // Everything the child needs is prepared before fork: only exec-safe calls happen after it.
    std::vector<std::string> envStrings;
    // Inherited variables that the settings also name are left out, so the child does not see two
    // values for one name. A PORT=8080 in the test's own environment, for example, gives way to
    // PORT=0.
    for (char** e = environ; *e; ++e) {
        std::string entryText = *e;
        std::string key = entryText.substr(0, entryText.find('='));
        bool overridden = false;
        for (auto& s : settings) overridden |= s.first == key;
        if (!overridden) envStrings.push_back(entryText);
    }
    for (auto& [k, v] : settings) envStrings.push_back(k + "=" + v);
    std::vector<char*> envp;
    // These pointers borrow the strings' own buffers, so envStrings must not grow or change
    // between here and execve.
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string script = entry.string();
    std::string flag = "--experimental-websocket";
    std::string noWarnings = "--no-warnings";
    std::vector<char*> argv = {node->data(), flag.data(), noWarnings.data(), script.data(), nullptr};

    const auto logPath = _dataDir / "server.log";
    int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (logFd < 0 || nullFd < 0) return "could not open the server log";
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // a crashed test leaves no server behind
        // If the parent died before prctl took effect, the death signal would not come; a changed
        // parent id reveals that case.
        if (getppid() != parent) _exit(127);
        // Copies made by dup2 do not inherit close-on-exec, so 0, 1 and 2 stay open in the server
        // while the originals go.
        dup2(nullFd, 0);
        dup2(logFd, 1);
        dup2(logFd, 2);
        syscall(SYS_close_range, 3U, ~0U, 0U);  // no socket of the test process leaks into the server
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers copied from the test
        // process, and the wait loop in Start reports the early exit.
        _exit(127);
    }
    close(logFd);
    close(nullFd);
    if (pid < 0) return "fork failed";
    _pid = pid;

    const std::regex listening(R"(listening on http://127\.0\.0\.1:(\d+))");
    // Two processes start PostgreSQL and Redis first: 8–10 s on an idle pair of cores, several
    // times that on a busy one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string log = Log();
        std::smatch m;
        if (std::regex_search(log, m, listening)) {
            _port = std::stoi(m[1].str());
            return {};
        }
        int status = 0;
        // waitpid returns 0 while the child still runs. Once it returns the pid the child is
        // reaped, and _pid must be cleared so that Stop does not signal a number the system may
        // have reused.
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            _pid = -1;
            return "the reference server exited before listening:\n" + log;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The log has to be read before Stop deletes the directory that holds it.
    std::string log = Log();
    Stop();
    return "the reference server did not start within 90 s:\n" + log;
}

// Asks politely first: SIGTERM, then up to 250 checks 20 ms apart, about 5 s, and only then
// SIGKILL with a blocking wait. The directory goes last because the child may write to it until it
// has exited. With no child, as after a failed Start, just the directory is removed.
void ReferenceServer::Stop() {
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        int status = 0;
        bool reaped = false;
        for (int i = 0; i < 250 && !reaped; ++i) {
            reaped = waitpid(_pid, &status, WNOHANG) == _pid;
            if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!reaped) {
            kill(_pid, SIGKILL);
            waitpid(_pid, &status, 0);
        }
        _pid = -1;
    }
    if (!_dataDir.empty()) {
        // The error_code form reports a failed removal without throwing, which matters because the
        // destructor calls Stop.
        std::error_code ec;
        std::filesystem::remove_all(_dataDir, ec);
        _dataDir.clear();
    }
}

ServerReply ReferenceServer::Request(const std::string& method, const std::string& pathAndQuery,
                                     const std::string& jsonBody,
                                     const std::vector<std::pair<std::string, std::string>>& headers) const {
    ServerReply reply;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return reply;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(_port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The limit is 10 s for each recv, not for the whole reply; a timeout ends the read loop just
    // as a closed connection does.
    timeval tv{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return reply;
    }
    // "Connection: close" makes the server end the stream after its answer, so reading until recv
    // returns 0 collects the whole reply.
    std::string request =
        method + " " + pathAndQuery + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (auto& [k, v] : headers) request += k + ": " + v + "\r\n";
    // POST and PUT state a length even for an empty body, so the server sees "Content-Length: 0".
    if (!jsonBody.empty() || method == "POST" || method == "PUT")
        request +=
            "Content-Type: application/json\r\nContent-Length: " + std::to_string(jsonBody.size()) + "\r\n";
    request += "\r\n" + jsonBody;
    for (size_t sent = 0; sent < request.size();) {
        ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            close(fd);
            return reply;
        }
        sent += static_cast<size_t>(n);
    }
    std::string raw;
    char buf[4096];
    for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) raw.append(buf, static_cast<size_t>(n));
    close(fd);
    size_t headerEnd = raw.find("\r\n\r\n");
    if (raw.rfind("HTTP/1.", 0) != 0 || headerEnd == std::string::npos) return reply;
    // "HTTP/1.1 " is 9 characters long, so the number starts at offset 9.
    reply.status = std::atoi(raw.c_str() + 9);
    std::string head = raw.substr(0, headerEnd);
    reply.body = raw.substr(headerEnd + 4);
    // Header names ignore case, so the head is lowered before the search; the body was copied out
    // first and keeps its case.
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (head.find("transfer-encoding: chunked") != std::string::npos) reply.body = Dechunk(reply.body);
    return reply;
}

ServerReply ReferenceServer::Admin(const std::string& method, const std::string& path,
                                   const std::string& jsonBody) const {
    return Request(method, path, jsonBody, {{"Authorization", "Bearer " + _adminToken}});
}

std::optional<std::string> ReferenceServer::DevSmsCode(const std::string& e164) const {
    std::string escaped;
    // A bare plus in a query string can be read as a space, so "+94" is sent as "%2B94".
    for (char c : e164) escaped += c == '+' ? std::string("%2B") : std::string(1, c);
    ServerReply r = Request("GET", "/dev/sms?phone=" + escaped);
    if (r.status != 200) return std::nullopt;
    std::smatch m;
    if (std::regex_search(r.body, m, std::regex(R"re("code"\s*:\s*"(\d+)")re"))) return m[1].str();
    return std::nullopt;
}

}  // namespace carrom::test

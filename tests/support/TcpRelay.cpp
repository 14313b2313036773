/*
 * Forwards bytes between clients and a local server on one background thread, and breaks the
 * connections when a test asks. Loop owns the list of pairs: it accepts, pumps both directions and
 * carries out resets, while the test's thread only sets atomic flags or the mutex-guarded trigger.
 * Pump passes data on and lets SawMessage follow the WebSocket frames in it; when the chosen
 * message appears, a cut is requested and Loop performs it on its next round.
 */
#include "support/TcpRelay.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace carrom::test {

namespace {

void ResetAndClose(int fd) {
    if (fd < 0) return;
    linger l{1, 0};  // a reset, not an orderly close: the peer sees the connection lost
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

// send may take only part of the data, so this continues from where it stopped; MSG_NOSIGNAL turns
// a vanished peer into a false return instead of a SIGPIPE.
bool SendAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

bool TcpRelay::Start() {
    _listen = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(_listen, 64) != 0) {
        _problem = std::string("relay cannot listen: ") + std::strerror(errno);
        return false;
    }
    // Binding to port 0 let the system choose; the choice is read back here.
    socklen_t len = sizeof addr;
    ::getsockname(_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    _port = ntohs(addr.sin_port);
    // Must be set before the thread starts, since Loop tests it first and would otherwise return
    // at once.
    _running = true;
    _thread = std::thread([this] { Loop(); });
    return true;
}

void TcpRelay::Stop() {
    // The exchange lets a repeated Stop skip the join. The listening socket is closed only after
    // the thread has ended, because Loop polls it.
    if (_running.exchange(false) && _thread.joinable()) _thread.join();
    if (_listen >= 0) ::close(_listen);
    _listen = -1;
}

void TcpRelay::Cut(bool thenRefuse) {
    // Refusal is switched on before the cut is requested, so a client that reconnects right after
    // its reset is already turned away.
    if (thenRefuse) _refusing = true;
    _cutRequested = true;
}

void TcpRelay::CutAfter(bool fromClient, const std::string& type) {
    std::lock_guard<std::mutex> lock(_mutex);
    _cutAfter = type;
    _cutAfterFromClient = fromClient;
}

void TcpRelay::Loop() {
    while (_running) {
        // Resets run here on the loop's thread, which is why the pairs need no lock.
        if (_cutRequested.exchange(false)) ResetAll();
        // Slot 0 is the listener and pair i takes slots 1 + 2i and 2 + 2i, so pair 0 uses 1 and 2,
        // pair 1 uses 3 and 4.
        std::vector<pollfd> fds{{_listen, POLLIN, 0}};
        for (const Pair& p : _pairs) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        // The 20 ms timeout bounds how long a quiet relay takes to notice Cut or Stop.
        if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
        const size_t polled = _pairs.size();  // a connection accepted now is polled next time
        if (fds[0].revents & POLLIN) Accept();
        bool cut = false;
        for (size_t i = 0; i < polled && !cut; ++i) {
            Pair& p = _pairs[i];
            bool alive = true;
            short fromClient = fds[1 + 2 * i].revents, fromServer = fds[2 + 2 * i].revents;
            if (fromClient & (POLLIN | POLLHUP | POLLERR)) alive = Pump(p, true);
            if (alive && (fromServer & (POLLIN | POLLHUP | POLLERR))) alive = Pump(p, false);
            // A finished pair is only marked here and erased after the loop; erasing now would
            // shift the later pairs away from their poll slots.
            if (!alive) {
                ::close(p.client);
                ::close(p.server);
                p.client = p.server = -1;
            }
            // Once a cut is requested the remaining pairs forward nothing more, and the next round
            // resets them all.
            if (_cutRequested) cut = true;
        }
        _pairs.erase(std::remove_if(_pairs.begin(), _pairs.end(), [](const Pair& p) { return p.client < 0; }),
                     _pairs.end());
    }
    ResetAll();
}

void TcpRelay::Accept() {
    int client = ::accept(_listen, nullptr, nullptr);
    if (client < 0) return;
    // A refused connection is accepted first and then reset, and counted.
    if (_refusing) {
        ++_refused;
        ResetAndClose(client);
        return;
    }
    int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(_target));
    // When the target does not answer, the client is reset too, but this does not count as
    // refused.
    if (::connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(server);
        ResetAndClose(client);
        return;
    }
    // Turns off the delay TCP may apply to small writes, so short messages pass through promptly.
    int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Pair p;
    p.client = client;
    p.server = server;
    _pairs.push_back(std::move(p));
}

bool TcpRelay::Pump(Pair& p, bool fromClient) {
    char buf[65536];
    ssize_t n = ::recv(fromClient ? p.client : p.server, buf, sizeof buf, 0);
    // Zero means the peer closed and a negative value means an error; either one ends the whole
    // pair.
    if (n <= 0) return false;
    if (!SendAll(fromClient ? p.server : p.client, buf, static_cast<size_t>(n))) return false;
    // The data has already been sent on when it is inspected, so the triggering message goes out
    // ahead of the cut.
    if (SawMessage(fromClient ? p.up : p.down, fromClient, buf, static_cast<size_t>(n))) _cutRequested = true;
    return true;
}

// Reads one direction of a room socket: the upgrade request or answer, then WebSocket frames
// (masked from the client), each a room frame whose first byte 0x0d is a message and whose type
// follows as a string.
bool TcpRelay::SawMessage(Stream& p, bool fromClient, const char* data, size_t n) {
    // Left empty when no trigger is set for this direction. The frames are still parsed then, so
    // that a trigger set later starts at a frame boundary.
    std::string wanted;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_cutAfterFromClient == fromClient) wanted = _cutAfter;
    }
    if (!p.headerDone) {
        p.header.append(data, n);
        size_t end = p.header.find("\r\n\r\n");
        if (end == std::string::npos) return false;
        p.headerDone = true;
        p.websocket = Lower(p.header.substr(0, end)).find("upgrade: websocket") != std::string::npos;
        // Bytes that came in the same read as the end of the header already belong to the first
        // frames.
        if (p.websocket) p.frames = p.header.substr(end + 4);
        p.header.clear();
    } else if (p.websocket) {
        p.frames.append(data, n);
    }
    if (!p.websocket) return false;
    bool seen = false;
    for (;;) {
        const auto* b = reinterpret_cast<const unsigned char*>(p.frames.data());
        size_t have = p.frames.size();
        if (have < 2) break;
        // The low 7 bits hold the length, or 126 or 127 to say that 2 or 8 bytes of big-endian
        // length follow. The bytes 82 FE 01 00 mean a masked frame of 256 bytes, with its key at
        // offset 4 and its payload at 8.
        size_t len = b[1] & 0x7f, at = 2;
        if (len == 126) {
            if (have < 4) break;
            len = (size_t{b[2]} << 8) | b[3];
            at = 4;
        } else if (len == 127) {
            if (have < 10) break;
            len = 0;
            for (int i = 2; i < 10; ++i) len = (len << 8) | b[i];
            at = 10;
        }
        bool masked = b[1] & 0x80;
        size_t keyAt = at;
        if (masked) at += 4;
        // An incomplete frame stays in the buffer until a later read completes it.
        if (have < at + len) break;
        std::string payload = p.frames.substr(at, len);
        if (masked)
            for (size_t i = 0; i < payload.size(); ++i)
                payload[i] = static_cast<char>(payload[i] ^ b[keyAt + i % 4]);
        const auto* q = reinterpret_cast<const unsigned char*>(payload.data());
        // Only binary frames (opcode 2) can match. The second byte must have 101 as its top three
        // bits, and its low five give the length of the type: 0d a4 followed by "move" has length
        // 4 and needs 6 bytes.
        if (!wanted.empty() && (b[0] & 0x0f) == 2 && payload.size() >= 2 && (q[0] & 0x1f) == 0x0d &&
            (q[1] & 0xe0) == 0xa0) {
            size_t typeLen = q[1] & 0x1f;
            if (payload.size() >= 2 + typeLen && payload.compare(2, typeLen, wanted) == 0) seen = true;
        }
        p.frames.erase(0, at + len);
    }
    if (seen) {
        // The trigger fires once. Refusal is set before Pump requests the cut, so no reconnect
        // slips in between.
        std::lock_guard<std::mutex> lock(_mutex);
        _cutAfter.clear();
        _refusing = true;
    }
    return seen;
}

void TcpRelay::ResetAll() {
    // Counts rounds of cutting that found an open connection, not the connections themselves; the
    // final reset when Loop ends counts as well.
    if (!_pairs.empty()) ++_cuts;
    for (Pair& p : _pairs) {
        ResetAndClose(p.client);
        ResetAndClose(p.server);
    }
    _pairs.clear();
}

}  // namespace carrom::test

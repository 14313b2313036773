// wss and https matchmaking against a TLS server on 127.0.0.1: the peer is verified.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "match/CarromState.h"
#include "platform/core/Log.h"
#include "platform/net/RoomClient.h"
#include "support/colyseus/ColyseusServer.h"

namespace carrom {
namespace {

namespace fs = std::filesystem;

// A self-signed certificate for 127.0.0.1 (and nothing else).
bool MakeCertificate(const fs::path& dir, const std::string& name) {
    // The address is given as an IP entry in subjectAltName, so the name "localhost" does not
    // match it. -nodes leaves the key without a passphrase, as no one is there to type one.
    std::string cmd =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
        " -addext subjectAltName=IP:127.0.0.1 -keyout " +
        (dir / (name + ".key")).string() + " -out " + (dir / (name + ".pem")).string() + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Turns the callback interface into a plain call: it polls until the callback has filled result or
// 20 seconds have passed. The client ends with this function, while the room in the result is used
// by the caller afterwards.
RoomJoinResult<CarromState> Join(const std::string& url) {
    RoomClient client(url);
    std::optional<RoomJoinResult<CarromState>> result;
    client.Create<CarromState>("carrom_room", {{"token", "tls"}}, [&](auto r) { result = std::move(r); });
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!result && std::chrono::steady_clock::now() < end) {
        RoomClient::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A timeout looks like any other failed join, so callers need only check ok() and the error
    // text.
    if (!result) return {nullptr, "no answer", 0};
    return *result;
}

class RoomTlsTest : public ::testing::Test {
protected:
    // Runs once for all tests here, since making keys and starting servers is slow. A failure is
    // stored in setupError, and SetUp then fails each test with that text.
    static void SetUpTestSuite() {
        Log::SetConsoleLevel(LogLevel::Error);
        // The process id keeps test processes running at the same time out of each other's files.
        dir = new fs::path(fs::temp_directory_path() / ("carrom-room-tls-" + std::to_string(getpid())));
        fs::create_directories(*dir);
        if (!MakeCertificate(*dir, "trusted") || !MakeCertificate(*dir, "stranger")) {
            setupError = "openssl could not make test certificates";
            // Both server pointers are still null here, which the deletes in TearDownTestSuite
            // accept.
            return;
        }
        // Only our test certificate is trusted in this process (read when TLS is first used).
        setenv("SSL_CERT_FILE", (*dir / "trusted.pem").c_str(), 1);
        trusted = new test::ColyseusServer();
        stranger = new test::ColyseusServer();
        // The two servers differ only in their certificate, so a different outcome can come only
        // from verification.
        setupError = trusted->Start({"CONFORMANCE_TLS_KEY=" + (*dir / "trusted.key").string(),
                                     "CONFORMANCE_TLS_CERT=" + (*dir / "trusted.pem").string()});
        if (setupError.empty())
            setupError = stranger->Start({"CONFORMANCE_TLS_KEY=" + (*dir / "stranger.key").string(),
                                          "CONFORMANCE_TLS_CERT=" + (*dir / "stranger.pem").string()});
    }
    static void TearDownTestSuite() {
        // The servers go first, because their key files lie in the directory removed next.
        delete trusted;
        delete stranger;
        fs::remove_all(*dir);
        delete dir;
    }
    void SetUp() override { ASSERT_TRUE(setupError.empty()) << setupError; }

    static fs::path* dir;
    static std::string setupError;
    static test::ColyseusServer* trusted;
    static test::ColyseusServer* stranger;
};
fs::path* RoomTlsTest::dir = nullptr;
std::string RoomTlsTest::setupError;
test::ColyseusServer* RoomTlsTest::trusted = nullptr;
test::ColyseusServer* RoomTlsTest::stranger = nullptr;

TEST_F(RoomTlsTest, VerifiedPeerJoinsOverWss) {
    auto r = Join(trusted->WsUrl("wss"));
    ASSERT_TRUE(r.ok()) << r.error;
    // The join is answered before the first state arrives, so polling goes on until it is there or
    // 10 seconds are over.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!r.room->HasState() && std::chrono::steady_clock::now() < end) RoomClient::Poll();
    EXPECT_EQ(r.room->State().pieces.size(), 19u);
}

TEST_F(RoomTlsTest, UnverifiablePeersAreRefused) {
    struct Case {
        const char* what;
        std::string url;
        const char* errorHas;
    };
    // The first server has the right address but an unknown issuer; the second is trusted but
    // reached under a name its certificate lacks. In the third the client speaks plain text to a
    // TLS port, so the failure is one of matchmaking, not of verification.
    const Case cases[] = {
        {"certificate from an untrusted issuer", stranger->WsUrl("wss"), "certificate verify failed"},
        {"certificate for another name", trusted->WsUrl("wss", "localhost"), "certificate verify failed"},
        {"plain socket where TLS is expected", trusted->WsUrl("ws"), "matchmaking failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = Join(c.url);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
    }
}

}  // namespace
}  // namespace carrom

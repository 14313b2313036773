// roomprobe, the debugging tool, run as a user would against a real server.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/colyseus/ColyseusServer.h"

namespace carrom {
namespace {

// The exit code stays -1 unless the probe ran and ended by itself, so a failed start or a signal
// cannot pass for a real exit status.
struct ProbeRun {
    int exitCode = -1;
    std::vector<nlohmann::json> events;
};

// The command goes through the shell, so args may hold quotes and redirections. Only standard
// output is captured, and each non-empty line of it has to be one JSON document, or the parse
// throws.
ProbeRun RunProbe(const std::string& args) {
    ProbeRun run;
    std::string command = std::string(ROOMPROBE_PATH) + " " + args;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    // A read may end in the middle of a line, so all output is gathered first and split
    // afterwards.
    char buffer[1 << 16];
    std::string output;
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    // pclose waits for the probe to end, and the pipe has been read to its end by then. Closing
    // earlier could kill a probe that is still writing.
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        // The last line may come without a newline.
        if (end == std::string::npos) end = output.size();
        if (end > start) run.events.push_back(nlohmann::json::parse(output.substr(start, end - start)));
        start = end + 1;
    }
    return run;
}

// Returns the first match in order of arrival, or null. An empty type matches any event, and
// events without a type are handled by the default in value(). The pointer leads into run.events,
// so run must outlive it.
const nlohmann::json* Find(const ProbeRun& run, const std::string& event, const std::string& type = "") {
    for (const auto& e : run.events)
        if (e["event"] == event && (type.empty() || e.value("type", "") == type)) return &e;
    return nullptr;
}

class RoomProbeTest : public ::testing::Test {
protected:
    // Each test gets its own server, and a failed start ends the test before its body runs.
    void SetUp() override {
        std::string error = server.Start();
        ASSERT_TRUE(error.empty()) << error;
    }
    test::ColyseusServer server;
};

TEST_F(RoomProbeTest, PrintsStatesMessagesAndTheLeave) {
    ProbeRun run =
        RunProbe("--url " + server.WsUrl() +
                 " --join-or-create carrom_room --option token=probe-user"
                 " --send 'striker_pos={\"x\":1.5,\"y\":-3}' --send 'mutate={\"op\":\"add_bot\"}'"
                 // The server answers "sync" once the bot's patch is out: the probe needs no timing.
                 " --send sync=null --until synced --seconds 60");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_FALSE(run.events.empty());
    // The first event must be the full state, so everything below can rely on the server's setup
    // of 19 pieces.
    const auto& first = run.events.front();
    EXPECT_EQ(first["event"], "state");
    EXPECT_EQ(first["first"], true);
    EXPECT_EQ(first["state"]["pieces"].size(), 19u);
    EXPECT_EQ(first["state"]["phase"], "waiting");
    EXPECT_EQ(first["state"]["players"].begin().value()["userId"], "probe-user");
    const auto* wallet = Find(run, "message", "wallet");
    ASSERT_TRUE(wallet);
    EXPECT_EQ((*wallet)["payload"]["coins"], 250);
    const auto* echo = Find(run, "message", "echo");
    ASSERT_TRUE(echo);
    // The echo carries the sent payload as JSON text inside JSON. Parsing it compares values, so
    // key order and spacing do not matter.
    EXPECT_EQ(nlohmann::json::parse((*echo)["payload"]["json"].get<std::string>()),
              (nlohmann::json{{"x", 1.5}, {"y", -3}}));
    // The bot may appear in any state after the first, so all of them are searched rather than a
    // fixed position.
    bool botSeen = false;
    for (const auto& e : run.events)
        if (e["event"] == "state" && e["state"]["players"].contains("bot_1")) botSeen = true;
    EXPECT_TRUE(botSeen);
    EXPECT_EQ(run.events.back(), (nlohmann::json{{"event", "leave"}, {"code", 4000}}));
}

TEST_F(RoomProbeTest, ReportsARefusedJoinAsAnError) {
    ProbeRun run = RunProbe("--url " + server.WsUrl() +
                            " --create carrom_room --option refuse=insufficient_funds --seconds 1");
    // Exit code 1 means the server refused; bad arguments give 2 in the test below. A script can
    // tell them apart without reading the output.
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.events.size(), 1u);
    EXPECT_EQ(run.events[0]["event"], "error");
    EXPECT_NE(run.events[0]["message"].get<std::string>().find("insufficient_funds"), std::string::npos);
}

TEST_F(RoomProbeTest, RejectsBadArguments) {
    // The redirection silences the complaint on standard error, which is not checked here; the
    // exit code is.
    EXPECT_EQ(RunProbe("--url ws://127.0.0.1:1 2>/dev/null").exitCode, 2);
    EXPECT_EQ(RunProbe("--url ws://127.0.0.1:1 --create x --state nope 2>/dev/null").exitCode, 2);
}

}  // namespace
}  // namespace carrom

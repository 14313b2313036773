// roomprobe: joins a room with the room client and prints one JSON line per event.
//   roomprobe --url ws://HOST:PORT (--join-or-create NAME | --create NAME | --join-by-id ID)
//             [--option KEY=VALUE]... [--state carrom|presence|matchmaking] [--send TYPE=JSON]...
//             [--seconds S] [--until TYPE]
// It stays S seconds in the room after the join, or until a message of TYPE arrives.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "match/CarromState.h"
#include "match/MatchmakingState.h"
#include "match/PresenceRoomState.h"
#include "platform/core/Log.h"
#include "platform/net/RoomClient.h"
#include "platform/net/SchemaJson.h"

using namespace carrom;

namespace {

// Command-line flags become one Args value, which selects a state type and drives a single room
// session printed as JSON lines. The join callback stores the room, hooks up its listeners and
// sends the queued messages. The listeners print events and at most set flags. A polling loop
// reads those flags and decides when to leave, when to give up and which exit code to return.
struct Args {
    std::string url;
    std::string method;  // joinOrCreate, create, joinById
    std::string target;
    RoomOptions options = RoomOptions::object();
    std::string state = "carrom";
    // Kept in command-line order, repeats included, and parsed as JSON only after the join.
    std::vector<std::pair<std::string, std::string>> sends;
    double seconds = 5;
    std::string until;  // leave once a message of this type arrives
};

// The replace handler swaps invalid UTF-8 for a substitute character, where the default would
// throw. The flush lets a program reading through a pipe see each event at once.
void Emit(const nlohmann::ordered_json& line) {
    std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n" << std::flush;
}

void EmitError(const std::string& message) {
    Emit({{"event", "error"}, {"message", message}});
}

// A null reason means help was asked for and gives exit code 0. Bad arguments give 2, which keeps
// them distinct from the 1 of a failed session. The text goes to stderr so that stdout carries
// only JSON.
int Usage(const char* why) {
    if (why) std::cerr << "roomprobe: " << why << "\n";
    std::cerr
        << "usage: roomprobe --url ws://HOST:PORT (--join-or-create NAME | --create NAME | --join-by-id ID)\n"
           "                 [--option KEY=VALUE]... [--state carrom|presence|matchmaking]\n"
           "                 [--send TYPE=JSON]... [--seconds S] [--until TYPE]\n";
    return why ? 2 : 0;
}

// Splits at the first '=', so "chat={"t":"a=b"}" gives key "chat" and keeps the later '=' in the
// value. "k=" gives an empty value; "=v" is refused, with both outputs untouched.
bool SplitPair(const std::string& s, std::string& key, std::string& value) {
    size_t eq = s.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    key = s.substr(0, eq);
    value = s.substr(eq + 1);
    return true;
}

template <typename S>
int Run(const Args& args) {
    RoomClient client(args.url);
    std::shared_ptr<Room<S>> room;
    bool finished = false;
    bool arrived = false;  // the --until message
    int exitCode = 0;

    auto joined = [&](RoomJoinResult<S> r) {
        if (!r.ok()) {
            EmitError(r.error);
            finished = true;
            exitCode = 1;
            return;
        }
        // Listeners are attached before the sends below, so a reply to one of them finds its
        // handler in place.
        room = r.room;
        room->onStateChange.Listen([](const S& state, bool first) {
            Emit({{"event", "state"}, {"first", first}, {"state", SchemaToJson(state)}});
        });
        room->OnAnyMessage([&](const std::string& type, const MsgPackValue& payload) {
            Emit({{"event", "message"}, {"type", type}, {"payload", payload.ToJson()}});
            // Only a flag is set here; the loop makes the Leave call, after this message has been
            // printed.
            if (type == args.until) arrived = true;
        });
        // A room error is reported but neither ends the stay nor changes the exit code.
        room->onError.Listen([](int code, const std::string& message) {
            Emit({{"event", "error"}, {"message", message}, {"code", code}});
        });
        room->onLeave.Listen([&](int code) {
            Emit({{"event", "leave"}, {"code", code}});
            finished = true;
        });
        for (const auto& [type, json] : args.sends) {
            // With exceptions off, bad text yields a discarded value: that send is reported and
            // skipped, and the rest still go out. "ready=null" sends the type without a payload.
            auto value = nlohmann::json::parse(json, nullptr, false);
            if (value.is_discarded()) {
                EmitError("--send " + type + ": not JSON");
                continue;
            }
            // The probe sends whatever JSON it is given, not only maps.
            if (value.is_null())
                room->Send(type);
            else
                room->SendRaw(type, JsonToMsgPack(value));
        }
    };

    if (args.method == "joinOrCreate")
        client.JoinOrCreate<S>(args.target, args.options, joined);
    else if (args.method == "create")
        client.Create<S>(args.target, args.options, joined);
    else
        client.JoinById<S>(args.target, args.options, joined);

    // The stay is counted from the join, so that a slow join does not shorten it.
    constexpr double JoinSeconds = 30;
    auto start = std::chrono::steady_clock::now();
    bool inRoom = false;
    bool leaving = false;
    while (!finished) {
        RoomClient::Poll();
        // The restart must come before elapsed is computed. After an 8 second join with a 5 second
        // stay, the old start would make the probe leave at once.
        if (room && !inRoom) {
            inRoom = true;
            start = std::chrono::steady_clock::now();
        }
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!inRoom) {
            if (elapsed < JoinSeconds) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            EmitError("no answer to the join");
            exitCode = 1;
            break;
        }
        // Leave is called once, then polling goes on so that the leave event can be printed and
        // end the loop.
        if (!leaving && (elapsed >= args.seconds || arrived)) {
            leaving = true;
            room->Leave();
        }
        // The limit counts from the join, not from the Leave call. With 5 seconds, a message that
        // ends the stay at second 2 still allows until second 10 for closing.
        if (elapsed >= args.seconds + 5) {
            EmitError("timed out waiting for the room to close");
            exitCode = 1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    Log::SetConsoleEnabled(false);
    Args args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") return Usage(nullptr);
        // Consumes the following argument, or returns null at the end of the list. The null fails
        // the branch's condition, so a flag lacking its value falls through to the last else.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--url" && (v = next()))
            args.url = v;
        else if (a == "--join-or-create" && (v = next()))
            args.method = "joinOrCreate", args.target = v;
        else if (a == "--create" && (v = next()))
            args.method = "create", args.target = v;
        else if (a == "--join-by-id" && (v = next()))
            args.method = "joinById", args.target = v;
        else if (a == "--option" && (v = next())) {
            std::string key, value;
            if (!SplitPair(v, key, value)) return Usage("--option needs KEY=VALUE");
            // Values are stored as text, so "seats=2" passes the string "2"; a repeated key keeps
            // its last value.
            args.options[key] = value;
        } else if (a == "--state" && (v = next()))
            args.state = v;
        else if (a == "--send" && (v = next())) {
            std::string type, json;
            if (!SplitPair(v, type, json)) return Usage("--send needs TYPE=JSON");
            args.sends.emplace_back(type, json);
        } else if (a == "--seconds" && (v = next())) {
            char* end = nullptr;
            args.seconds = std::strtod(v, &end);
            // A nonzero *end means text was left after the number, which rejects "5s".
            if (!end || *end || args.seconds < 0) return Usage("--seconds needs a number");
        } else if (a == "--until" && (v = next())) {
            args.until = v;
        } else {
            return Usage(("unknown or incomplete argument " + a).c_str());
        }
    }
    // Checked after the whole list is read, so flags may come in any order.
    if (args.url.empty()) return Usage("--url is required");
    if (args.method.empty()) return Usage("one of --join-or-create, --create, --join-by-id is required");
    if (args.state == "carrom") return Run<CarromState>(args);
    if (args.state == "presence") return Run<PresenceRoomState>(args);
    if (args.state == "matchmaking") return Run<MatchmakingState>(args);
    return Usage("--state must be carrom, presence or matchmaking");
}

#pragma once
// PresenceHolder: a presence connection the test holds for a player, as that player's other
// device would — it claims the account's seat and keeps it answered on a thread of its own.
//
//   PresenceHolder live(server->port(), account.token, "other-device");
//   ASSERT_TRUE(live.joined()) << live.error();
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "match/MatchRooms.h"
#include "match/PresenceRoomState.h"
#include "platform/net/RoomClient.h"

namespace carrom::test {

class PresenceHolder {
public:
    PresenceHolder(int port, const std::string& token, const std::string& deviceId)
        : _client(std::make_unique<RoomClient>("ws://127.0.0.1:" + std::to_string(port))) {
        RoomOptions o = {{MatchRooms::OptionToken, token}, {MatchRooms::OptionDeviceId, deviceId}};
        bool answered = false;
        _client->JoinOrCreate<PresenceRoomState>(MatchRooms::Presence, o,
                                                 [&](RoomJoinResult<PresenceRoomState> r) {
                                                     answered = true;
                                                     if (r.ok())
                                                         _room = r.room;
                                                     else
                                                         _error = r.error;
                                                 });
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!answered && std::chrono::steady_clock::now() < end) {
            RoomClient::Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!answered) _error = "no answer from the presence room";
        // From here only this thread touches the client, keeping the connection answered.
        if (_room)
            _pump = std::thread([this] {
                while (!_stop) {
                    RoomClient::Poll();
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            });
    }
    ~PresenceHolder() {
        _stop = true;
        if (_pump.joinable()) _pump.join();
    }
    PresenceHolder(const PresenceHolder&) = delete;
    PresenceHolder& operator=(const PresenceHolder&) = delete;

    bool joined() const { return _room != nullptr; }
    const std::string& error() const { return _error; }

private:
    std::unique_ptr<RoomClient> _client;
    std::shared_ptr<Room<PresenceRoomState>> _room;
    std::string _error;
    std::atomic<bool> _stop{false};
    std::thread _pump;
};

}  // namespace carrom::test

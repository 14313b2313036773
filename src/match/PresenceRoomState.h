#pragma once
// Synchronised state of the presence room: one entry per connected user.
#include <string>

#include "platform/net/SchemaTypes.h"

namespace carrom {

struct PresenceEntry {
    std::string status = "online";  // "online" or "in_game"
};

struct PresenceRoomState {
    SchemaMap<PresenceEntry> users;  // keyed by user id
};

CARROM_SCHEMA(PresenceEntry, MakeField(0, "status", &PresenceEntry::status))
CARROM_SCHEMA(PresenceRoomState, MakeField(0, "users", &PresenceRoomState::users))

}  // namespace carrom

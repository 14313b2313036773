#pragma once
// The board's view of an online match. The match controller and the net manager implement
// these and claim Instance while they live; a practice match has neither, so every call
// through an absent instance is skipped and the same board code runs offline and online.
#include <string_view>

namespace carrom {

// What the board tells the match controller (GameStateManager) while a shot plays.
class BoardMatchController {
public:
    static inline BoardMatchController* Instance = nullptr;
    virtual ~BoardMatchController() = default;

    virtual void PreviewPocketByColor(std::string_view tag) {}
    virtual void PreviewQueenPocketed() {}
    virtual void PreviewStrikerFoul() {}
    virtual void OnSimDone() {}
    virtual void OnOpponentSimStopped() {}
    virtual void HideQueenHighlight() {}
    virtual void SetPiecesDynamic() {}
    // True while an opponent's streamed shot is being replayed (the striker stays quiet).
    virtual bool IsReplayingStreamedShot() const { return false; }
};

// What the striker reports to the room server through the net manager (NetManager), which
// sends only while a room is joined. All values in board world units.
class BoardNetLink {
public:
    static inline BoardNetLink* Instance = nullptr;
    virtual ~BoardNetLink() = default;

    virtual void SendStrikerPosition(float x, float y) {}
    virtual void SendStrikerAim(float x, float y, float dx, float dy, bool aiming) {}
    virtual void SendStrike(float forceX, float forceY, float posX, float posY) {}
};

}  // namespace carrom

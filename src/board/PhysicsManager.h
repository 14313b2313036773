#pragma once
// PhysicsManager: watches a shot from the launch until the striker and every registered
// piece rest (or a time cap), capping runaway speeds meanwhile, then tells the match
// controllers the board can be read.
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/SingleInstance.h"

namespace carrom {

class Rigidbody2D;

class PhysicsManager : public SingleInstance<PhysicsManager> {
public:
    float stopThreshold = 0.12f;  // world units/s below which a body rests
    float minWaitSeconds = 0.3f;  // after launch, before rest is first tested
    float maxWaitSeconds = 6;     // cap on the watch; a shot still moving then is over anyway
    float maxSpeed = 60;          // only an explosive separation of overlapping colliders exceeds it

    static Event<>& OnSimDoneLocal();

    void RegisterStriker(Rigidbody2D* body) { _striker = body; }
    void RegisterPiece(Rigidbody2D* body);
    void UnregisterPiece(Rigidbody2D* body);
    void ClearPieces() { _pieces.clear(); }
    const std::vector<Ref<Rigidbody2D>>& pieces() const { return _pieces; }
    Rigidbody2D* striker() const { return _striker.get(); }

    void StartWatching();
    bool IsSimulating() const { return _watching; }
    float LastSimDuration() const { return _lastSimDuration; }
    // Tells the match controller after `duration` seconds that the opponent's shot ended.
    void StopAfter(float duration);

    void Awake() override { ClaimInstance(false); }
    void OnDestroy() override { ReleaseInstance(); }
    bool WantsUpdate() const override { return false; }

private:
    Task<> Watch();
    Task<> StopAfterTask(float duration);
    static bool Watched(const Rigidbody2D* body);
    void CapSpeed(Rigidbody2D* body);
    bool AnyMoving() const;

    std::vector<Ref<Rigidbody2D>> _pieces;
    Ref<Rigidbody2D> _striker;
    bool _watching = false;
    float _lastSimDuration = 0;
};

}  // namespace carrom

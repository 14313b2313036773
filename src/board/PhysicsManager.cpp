/*
 * Times the end of a shot with coroutines. Watch waits a minimum time, then after each physics
 * step caps speeds and tests for movement, and finally notifies the match controller and raises
 * the local event. Only registered bodies are capped or waited for. StopAfter is the purely timed
 * counterpart for an opponent's shot and looks at no bodies.
 */
#include "board/PhysicsManager.h"

#include "board/MatchLinks.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody2D.h"

namespace carrom {

Event<>& PhysicsManager::OnSimDoneLocal() {
    static Event<> e;
    return e;
}

void PhysicsManager::RegisterPiece(Rigidbody2D* body) {
    if (!body) return;
    for (auto& p : _pieces)
        if (p.get() == body) return;
    _pieces.emplace_back(body);
}

void PhysicsManager::UnregisterPiece(Rigidbody2D* body) {
    std::erase_if(_pieces, [body](const Ref<Rigidbody2D>& p) { return p.get() == body; });
}

void PhysicsManager::StartWatching() {
    // A call during a running watch is ignored, so one shot does not report its end twice.
    if (_watching) return;
    _watching = true;
    StartCoroutine(Watch());
}

Task<> PhysicsManager::Watch() {
    float elapsed = 0;
    co_await WaitForSeconds(minWaitSeconds);
    elapsed = minWaitSeconds;
    while (elapsed < maxWaitSeconds) {
        // Counts nominal step time, not measured time. With the defaults, a shot that never rests
        // leaves the loop at about 6 s and is reported as about 6.1 s after the closing wait.
        elapsed += static_cast<float>(Time::fixedDeltaTime);
        co_await WaitForFixedUpdate();
        CapSpeed(_striker.get());
        for (auto& p : _pieces) CapSpeed(p.get());
        if (!AnyMoving()) break;
    }
    co_await WaitForSeconds(0.1);
    elapsed += 0.1f;
    _lastSimDuration = elapsed;
    // Cleared before the callbacks, so a handler that starts the next watch is not turned away by
    // the guard in StartWatching.
    _watching = false;
    Log::Info("[Physics] Sim stopped after {:.2f}s", elapsed);
    if (BoardMatchController::Instance) BoardMatchController::Instance->OnSimDone();
    OnSimDoneLocal().Raise();
}

// A body out of the simulation (its piece hidden) keeps the velocity it had: skip it.
bool PhysicsManager::Watched(const Rigidbody2D* body) {
    return body && body->isActiveAndEnabled();
}

void PhysicsManager::CapSpeed(Rigidbody2D* body) {
    if (!Watched(body)) return;
    Vector2 v = body->velocity();
    float speed = v.magnitude();
    if (speed <= maxSpeed) return;
    Log::Warning("[Physics] Clamping runaway speed {:.1f} on {} (likely collider overlap/depenetration)",
                 speed, body->gameObject()->name());
    // Scaling the whole vector keeps the direction: at a cap of 60, (90, 120) has speed 150 and
    // becomes (36, 48).
    body->SetVelocity(v * (maxSpeed / speed));
}

bool PhysicsManager::AnyMoving() const {
    if (Rigidbody2D* s = _striker.get(); Watched(s) && s->velocity().magnitude() >= stopThreshold)
        return true;
    for (auto& p : _pieces)
        if (Rigidbody2D* rb = p.get(); Watched(rb) && rb->velocity().magnitude() >= stopThreshold)
            return true;
    return false;
}

void PhysicsManager::StopAfter(float duration) {
    StartCoroutine(StopAfterTask(duration));
}

Task<> PhysicsManager::StopAfterTask(float duration) {
    co_await WaitForSeconds(duration);
    Log::Info("[Physics] Opponent sim stopped after {:.2f}s", duration);
    if (BoardMatchController::Instance) BoardMatchController::Instance->OnOpponentSimStopped();
}

}  // namespace carrom

/*
 * Resumes waiting coroutines, runs per-frame callbacks and owns tasks that nobody awaits. Tick
 * drives one frame: it advances the clocks, runs the pumps, resumes due waits, then collects
 * finished tasks. Fixed-step waits are separate and move only through ResumeFixedWaits. Waits and
 * pumps can change while they are being run, so removal just marks an entry and the vectors are
 * compacted later.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Task.h"
#include "platform/core/Time.h"

namespace carrom {

Scheduler& Scheduler::Get() {
    static Scheduler instance;
    return instance;
}

// Stamps the wait with the current frame and fixed step so it cannot resume in the one that
// created it. Only timed kinds use until: at time 10, an amount of 0.5 is due at 10.5.
WaitId Scheduler::AddWait(WaitKind kind, double amount, std::function<bool()> predicate,
                          std::coroutine_handle<> h, std::function<bool()> cancelled) {
    double until = 0;
    if (kind == WaitKind::GameTime) until = Time::time + amount;
    if (kind == WaitKind::RealTime) until = Time::realtimeSinceStartup + amount;
    WaitId id = ++_nextWait;
    _waits.push_back({id, kind, until, Time::frameCount, _fixedSteps, std::move(predicate), h,
                      std::move(cancelled), true});
    return id;
}

void Scheduler::CancelWait(WaitId id) {
    for (auto& w : _waits) {
        if (w.id == id) {
            // Erasing here would shift the entries under a resume loop that is still indexing
            // them.
            w.live = false;
            return;
        }
    }
}

void Scheduler::ResumeFrameWaits() {
    ++_resumeDepth;
    // Index loop: resumed coroutines may append waits (which wait for a later frame).
    const size_t count = _waits.size();
    for (size_t i = 0; i < count; ++i) {
        if (!_waits[i].live || _waits[i].kind == WaitKind::FixedStep) continue;
        // A wait made in this frame is held until a later one, even if its time is already due.
        if (_waits[i].frame >= Time::frameCount) continue;
        if (_waits[i].cancelled && _waits[i].cancelled()) {
            _waits[i].live = false;
            continue;
        }
        bool ready = false;
        switch (_waits[i].kind) {
            case WaitKind::GameTime:
                ready = Time::time >= _waits[i].until;
                break;
            case WaitKind::RealTime:
                ready = Time::realtimeSinceStartup >= _waits[i].until;
                break;
            case WaitKind::NextFrame:
                ready = true;
                break;
            case WaitKind::Predicate:
                ready = !_waits[i].predicate || _waits[i].predicate();
                break;
            case WaitKind::FixedStep:
                break;
        }
        // The predicate may have cancelled this very wait, so live is read again.
        if (!ready || !_waits[i].live) continue;
        // Marked dead before resuming, so a nested pass cannot resume the same handle twice. The
        // handle is copied out because the coroutine may add waits and reallocate the vector.
        _waits[i].live = false;
        std::coroutine_handle<> h = _waits[i].handle;
        h.resume();
    }
    --_resumeDepth;
    // An outer pass still relies on its indexes, so only the outermost one compacts.
    if (_resumeDepth == 0) Compact();
}

void Scheduler::ResumeFixedWaits() {
    // Counted up before the loop: a wait stamped at step 3 resumes when this becomes 4, while one
    // added during that pass is stamped 4 and waits for step 5.
    ++_fixedSteps;
    ++_resumeDepth;
    const size_t count = _waits.size();
    for (size_t i = 0; i < count; ++i) {
        if (!_waits[i].live || _waits[i].kind != WaitKind::FixedStep) continue;
        if (_waits[i].step >= _fixedSteps) continue;
        _waits[i].live = false;
        if (_waits[i].cancelled && _waits[i].cancelled()) continue;
        _waits[i].handle.resume();
    }
    --_resumeDepth;
    if (_resumeDepth == 0) Compact();
}

void Scheduler::Compact() {
    _waits.erase(std::remove_if(_waits.begin(), _waits.end(), [](const Wait& w) { return !w.live; }),
                 _waits.end());
}

PumpId Scheduler::AddPump(std::function<void()> pump) {
    PumpId id = ++_nextPump;
    _pumps.push_back({id, std::move(pump)});
    return id;
}

void Scheduler::RemovePump(PumpId id) {
    // Only empties the function; RunPumps erases the entry after its loop.
    for (auto& p : _pumps)
        if (p.id == id) p.fn = nullptr;
}

void Scheduler::RunPumps() {
    // Pumps added while this runs start with the next run.
    const size_t count = _pumps.size();
    for (size_t i = 0; i < count; ++i) {
        if (_pumps[i].fn) {
            auto fn = _pumps[i].fn;  // a pump may remove itself while running
            fn();
        }
    }
    _pumps.erase(std::remove_if(_pumps.begin(), _pumps.end(), [](const Pump& p) { return !p.fn; }),
                 _pumps.end());
}

void Scheduler::Spawn(Task<void> task) {
    // A task that finished without suspending needs no owner, so it is checked for failure and
    // dropped.
    if (task.Done()) {
        if (task.Failed()) Log::Error("[Task] a free task failed");
        return;
    }
    _free.push_back(std::make_unique<Task<void>>(std::move(task)));
}

// Cancels now but keeps the task object alive in _released, to be destroyed by a later
// FreeReleased, Collect or Clear.
void Scheduler::Release(Task<void> task) {
    task.Cancel();
    _released.push_back(std::make_unique<Task<void>>(std::move(task)));
}

void Scheduler::FreeReleased() {
    if (_resumeDepth == 0) _released.clear();
}

void Scheduler::Collect() {
    _released.clear();
    for (auto& t : _free) {
        if (t->Done()) {
            if (t->Failed()) {
                try {
                    // Rethrowing is how the message is read out of the stored exception_ptr.
                    std::rethrow_exception(t->Exception());
                } catch (const std::exception& e) {
                    Log::Error("[Task] a free task failed: {}", e.what());
                } catch (...) {
                    Log::Error("[Task] a free task failed");
                }
            }
            t.reset();
        }
    }
    _free.erase(std::remove(_free.begin(), _free.end(), nullptr), _free.end());
    if (_resumeDepth == 0) Compact();
}

size_t Scheduler::PendingWaits() const {
    // Dead entries can linger until compaction, so the vector's size would count too many.
    return std::count_if(_waits.begin(), _waits.end(), [](const Wait& w) { return w.live; });
}

size_t Scheduler::FreeTasks() const {
    return _free.size();
}

void Scheduler::Clear() {
    // Destroying frames withdraws their waits, so drop tasks first.
    _free.clear();
    _released.clear();
    _waits.clear();
    _pumps.clear();
}

void Scheduler::Tick(double dt) {
    // Must come before resuming, since waits stamped in the previous frame need a higher frame
    // count to pass.
    ++Time::frameCount;
    Time::unscaledDeltaTime = dt;
    // The cap applies before scaling: dt 0.5 with a maximum of 0.1 and scale 2 gives 0.2, while
    // the unscaled clocks still advance by 0.5.
    Time::deltaTime = std::min(dt, Time::maximumDeltaTime) * Time::timeScale;
    Time::time += Time::deltaTime;
    Time::unscaledTime += dt;
    Time::realtimeSinceStartup += dt;
    // Pumps go first, so waits they create carry this frame's number and resume next frame at the
    // earliest.
    RunPumps();
    ResumeFrameWaits();
    Collect();
}

void Spawn(Task<> task) {
    Scheduler::Get().Spawn(std::move(task));
}

}  // namespace carrom

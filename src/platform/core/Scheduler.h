#pragma once
// Scheduler: the waits of suspended coroutines, per-frame I/O pumps, and the tasks
// that must outlive their starter (free tasks and stopped coroutines awaiting release).
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace carrom {

template <typename T>
class Task;

enum class WaitKind { GameTime, RealTime, NextFrame, FixedStep, Predicate };
using WaitId = std::uint64_t;
using PumpId = std::uint64_t;

class Scheduler {
public:
    static Scheduler& Get();

    WaitId AddWait(WaitKind kind, double amount, std::function<bool()> predicate, std::coroutine_handle<> h,
                   std::function<bool()> cancelled);
    void CancelWait(WaitId id);

    // Resumes frame waits (time, next frame, predicates) registered before this frame.
    void ResumeFrameWaits();
    // Resumes waits for the end of a physics step registered before this step.
    void ResumeFixedWaits();

    PumpId AddPump(std::function<void()> pump);
    void RemovePump(PumpId id);
    void RunPumps();

    void Spawn(Task<void> task);
    // Releases a stopped task at the next safe point (it may be running right now).
    void Release(Task<void> task);
    // Frees finished free tasks and released tasks; called at the end of each frame.
    void Collect();
    // Frees released tasks now, unless a coroutine is being resumed: the engine calls it after
    // stopping a dying component's coroutines and before freeing the component, so that what a
    // frame's locals do as they go (a guard clearing a busy flag) still finds their owner alive.
    void FreeReleased();

    size_t PendingWaits() const;
    size_t FreeTasks() const;
    // Drops everything (tests and shutdown).
    void Clear();

    // Advances the clocks by one frame of `dt` seconds and resumes frame waits; for
    // tests of coroutine code that run without an Application.
    void Tick(double dt);

private:
    struct Wait {
        WaitId id;
        WaitKind kind;
        double until;
        std::uint64_t frame;
        std::uint64_t step;
        std::function<bool()> predicate;
        std::coroutine_handle<> handle;
        std::function<bool()> cancelled;
        bool live;
    };
    struct Pump {
        PumpId id;
        std::function<void()> fn;
    };
    void Compact();

    std::vector<Wait> _waits;
    std::vector<Pump> _pumps;
    std::vector<std::unique_ptr<Task<void>>> _free;
    std::vector<std::unique_ptr<Task<void>>> _released;
    WaitId _nextWait = 0;
    PumpId _nextPump = 0;
    std::uint64_t _fixedSteps = 0;
    int _resumeDepth = 0;
};

}  // namespace carrom

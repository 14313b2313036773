#pragma once
// Task<T>: an eagerly started coroutine resumed only by the main loop, plus the
// awaitables of the frame loop and Future/Promise for I/O completions.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/core/Scheduler.h"

namespace carrom {

// Shared by every task frame: the chain to the awaiting task lets a cancelled root
// stop all of its nested tasks from resuming.
struct TaskPromiseBase {
    std::coroutine_handle<> continuation;
    TaskPromiseBase* parent = nullptr;
    bool cancelled = false;
    bool finished = false;
    std::exception_ptr exception;

    bool IsCancelled() const {
        for (const TaskPromiseBase* p = this; p; p = p->parent)
            if (p->cancelled) return true;
        return false;
    }
};

template <typename T>
concept TaskPromiseType = std::is_base_of_v<TaskPromiseBase, T>;

template <typename T = void>
class Task;

namespace detail {

struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <typename P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
        auto& p = h.promise();
        p.finished = true;
        if (p.continuation && !p.IsCancelled()) return std::exchange(p.continuation, nullptr);
        return std::noop_coroutine();
    }
    void await_resume() noexcept {}
};

template <typename T>
struct TaskPromise : TaskPromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    std::suspend_never initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    template <typename U>
    void return_value(U&& v) {
        value.emplace(std::forward<U>(v));
    }
    void unhandled_exception() { exception = std::current_exception(); }
};

template <>
struct TaskPromise<void> : TaskPromiseBase {
    Task<void> get_return_object() noexcept;
    std::suspend_never initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }
};

}  // namespace detail

template <typename T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : _h(h) {}
    Task(Task&& o) noexcept : _h(std::exchange(o._h, nullptr)) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Reset();
            _h = std::exchange(o._h, nullptr);
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool Valid() const { return static_cast<bool>(_h); }
    bool Done() const { return _h && _h.promise().finished; }
    bool Failed() const { return Done() && _h.promise().exception; }
    std::exception_ptr Exception() const { return _h ? _h.promise().exception : nullptr; }

    // The value once done; rethrows what the task threw.
    decltype(auto) Result() {
        if (_h.promise().exception) std::rethrow_exception(_h.promise().exception);
        if constexpr (!std::is_void_v<T>) return (*_h.promise().value);
    }

    // Stops the task: it never resumes again. Its frame is freed when the Task is.
    void Cancel() {
        if (_h) _h.promise().cancelled = true;
    }
    bool Cancelled() const { return _h && _h.promise().cancelled; }

    auto operator co_await() & noexcept { return Awaiter{_h}; }
    auto operator co_await() && noexcept { return Awaiter{_h}; }

private:
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.promise().finished; }
        template <TaskPromiseType P>
        void await_suspend(std::coroutine_handle<P> h) noexcept {
            child.promise().continuation = h;
            child.promise().parent = &h.promise();
        }
        decltype(auto) await_resume() {
            auto& p = child.promise();
            p.parent = nullptr;
            if (p.exception) std::rethrow_exception(p.exception);
            if constexpr (!std::is_void_v<T>) return std::move(*p.value);
        }
        ~Awaiter() {
            if (child && !child.promise().finished) {
                child.promise().continuation = nullptr;
                child.promise().parent = nullptr;
            }
        }
    };

    void Reset() {
        if (_h) {
            _h.destroy();
            _h = nullptr;
        }
    }
    Handle _h;
};

namespace detail {
template <typename T>
Task<T> TaskPromise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}

// Registers a wait with the scheduler on suspension and withdraws it if the frame dies first.
struct SchedulerAwaiter {
    WaitKind kind;
    double amount = 0;
    std::function<bool()> predicate;
    WaitId id = 0;

    bool await_ready() const noexcept { return false; }
    template <TaskPromiseType P>
    void await_suspend(std::coroutine_handle<P> h) {
        TaskPromiseBase* leaf = &h.promise();
        id = Scheduler::Get().AddWait(kind, amount, std::move(predicate), h,
                                      [leaf] { return leaf->IsCancelled(); });
    }
    void await_resume() noexcept { id = 0; }
    ~SchedulerAwaiter() {
        if (id) Scheduler::Get().CancelWait(id);
    }
};
}  // namespace detail

// Resumes after `seconds` of game time (scaled), on a frame after the current one.
inline detail::SchedulerAwaiter WaitForSeconds(double seconds) {
    return {WaitKind::GameTime, seconds, {}};
}
// Resumes after `seconds` of unscaled real time.
inline detail::SchedulerAwaiter WaitForSecondsRealtime(double seconds) {
    return {WaitKind::RealTime, seconds, {}};
}
// Resumes on the next frame, after Update.
inline detail::SchedulerAwaiter NextFrame() {
    return {WaitKind::NextFrame, 0, {}};
}
// Resumes at the end of the next physics step.
inline detail::SchedulerAwaiter WaitForFixedUpdate() {
    return {WaitKind::FixedStep, 0, {}};
}
// Resumes on the first frame, checked after Update, on which the predicate holds.
inline detail::SchedulerAwaiter WaitUntil(std::function<bool()> predicate) {
    return {WaitKind::Predicate, 0, std::move(predicate)};
}

// Future/Promise: an I/O layer completes the promise from the network pump and the
// awaiting task resumes right there, on the main thread.
template <typename T>
struct FutureState {
    std::optional<T> value;
    std::coroutine_handle<> waiter;
    TaskPromiseBase* leaf = nullptr;
};

template <typename T>
struct FutureAwaiter {
    std::shared_ptr<FutureState<T>> s;
    bool registered = false;
    bool await_ready() const noexcept { return s->value.has_value(); }
    template <TaskPromiseType P>
    void await_suspend(std::coroutine_handle<P> h) noexcept {
        s->waiter = h;
        s->leaf = &h.promise();
        registered = true;
    }
    T await_resume() {
        registered = false;
        return std::move(*s->value);
    }
    ~FutureAwaiter() {
        if (registered && s->waiter) {
            s->waiter = nullptr;
            s->leaf = nullptr;
        }
    }
};

template <typename T>
class Promise {
public:
    Promise() = default;
    explicit Promise(std::shared_ptr<FutureState<T>> s) : _s(std::move(s)) {}
    void Set(T value) const {
        if (!_s || _s->value) return;
        _s->value.emplace(std::move(value));
        if (auto h = std::exchange(_s->waiter, nullptr)) {
            TaskPromiseBase* leaf = std::exchange(_s->leaf, nullptr);
            if (!leaf->IsCancelled()) h.resume();
        }
    }
    bool IsSet() const { return _s && _s->value.has_value(); }
    bool IsWaiting() const { return _s && _s->waiter; }
    explicit operator bool() const { return static_cast<bool>(_s); }

private:
    std::shared_ptr<FutureState<T>> _s;
};

template <typename T>
class Future {
public:
    Future() = default;
    explicit Future(std::shared_ptr<FutureState<T>> s) : _s(std::move(s)) {}
    bool Ready() const { return _s && _s->value.has_value(); }
    T& Value() { return *_s->value; }

    FutureAwaiter<T> operator co_await() { return FutureAwaiter<T>{_s}; }

private:
    std::shared_ptr<FutureState<T>> _s;
};

template <typename T>
std::pair<Future<T>, Promise<T>> MakeFuture() {
    auto s = std::make_shared<FutureState<T>>();
    return {Future<T>(s), Promise<T>(s)};
}

// Keeps a free task (not bound to any object) alive until it finishes.
void Spawn(Task<> task);

}  // namespace carrom

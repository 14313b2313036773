#pragma once
// Member coroutines that end with their object. A class opts in with
//
//     class AuthManager : public SingleInstance<AuthManager> {
//     public:
//         using CoroutinesEndWithObject = void;
//         Task<OpResult> SignIn(...);  // every co_await inside checks that *this still exists
//     };
//
// Every co_await in a Task-returning member coroutine of such a class checks the object's
// alive token when it resumes. When the object has been destroyed meanwhile, the coroutine
// runs no further line of its body: it completes at once with a value-initialised result
// (false, none, empty, a failed OpResult), so its caller resumes as after any failure. A
// caller that is itself a member coroutine of the object ends the same way, all the way out.
// This replaces the hand-written "is the owner still alive after this await" checks.
#include <coroutine>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/core/Task.h"

namespace carrom {

template <typename C>
concept EndsCoroutinesWithObject = requires(C& c) {
    typename C::CoroutinesEndWithObject;
    { c.AliveToken() } -> std::convertible_to<const std::shared_ptr<bool>&>;
};

namespace detail {

// Thrown inside the coroutine only; its promise catches it and completes the task.
struct ObjectGone {};

template <typename A>
decltype(auto) AwaiterOf(A&& a) {
    if constexpr (requires { std::forward<A>(a).operator co_await(); })
        return std::forward<A>(a).operator co_await();
    else
        return std::forward<A>(a);
}

template <typename A>
struct ObjectCheckedAwaiter {
    using Inner = std::remove_cvref_t<decltype(AwaiterOf(std::declval<A>()))>;
    using Result = decltype(std::declval<Inner&>().await_resume());

    Inner inner;
    const std::shared_ptr<bool>* alive;

    bool await_ready() { return inner.await_ready(); }
    template <typename P>
    auto await_suspend(std::coroutine_handle<P> h) {
        return inner.await_suspend(h);
    }
    Result await_resume() {
        if constexpr (std::is_void_v<Result>) {
            inner.await_resume();
            Check();
        } else if constexpr (std::is_reference_v<Result>) {
            Result v = inner.await_resume();
            Check();
            return static_cast<Result>(v);
        } else {
            Result v = inner.await_resume();
            Check();
            return v;
        }
    }
    void Check() const {
        if (!*alive || !**alive) throw ObjectGone{};
    }
};

template <typename T>
struct ObjectTaskPromise : TaskPromise<T> {
    std::shared_ptr<bool> alive;

    template <typename C, typename... Args>
    explicit ObjectTaskPromise(C& self, Args&...) : alive(self.AliveToken()) {}

    Task<T> get_return_object() noexcept {
        static_assert(alignof(ObjectTaskPromise) == alignof(TaskPromise<T>));
        auto own = std::coroutine_handle<ObjectTaskPromise>::from_promise(*this);
        return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_address(own.address()));
    }

    template <typename A>
    ObjectCheckedAwaiter<A> await_transform(A&& a) {
        return {AwaiterOf(std::forward<A>(a)), &alive};
    }

    void unhandled_exception() {
        try {
            throw;
        } catch (const ObjectGone&) {
            if constexpr (!std::is_void_v<T>) this->value.emplace();
        } catch (...) {
            this->exception = std::current_exception();
        }
    }
};

}  // namespace detail
}  // namespace carrom

template <typename T, typename C, typename... Args>
requires carrom::EndsCoroutinesWithObject<C>
struct std::coroutine_traits<carrom::Task<T>, C&, Args...> {
    using promise_type = carrom::detail::ObjectTaskPromise<T>;
};

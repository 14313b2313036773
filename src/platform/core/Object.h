#pragma once
// Object: identity and lifetime shared by game objects and components; Ref<T> is the
// weak handle that reads as null once its target has been destroyed.
#include <cstdint>
#include <memory>
#include <string>

namespace carrom {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::int64_t GetInstanceID() const { return _instanceId; }
    // False once destroyed (at the end of the frame in which Destroy was called).
    bool IsAlive() const { return *_alive; }
    const std::shared_ptr<bool>& AliveToken() const { return _alive; }

    // Engine use: the object is gone for every Ref from now on.
    void MarkDead() { *_alive = false; }

private:
    std::int64_t _instanceId;
    std::shared_ptr<bool> _alive;
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : _ptr(target), _alive(target ? target->AliveToken() : nullptr) {}
    template <typename U>
    Ref(const Ref<U>& other) : _ptr(other.get()), _alive(other.get() ? other.get()->AliveToken() : nullptr) {}

    T* get() const { return _alive && *_alive ? _ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    T* _ptr = nullptr;
    std::shared_ptr<bool> _alive;
};

}  // namespace carrom

#pragma once
// Transform: local position, rotation about the view axis and scale, with the parent chain.
#include <cstdint>
#include <string_view>

#include "platform/core/Math.h"

namespace carrom {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : _owner(owner) {}

    GameObject* gameObject() const { return _owner; }
    Transform* parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t childCount() const;
    Transform* GetChild(size_t index) const;
    // Path of child names joined by "/", relative to this transform.
    Transform* Find(std::string_view path) const;

    Vector3 localPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 p);
    float localEulerZ() const { return _localRotation; }  // degrees
    void SetLocalEulerZ(float degrees);
    Vector2 localScale() const { return _localScale; }
    void SetLocalScale(Vector2 s);

    Vector3 position() const;  // world
    void SetPosition(Vector3 p);
    float eulerZ() const;  // world, degrees
    void SetEulerZ(float degrees);
    Vector2 lossyScale() const;

    Vector2 TransformPoint(Vector2 local) const;
    Vector2 InverseTransformPoint(Vector2 world) const;
    Vector2 up() const;     // world +y of this transform
    Vector2 right() const;  // world +x

    // Bumped on every write to this transform or an ancestor's; physics uses it to
    // notice teleports.
    std::uint64_t version() const;

private:
    void Touch();
    GameObject* _owner;
    Vector3 _localPosition{};
    float _localRotation = 0;
    Vector2 _localScale{1, 1};
    std::uint64_t _version = 0;
};

}  // namespace carrom

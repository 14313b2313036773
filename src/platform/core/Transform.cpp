/*
 * Keeps an object's place in the hierarchy and converts between local and world space. Only local
 * values are stored; world position, rotation and scale are worked out on demand by recursing up
 * the parent chain, and the world setters convert back to local values and go through the local
 * ones. The tree itself lives in the owning GameObjects, so reparenting moves ownership of the
 * object between a child list and a scene's roots. Local writes and reparenting stamp a new
 * version through Touch.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace carrom {
namespace {
// Counterclockwise with y up: (1, 0) turned by 90 degrees gives about (0, 1).
Vector2 Rotate(Vector2 v, float degrees) {
    float r = degrees * kDeg2Rad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

Transform* Transform::parent() const {
    return _owner->_parent ? &_owner->_parent->_transform : nullptr;
}

size_t Transform::childCount() const {
    return _owner->_children.size();
}

Transform* Transform::GetChild(size_t index) const {
    return index < _owner->_children.size() ? &_owner->_children[index]->_transform : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    GameObject* g = _owner->FindChild(path);
    return g ? &g->transform() : nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* self = _owner;
    GameObject* target = newParent ? newParent->_owner : nullptr;
    if (target == self->_parent) return;
    // Walks up from the new parent; meeting this object there means the target is itself or one of
    // its descendants.
    for (GameObject* g = target; g; g = g->_parent)
        if (g == self) return;  // would make a cycle

    Engine::TouchStructure();
    // World values and the active state depend on the old parent, so they must be read before the
    // object is unlinked.
    Vector3 worldPos = position();
    float worldRot = eulerZ();
    bool wasActive = self->activeInHierarchy();

    std::unique_ptr<GameObject> owned;
    if (self->_parent) {
        auto& siblings = self->_parent->_children;
        for (auto it = siblings.begin(); it != siblings.end(); ++it) {
            if (it->get() == self) {
                owned = std::move(*it);
                siblings.erase(it);
                break;
            }
        }
    } else if (self->_scene) {
        owned = self->_scene->TakeRoot(self);
    }
    // Neither the parent's list nor a scene gave the object up, so there is no ownership to pass
    // on and the links stay as they were.
    if (!owned) return;

    self->_parent = target;
    if (target) {
        target->_children.push_back(std::move(owned));
        self->SetSceneRecursive(target->_scene);
    } else {
        Scene* scene = self->_scene ? self->_scene : &Engine::Get().ActiveScene();
        scene->AddRoot(std::move(owned));
    }
    // Runs after _parent has changed, so the setters convert against the new chain. Local scale is
    // left as it is.
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetEulerZ(worldRot);
    }
    Touch();
    // The new ancestors may switch the object on or off; activation spreads only when the
    // effective state really changed.
    bool nowActive = self->activeInHierarchy();
    if (wasActive != nowActive) self->PropagateActivation(nowActive);
}

void Transform::SetLocalPosition(Vector3 p) {
    _localPosition = p;
    Touch();
}
void Transform::SetLocalEulerZ(float degrees) {
    _localRotation = degrees;
    Touch();
}
void Transform::SetLocalScale(Vector2 s) {
    _localScale = s;
    Touch();
}

// Scale, then rotate, then translate, then on to the parent. With scale (2, 2), rotation 90 and
// position (5, 0), local (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
Vector2 Transform::TransformPoint(Vector2 local) const {
    Vector2 inParent =
        _localPosition.xy() + Rotate({local.x * _localScale.x, local.y * _localScale.y}, _localRotation);
    Transform* p = parent();
    return p ? p->TransformPoint(inParent) : inParent;
}

// Undoes TransformPoint in reverse order, starting from the outermost ancestor. An axis with zero
// scale cannot be inverted and yields 0 rather than a division by zero.
Vector2 Transform::InverseTransformPoint(Vector2 world) const {
    Transform* p = parent();
    Vector2 inParent = p ? p->InverseTransformPoint(world) : world;
    Vector2 v = Rotate(inParent - _localPosition.xy(), -_localRotation);
    return {_localScale.x != 0 ? v.x / _localScale.x : 0, _localScale.y != 0 ? v.y / _localScale.y : 0};
}

Vector3 Transform::position() const {
    Transform* p = parent();
    if (!p) return _localPosition;
    Vector2 xy = p->TransformPoint(_localPosition.xy());
    // Depth simply adds up along the chain; rotation and scale affect x and y only.
    return {xy.x, xy.y, p->position().z + _localPosition.z};
}

void Transform::SetPosition(Vector3 world) {
    Transform* p = parent();
    if (!p) {
        SetLocalPosition(world);
        return;
    }
    Vector2 local = p->InverseTransformPoint(world.xy());
    SetLocalPosition({local.x, local.y, world.z - p->position().z});
}

// A plain sum that is not wrapped: a parent at 350 with a local 20 gives 370.
float Transform::eulerZ() const {
    Transform* p = parent();
    return p ? p->eulerZ() + _localRotation : _localRotation;
}

void Transform::SetEulerZ(float degrees) {
    Transform* p = parent();
    SetLocalEulerZ(p ? degrees - p->eulerZ() : degrees);
}

Vector2 Transform::lossyScale() const {
    Transform* p = parent();
    if (!p) return _localScale;
    Vector2 ps = p->lossyScale();
    return {ps.x * _localScale.x, ps.y * _localScale.y};
}

Vector2 Transform::up() const {
    return Rotate({0, 1}, eulerZ());
}
Vector2 Transform::right() const {
    return Rotate({1, 0}, eulerZ());
}

// One counter for all transforms: the newest write anywhere on the chain is the maximum.
void Transform::Touch() {
    static std::uint64_t counter = 0;
    _version = ++counter;
}

// Since the counter only grows, a write to an ancestor raises this result without visiting its
// descendants.
std::uint64_t Transform::version() const {
    Transform* p = parent();
    return p ? std::max(_version, p->version()) : _version;
}

}  // namespace carrom

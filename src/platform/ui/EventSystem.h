#pragma once
// EventSystem: routes the frame's input. A pointer press goes to the top-most UI
// element under it (canvases by sorting order, then draw order; canvas groups and
// masks respected); only when no UI element is there does it go to the object whose
// collider lies under the pointer, which then gets its drag and release too. Typed text
// and keys go to the focused input field; Escape closes an open list or raises the back
// key.
#include <functional>
#include <string>
#include <vector>

#include "platform/app/InputEvent.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"

namespace carrom {

class GameObject;
class InputField;

class EventSystem {
public:
    static EventSystem& Get();

    // Objects whose colliders lie under a world point (the physics layer fills this).
    std::function<GameObject*(Vector2 worldPoint)> worldTargetQuery;
    float dragThreshold = 10;  // pixels before a press becomes a drag

    void Process(const std::vector<InputEvent>& events);
    void Handle(const InputEvent& e);

    // The object of the top-most UI graphic under `point`, or null.
    GameObject* RaycastUI(Vector2 point) const;
    bool IsPointerOverUI(Vector2 point) const { return RaycastUI(point) != nullptr; }
    // A press and release at `point` now, through the same routing.
    void Click(Vector2 point);

    InputField* focusedField() const;
    void SetFocus(InputField* field);
    bool pointerHeld() const { return _held; }
    Vector2 pointerPosition() const { return _data.position; }
    // Forgets the pointer and focus (tests; screen changes drop the objects anyway).
    void Reset();

private:
    EventSystem() = default;
    void PointerDown(Vector2 p);
    void PointerMove(Vector2 p);
    void PointerUp(Vector2 p);
    void Key(KeyCode key);
    void FillWorld(Vector2 p);

    PointerEventData _data;
    bool _held = false;
    Ref<GameObject> _press;  // got the press (and the release)
    Ref<GameObject> _click;  // may get the click
    Ref<GameObject> _dragCandidate;
    Ref<GameObject> _drag;
    Ref<GameObject> _world;  // collider object under the press
    Ref<InputField> _focused;
};

}  // namespace carrom

/*
 * Turns pointer, key and text events into calls on components. A press records which objects may
 * get the release, the click and the drag; later moves and the release work from those records,
 * not from whatever lies under the pointer by then. A press that hits no UI picks a world object
 * instead, and that object takes the whole gesture. `_data` is the one event record, updated
 * before the handlers are called and passed to them. Keys and text bypass the pointer state and go
 * to the focused field.
 */
#include "platform/ui/EventSystem.h"

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/Selectable.h"

namespace carrom {
namespace {

// The first object from `from` up whose active, enabled components include an `I`.
template <typename I>
GameObject* FindHandler(GameObject* from) {
    for (GameObject* g = from; g; g = g->parent()) {
        for (auto& c : g->components())
            if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return g;
    }
    return nullptr;
}

// Calls `fn` on each active, enabled `I` of `target`; callbacks may change the list.
template <typename I, typename Fn>
void Send(GameObject* target, Fn fn) {
    if (!target) return;
    // A handler may destroy the target, so the Ref is tested again before `components()` is read.
    // Looping by index also copes with components added or removed during a call, which iterators
    // would not.
    Ref<GameObject> alive = target;
    for (size_t i = 0; alive && i < target->components().size(); ++i) {
        Component* c = target->components()[i].get();
        if (!c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<I*>(c)) fn(*h);
    }
}

// Counterpart of Send for hooks that Component itself declares, so no interface cast is needed.
// World objects are served this way, UI objects through the handler interfaces.
void SendToComponents(GameObject* target, void (Component::*fn)(const PointerEventData&),
                      const PointerEventData& e) {
    if (!target) return;
    Ref<GameObject> alive = target;
    for (size_t i = 0; alive && i < target->components().size(); ++i) {
        Component* c = target->components()[i].get();
        if (c->isActiveAndEnabled()) (c->*fn)(e);
    }
}

// The drag goes to the nearest dragger that can act on it: a locked slider in a list
// lets the list scroll.
GameObject* FindDragTarget(GameObject* from) {
    for (GameObject* g = from; g; g = g->parent()) {
        for (auto& c : g->components()) {
            if (!c->isActiveAndEnabled() || !dynamic_cast<IDragHandler*>(c.get())) continue;
            auto* sel = dynamic_cast<Selectable*>(c.get());
            // A dragger that is not a Selectable qualifies as it is; a Selectable that is not
            // interactable is passed over and the search goes on to its parents.
            if (!sel || sel->IsInteractable()) return g;
        }
    }
    return nullptr;
}

// Counts an object as being under itself, so a press right on the focused field does not take its
// focus away.
bool IsUnder(const GameObject* child, const GameObject* ancestor) {
    for (const GameObject* g = child; g; g = g->parent())
        if (g == ancestor) return true;
    return false;
}

}  // namespace

EventSystem& EventSystem::Get() {
    static EventSystem system;
    return system;
}

// Drops the targets silently: no release, end of drag or deactivation is sent. `worldTargetQuery`
// and `dragThreshold` keep their values.
void EventSystem::Reset() {
    _data = {};
    _held = false;
    _press = _click = _dragCandidate = _drag = _world = nullptr;
    _focused = nullptr;
}

void EventSystem::Process(const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) Handle(e);
}

void EventSystem::Handle(const InputEvent& e) {
    switch (e.type) {
        case InputEventType::PointerDown:
            PointerDown({e.x, e.y});
            break;
        case InputEventType::PointerMove:
            PointerMove({e.x, e.y});
            break;
        case InputEventType::PointerUp:
            PointerUp({e.x, e.y});
            break;
        case InputEventType::Key:
            Key(e.key);
            break;
        case InputEventType::Text:
            if (auto* f = focusedField()) f->ProcessText(e.text);
            break;
        case InputEventType::FocusLost:
            // A release outside the window never arrives; end the gesture here.
            if (_held) PointerUp(_data.position);
            break;
        default:
            break;
    }
}

GameObject* EventSystem::RaycastUI(Vector2 point) const {
    const auto& canvases = Canvas::Ordered();
    // Walks the ordered list from its end, so the canvas on top is asked first and the first hit
    // settles it.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        UIRaycastHit hit;
        if ((*it)->Raycast(point, hit)) return hit.object;
    }
    return nullptr;
}

void EventSystem::FillWorld(Vector2 p) {
    Camera* camera = Camera::main();
    _data.worldPosition = camera ? camera->ScreenToWorldPoint(p) : Vector2{};
}

void EventSystem::PointerDown(Vector2 p) {
    if (_held) PointerUp(_data.position);  // a lost release
    _held = true;
    // A release leaves `dragging` and `delta` as they were. Without this reset, a press after a
    // drag would count as dragging from its first move.
    _data = {};
    _data.position = _data.pressPosition = p;
    FillWorld(p);
    GameObject* hit = RaycastUI(p);
    if (!hit) {
        SetFocus(nullptr);
        // The world target is chosen once, at the press; it keeps getting the drag and the release
        // even when the pointer has left its collider.
        _world = worldTargetQuery ? worldTargetQuery(_data.worldPosition) : nullptr;
        SendToComponents(_world.get(), &Component::OnPointerDown, _data);
        return;
    }
    GameObject* press = FindHandler<IPointerDownHandler>(hit);
    GameObject* click = FindHandler<IPointerClickHandler>(hit);
    // With no press handler at or above the hit, the click target fills the role. An object that
    // takes both clicks and drags then counts as its own dragger in PointerMove and drags without
    // waiting for the threshold.
    _press = press ? press : click;
    _click = click;
    _dragCandidate = FindDragTarget(hit);
    // Focus is dropped before the press is delivered, so a field that the press handler focuses
    // keeps its focus.
    if (auto* f = focusedField(); f && !IsUnder(hit, f->gameObject())) SetFocus(nullptr);
    Send<IPointerDownHandler>(_press.get(), [&](IPointerDownHandler& h) { h.OnPointerDown(_data); });
}

void EventSystem::PointerMove(Vector2 p) {
    if (!_held) {
        _data.position = p;
        return;
    }
    _data.delta = p - _data.position;
    _data.position = p;
    FillWorld(p);
    // Distance is taken from the press point, not from the last move, so slow moves add up: with a
    // threshold of 10, moves of 4 pixels in one direction reach 4, 8, then 12 and start the drag.
    // Once set, the flag stays on even if the pointer returns.
    if (!_data.dragging && (p - _data.pressPosition).magnitude() >= dragThreshold) _data.dragging = true;
    if (_world) {
        SendToComponents(_world.get(), &Component::OnDrag, _data);
        return;
    }
    if (!_drag && _dragCandidate) {
        // A widget that takes its own press drags at once (a slider); anything else waits
        // for the threshold, and the press it started is then cancelled (no click).
        bool own = _dragCandidate == _press;
        if (own || _data.dragging) {
            _data.dragging = true;
            _drag = _dragCandidate;
            Send<IBeginDragHandler>(_drag.get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(_data); });
            // The pressed object gets its release now; clearing both targets keeps PointerUp from
            // sending a second release or a click.
            if (_press && !own) {
                Send<IPointerUpHandler>(_press.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(_data); });
                _press = nullptr;
                _click = nullptr;
            }
        }
    }
    // The move that starts a drag also arrives here, so OnBeginDrag is followed at once by an
    // OnDrag with the same data.
    if (_drag) Send<IDragHandler>(_drag.get(), [&](IDragHandler& h) { h.OnDrag(_data); });
}

void EventSystem::PointerUp(Vector2 p) {
    if (!_held) return;
    _held = false;
    _data.delta = p - _data.position;
    _data.position = p;
    FillWorld(p);
    if (_world) {
        Ref<GameObject> world = _world;
        _world = nullptr;
        SendToComponents(world.get(), &Component::OnPointerUp, _data);
        return;
    }
    // The targets are moved to locals before any handler runs, so a handler that starts a new
    // press, for instance through Click, does not lose its targets when this call goes on.
    Ref<GameObject> drag = _drag, press = _press, click = _click;
    _drag = _press = _click = _dragCandidate = nullptr;
    if (drag) Send<IEndDragHandler>(drag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(_data); });
    if (press) Send<IPointerUpHandler>(press.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(_data); });
    // A click needs the release to land where the nearest click handler is still the pressed one,
    // so sliding from one button to another clicks neither. Only a drag that found a taker rules
    // the click out; passing the threshold with no dragger around does not.
    if (click && !drag) {
        GameObject* hit = RaycastUI(p);
        if (hit && FindHandler<IPointerClickHandler>(hit) == click.get())
            Send<IPointerClickHandler>(click.get(),
                                       [&](IPointerClickHandler& h) { h.OnPointerClick(_data); });
    }
}

// Uses the real pointer state: a gesture still held is ended first by PointerDown.
void EventSystem::Click(Vector2 point) {
    PointerDown(point);
    PointerUp(point);
}

void EventSystem::Key(KeyCode key) {
    // Escape has one taker per press: the focused field, else the open dropdown, else the back
    // key. Enter and Backspace are dropped when no field has focus.
    InputField* f = focusedField();
    switch (key) {
        case KeyCode::Escape:
            if (f)
                f->DeactivateInputField();
            else if (auto* d = Dropdown::Expanded())
                d->Hide();
            else
                BackKey::Press();
            break;
        case KeyCode::Enter:
            if (f) f->ProcessEnter();
            break;
        case KeyCode::Backspace:
            if (f) f->ProcessBackspace();
            break;
        default:
            break;
    }
}

// `_focused` may still refer to a field that has since been deactivated, so the field's own state
// decides and such a field reads as null.
InputField* EventSystem::focusedField() const {
    InputField* f = _focused.get();
    return f && f->isFocused() ? f : nullptr;
}

void EventSystem::SetFocus(InputField* field) {
    InputField* old = _focused.get();
    if (old == field) return;
    // Stored before either field is called, so a nested SetFocus with the same field returns at
    // the test above.
    _focused = field;
    if (old && old->isFocused()) old->DeactivateInputField();
    if (field && !field->isFocused()) field->ActivateInputField();
}

}  // namespace carrom

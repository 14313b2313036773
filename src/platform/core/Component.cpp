/*
 * Implements the enable switch and the coroutine list that a component carries. Changes to the
 * switch become OnEnable and OnDisable calls, and _enableCalled remembers which was delivered last
 * so that the two alternate. Coroutines are kept as tasks in _coroutines: stopped ones are handed
 * to the Scheduler, while finished ones are dropped lazily, when a new one starts or a count is
 * asked for.
 */
#include "platform/core/Component.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace carrom {

Component::~Component() {
    for (auto& r : _coroutines) r.task.Cancel();
}

Transform& Component::transform() const {
    return _gameObject->transform();
}

bool Component::isActiveAndEnabled() const {
    return _enabled && _enableCalled && !_destroyPending && _gameObject && _gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    Engine::TouchStructure();
    // Before Awake or on an inactive object only the flag changes; GameObject delivers OnEnable
    // later, when it activates the component.
    if (!_gameObject || !_awoken || _destroyPending || !_gameObject->activeInHierarchy()) return;
    if (enabled && !_enableCalled) {
        // Set before the callback, so that SetEnabled(false) called inside OnEnable still delivers
        // OnDisable.
        _enableCalled = true;
        OnEnable();
    } else if (!enabled && _enableCalled) {
        _enableCalled = false;
        OnDisable();
    }
}

CoroutineId Component::StartCoroutine(Task<> task) {
    PruneCoroutines();
    if (!task.Valid() || task.Done()) return 0;
    // A coroutine cannot start on an inactive object; the task is stopped at once.
    if (!_gameObject || !_gameObject->activeInHierarchy() || _destroyPending) {
        Scheduler::Get().Release(std::move(task));
        return 0;
    }
    // Ids start at 1, which leaves 0 to mean that nothing was started.
    CoroutineId id = ++_nextCoroutine;
    _coroutines.push_back({id, std::move(task)});
    return id;
}

void Component::StopCoroutine(CoroutineId id) {
    for (auto it = _coroutines.begin(); it != _coroutines.end(); ++it) {
        if (it->id == id) {
            Scheduler::Get().Release(std::move(it->task));
            _coroutines.erase(it);
            return;
        }
    }
}

void Component::StopAllCoroutines() {
    // The running one may be among them: frames are freed at the end of the frame.
    auto stopping = std::move(_coroutines);
    _coroutines.clear();
    for (auto& r : stopping) Scheduler::Get().Release(std::move(r.task));
}

size_t Component::RunningCoroutines() {
    PruneCoroutines();
    return _coroutines.size();
}

void Component::PruneCoroutines() {
    _coroutines.erase(std::remove_if(_coroutines.begin(), _coroutines.end(),
                                     [](const Running& r) { return r.task.Done(); }),
                      _coroutines.end());
}

}  // namespace carrom

/*
 * Decides which banner message is up and for how long, while the animator turns triggers into a
 * level that drives alpha and scale. Show either feeds a queue drained by one coroutine or stops
 * the current coroutine and starts another; both ways go through ShowOne, which reveals, waits and
 * conceals. A persistent banner has no coroutine and stays until another call replaces or ends it.
 * The processing, running and persistent flags have to match what is live, because Idle reads them
 * to decide whether the panel may be hidden.
 */
#include "match/EventBannerUI.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace carrom {

// ---------------------------------------------------------------------------------------------
// BannerAnimator

void BannerAnimator::SetTrigger(const std::string& name) {
    if (name == "Show")
        _direction = 1;
    else if (name == "Hide")
        _direction = -1;
    else
        return;
    Apply();
}

void BannerAnimator::Update() {
    if (_direction == 0) return;
    // The floor of 0.01 keeps a zero duration from dividing by zero.
    float span = std::max(_direction > 0 ? showSeconds : hideSeconds, 0.01f);
    _level = std::clamp(_level + _direction * static_cast<float>(Time::unscaledDeltaTime) / span, 0.0f, 1.0f);
    Apply();
    // The exact comparison works because the clamp returns the bound itself.
    if (_level == (_direction > 0 ? 1.0f : 0.0f)) _direction = 0;
}

void BannerAnimator::OnDisable() {
    _direction = 0;
    _level = 0;
    Apply();
}

void BannerAnimator::Apply() {
    // Level 0.25 eases to about 0.156, which is the alpha; with a start scale of 0.85 the scale is
    // then about 0.873.
    float eased = _level * _level * (3 - 2 * _level);
    if (auto* group = GetComponent<CanvasGroup>()) group->alpha = eased;
    float s = startScale + (1 - startScale) * eased;
    transform().SetLocalScale({s, s});
}

// ---------------------------------------------------------------------------------------------
// EventBannerUI: state

void EventBannerUI::OnEnable() {
    // Coming back after a deactivation that cut a banner short: nothing is half shown.
    if (Idle()) Conceal();
}

void EventBannerUI::Start() {
    if (IsDuplicate()) return;
    if (!root || PanelIsSelf())
        Log::Warning("[EventBannerUI] The banner panel should be a child of the banner object.");
    // A banner requested before the first frame (a screen's own Start) stays up.
    if (Idle()) Conceal();
}

void EventBannerUI::OnDisable() {
    // Deactivation stops the coroutines; the queue they would have shown goes with them.
    _queue.clear();
    // With both flags down, the next Show can start a new coroutine.
    _processing = false;
    _hasRunning = false;
}

bool EventBannerUI::PanelIsSelf() const {
    return root.get() == gameObject();
}

void EventBannerUI::SetText(const std::string& message) {
    if (Text* t = messageText.get()) t->text = message;
}

void EventBannerUI::Fire(const char* trigger) {
    if (BannerAnimator* a = animator.get()) a->SetTrigger(trigger);
}

void EventBannerUI::Reveal(const std::string& message) {
    SetText(message);
    if (GameObject* panel = root.get(); panel && !PanelIsSelf()) panel->SetActive(true);
    Fire("Show");
}

// When the panel is the banner object itself, switching it off would disable this component too,
// so the text is emptied instead.
void EventBannerUI::Conceal() {
    if (GameObject* panel = root.get(); panel && !PanelIsSelf())
        panel->SetActive(false);
    else
        SetText("");
}

std::string EventBannerUI::ShownText() const {
    if (!IsShowing()) return {};
    Text* t = messageText.get();
    return t ? t->text : std::string();
}

bool EventBannerUI::IsShowing() const {
    GameObject* panel = root.get();
    if (panel && !PanelIsSelf()) return panel->activeInHierarchy();
    Text* t = messageText.get();
    return t && !t->text.empty() && gameObject()->activeInHierarchy();
}

void EventBannerUI::StopRunning() {
    if (_hasRunning) StopCoroutine(_running);
    _hasRunning = false;
}

void EventBannerUI::Run(Task<> task) {
    _running = StartCoroutine(std::move(task));
    // Zero: the object is inactive and the task was dropped, so nothing is running.
    _hasRunning = _running != 0;
    // A dropped ProcessQueue never lowers this flag itself, and later Show calls would then only
    // add to the queue.
    if (!_hasRunning) _processing = false;
}

// ---------------------------------------------------------------------------------------------
// Show

void EventBannerUI::Show(const std::string& message, std::optional<float> durationSeconds) {
    float seconds = durationSeconds.value_or(defaultDisplaySeconds);
    double now = Time::realtimeSinceStartup;
    // Only the last accepted message is compared, and a suppressed request does not extend the
    // window: with 1.5 s, a message accepted at 10.0 is dropped at 11.0 but accepted again at
    // 11.6.
    if (duplicateSuppressWindowSeconds > 0 && message == _lastMessage &&
        now - _lastTime < duplicateSuppressWindowSeconds) {
        Log::Info("[EventBannerUI] Suppressed duplicate: '{}' ({:.2f}s since last request)", message,
                  now - _lastTime);
        return;
    }
    _lastMessage = message;
    _lastTime = now;
    if (mode == Mode::Interrupt) {
        _queue.clear();
        _processing = false;
        // Left running, the old coroutine would conceal the new banner when its own time ran out.
        StopRunning();
        Run(ShowAlone({message, seconds}));
        return;
    }
    _queue.push_back({message, seconds});
    if (!_processing) {
        _processing = true;
        Run(ProcessQueue());
    }
}

Task<> EventBannerUI::ProcessQueue() {
    while (!_queue.empty()) {
        Entry e = std::move(_queue.front());
        _queue.pop_front();
        co_await ShowOne(std::move(e));
        // The gap also follows the last banner, so one requested just after it still waits.
        co_await WaitForSecondsRealtime(gapBetweenBannersSeconds);
    }
    _processing = false;
    _hasRunning = false;
}

Task<> EventBannerUI::ShowOne(Entry entry) {
    // An ordinary banner takes over from a persistent one here, so Idle stops counting the latter.
    _persistent = false;
    Reveal(entry.message);
    co_await WaitForSecondsRealtime(entry.seconds);
    // The wait leaves the panel active while the fade plays; without an animator it is concealed
    // at once.
    if (animator) {
        Fire("Hide");
        co_await WaitForSecondsRealtime(hideAnimationSeconds);
    }
    Conceal();
}

Task<> EventBannerUI::ShowAlone(Entry entry) {
    co_await ShowOne(std::move(entry));
    // Tells StopRunning that the stored id no longer names a live coroutine.
    _hasRunning = false;
}

// ---------------------------------------------------------------------------------------------
// Persistent banner

void EventBannerUI::ShowPersistent(const std::string& message) {
    StopRunning();
    _queue.clear();
    _processing = false;
    _persistent = true;
    Reveal(message);
}

void EventBannerUI::UpdatePersistentText(const std::string& message) {
    SetText(message);
}

void EventBannerUI::Clear() {
    StopRunning();
    _queue.clear();
    _processing = false;
    _persistent = false;
    Conceal();
}

void EventBannerUI::EndPersistent(const std::string& finalMessage, float finalDurationSeconds) {
    _persistent = false;
    if (finalMessage.empty()) {
        Fire("Hide");
        Conceal();
        return;
    }
    Show(finalMessage, finalDurationSeconds);
}

}  // namespace carrom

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
    if (name == "Show") {
        _direction = 1;
        _t = 0;
    } else if (name == "Hide") {
        _direction = -1;
        _t = 0;
    }
}

void BannerAnimator::Update() {
    if (_direction == 0) return;
    float span = _direction > 0 ? showSeconds : hideSeconds;
    _t = std::min(1.0f, _t + static_cast<float>(Time::unscaledDeltaTime) / std::max(span, 0.01f));
    float k = _direction > 0 ? _t : 1 - _t;
    float eased = k * k * (3 - 2 * k);
    if (auto* group = GetComponent<CanvasGroup>()) group->alpha = eased;
    float s = startScale + (1 - startScale) * eased;
    transform().SetLocalScale({s, s});
    if (_t >= 1) _direction = 0;
}

// ---------------------------------------------------------------------------------------------
// EventBannerUI

void EventBannerUI::Start() {
    if (!root || PanelIsSelf()) Log::Warning("[EventBannerUI] The banner panel should be a child of the banner object.");
    Conceal();
}

bool EventBannerUI::PanelIsSelf() const { return root.get() == gameObject(); }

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
    return t && !t->text.empty();
}

void EventBannerUI::StopRunning() {
    if (_hasRunning) StopCoroutine(_running);
    _hasRunning = false;
}

void EventBannerUI::Show(const std::string& message, std::optional<float> durationSeconds) {
    float seconds = durationSeconds.value_or(defaultDisplaySeconds);
    double now = Time::realtimeSinceStartup;
    if (duplicateSuppressWindowSeconds > 0 && message == _lastMessage &&
        now - _lastTime < duplicateSuppressWindowSeconds) {
        Log::Info("[EventBannerUI] Suppressed duplicate: \"{}\" ({:.2f}s since the last request)", message,
                  now - _lastTime);
        return;
    }
    _lastMessage = message;
    _lastTime = now;
    if (mode == Mode::Interrupt) {
        _queue.clear();
        _processing = false;
        StopRunning();
        _running = StartCoroutine(ShowOne({message, seconds}));
        _hasRunning = true;
        return;
    }
    _queue.push_back({message, seconds});
    if (!_processing) {
        _processing = true;
        _running = StartCoroutine(ProcessQueue());
        _hasRunning = true;
    }
}

Task<> EventBannerUI::ProcessQueue() {
    bool first = true;
    while (!_queue.empty()) {
        if (!first) co_await WaitForSecondsRealtime(gapBetweenBannersSeconds);
        first = false;
        if (_queue.empty()) break;
        Entry e = _queue.front();
        _queue.pop_front();
        co_await ShowOne(e);
    }
    _processing = false;
    _hasRunning = false;
}

Task<> EventBannerUI::ShowOne(Entry entry) {
    Reveal(entry.message);
    co_await WaitForSecondsRealtime(entry.seconds);
    if (animator) {
        Fire("Hide");
        co_await WaitForSecondsRealtime(hideAnimationSeconds);
    }
    Conceal();
}

void EventBannerUI::ShowPersistent(const std::string& message) {
    StopRunning();
    _queue.clear();
    _processing = false;
    Reveal(message);
}

void EventBannerUI::UpdatePersistentText(const std::string& message) { SetText(message); }

void EventBannerUI::EndPersistent(const std::string& finalMessage, float finalDurationSeconds) {
    if (finalMessage.empty()) {
        Fire("Hide");
        Conceal();
        return;
    }
    Show(finalMessage, finalDurationSeconds);
}

}  // namespace carrom

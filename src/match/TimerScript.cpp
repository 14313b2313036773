#include "match/TimerScript.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace carrom {
namespace {
constexpr Color kNormalText = Color::White();
constexpr Color kWarningText{1.0f, 0.27f, 0.27f, 1};
}  // namespace

void TimerScript::Awake() {
    ClaimInstance(false);
    _displayTime = _lastSyncedTime = timeLeft;
}

void TimerScript::SyncFromServer(float remaining, bool running, float turnDuration, bool myTurn) {
    isTimerRunning = running;
    _myTurn = myTurn;
    if (turnDuration > 0) _turnDuration = turnDuration;
    if (remaining != _lastSyncedTime) {
        _lastSyncedTime = remaining;
        if (remaining > _displayTime + 0.5f) ResetVisuals();  // a new turn
        if (std::fabs(_displayTime - remaining) > 1) _displayTime = remaining;
    }
    if (!running) _displayTime = remaining;
    timeLeft = _displayTime;
}

void TimerScript::ResetVisuals() {
    StopWarning();
    if (Text* t = timerText.get()) t->color = kNormalText;
    SetFills(1, 1);
}

void TimerScript::SetFills(float mine, float theirs) {
    if (Image* i = myAvatarFill.get()) i->fillAmount = mine;
    if (Image* i = oppAvatarFill.get()) i->fillAmount = theirs;
}

void TimerScript::StopWarning() {
    if (!_soundPlaying) return;
    _soundPlaying = false;
    if (auto* s = GetComponent<AudioSource>()) s->Stop();
}

void TimerScript::Update() {
    if (!isTimerRunning) {
        SetFills(1, 1);
        return;
    }
    float dt = static_cast<float>(Time::deltaTime);
    _displayTime = std::max({_displayTime - dt, 0.0f, _lastSyncedTime - MaxLead});
    timeLeft = _displayTime;
    if (Text* t = timerText.get()) t->text = std::to_string(static_cast<int>(std::ceil(_displayTime)));
    float f = std::clamp(_displayTime / std::max(_turnDuration, 0.01f), 0.0f, 1.0f);
    if (_myTurn)
        SetFills(f, 1);
    else
        SetFills(1, f);
    if (_displayTime <= WarningSeconds) {
        if (Text* t = timerText.get()) t->color = kWarningText;
        if (!_soundPlaying) {
            _soundPlaying = true;
            if (auto* s = GetComponent<AudioSource>()) s->Play();
        }
    }
    if (_displayTime <= 0) {
        StopWarning();
        isTimerRunning = false;
        if (Text* t = timerText.get()) t->text = "Time's Up!";
    }
}

}  // namespace carrom

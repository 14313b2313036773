/*
 * Shows a turn clock that counts down locally between the times handed to SyncFromServer. A sync
 * stores the reported time and corrects the display only when the two are far apart; Update then
 * lowers the display, fills the ring of the player to move and starts the warning near the end.
 * _displayTime is what the player sees and _lastSyncedTime is the floor it is held against, while
 * timeLeft mirrors the display. ResetVisuals has to run between turns, or the warning colours
 * would stay.
 */
#include "match/TimerScript.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "board/AudioSettings.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace carrom {

void TimerScript::Awake() {
    if (!ClaimInstance(false)) return;
    _displayTime = _lastSyncedTime = timeLeft;
    _soundChanged = AudioSettings::OnSoundChanged().Subscribe([this](bool) { ApplyMute(); });
    ApplyMute();
}

void TimerScript::OnDestroy() {
    _soundChanged.Reset();
    ReleaseInstance();
}

// ---------------------------------------------------------------------------------------------
// SyncFromServer

void TimerScript::SyncFromServer(float remaining, bool running, float turnDuration, bool myTurn) {
    isTimerRunning = running;
    _myTurn = myTurn;
    // A duration of zero or less keeps the previous one.
    if (turnDuration > 0) _turnDuration = turnDuration;
    // A repeated report is no news and must not pull the running display back.
    if (remaining != _lastSyncedTime) {
        _lastSyncedTime = remaining;
        // Tested before the display is corrected, since the rise is measured against the old
        // value. From 12 to 30 resets the colours and then jumps; from 20 to 19.4 does neither,
        // and the countdown simply goes on.
        if (remaining > _displayTime + NewTurnJump) ResetVisuals();
        if (std::fabs(_displayTime - remaining) > CorrectionJump) _displayTime = remaining;
    }
    // A stopped clock shows what it was told at once: nothing else will write its text.
    if (!running) {
        _displayTime = remaining;
        // At 0 the text is left alone, so that "Time's Up!" is not replaced by a number.
        if (remaining > 0) ShowSeconds();
    }
    timeLeft = _displayTime;
}

void TimerScript::ShowTimeUp() {
    isTimerRunning = false;
    _displayTime = _lastSyncedTime = timeLeft = 0;
    StopWarning();
    if (Text* t = timerText.get()) t->text = "Time's Up!";
    // Matches no real second, so the next ShowSeconds is sure to rewrite the text.
    _shownSeconds = -1;
}

void TimerScript::ResetVisuals() {
    StopWarning();
    _warningShown = false;
    if (Text* t = timerText.get()) t->color = textColor;
    for (Image* ring : {myAvatarFill.get(), oppAvatarFill.get()})
        if (ring) ring->color = ringColor;
    SetFills(1, 1);
}

// ---------------------------------------------------------------------------------------------
// Every frame

void TimerScript::Update() {
    if (!isTimerRunning) {
        SetFills(1, 1);
        // The warning ticks count down the last seconds: they make no sense on a stopped clock.
        if (auto* s = GetComponent<AudioSource>(); s && s->isPlaying()) s->Stop();
        return;
    }
    float dt = static_cast<float>(Time::deltaTime);
    // The display stops at 1.5 s below the last sync: after a sync at 20 it waits at 18.5 until a
    // new value arrives. It can therefore reach 0 only once the last sync was 1.5 or less.
    _displayTime = std::max({_displayTime - dt, 0.0f, _lastSyncedTime - MaxLead});
    timeLeft = _displayTime;
    ShowSeconds();
    float f = std::clamp(_displayTime / std::max(_turnDuration, 0.01f), 0.0f, 1.0f);
    if (_myTurn)
        SetFills(f, 1);
    else
        SetFills(1, f);
    if (_displayTime <= WarningSeconds) {
        // The colours are set once per countdown; ResetVisuals clears the flag.
        if (!_warningShown) {
            _warningShown = true;
            if (Text* t = timerText.get()) t->color = warningColor;
            if (Image* ring = (_myTurn ? myAvatarFill : oppAvatarFill).get()) ring->color = warningColor;
        }
        // Not at 0: a server still reporting a run-out clock would restart it every frame.
        if (!_soundPlaying && _displayTime > 0) StartWarning();
    }
    // ShowSeconds has just written "0" in this frame; the message replaces it.
    if (_displayTime <= 0) {
        StopWarning();
        isTimerRunning = false;
        if (Text* t = timerText.get()) t->text = "Time's Up!";
        _shownSeconds = -1;
    }
}

void TimerScript::ShowSeconds() {
    // Rounded up, so 9.2 shows as 10 and 0 appears only when the time is gone. The text is written
    // only when the number changes.
    int seconds = static_cast<int>(std::ceil(_displayTime));
    if (seconds == _shownSeconds) return;
    _shownSeconds = seconds;
    if (Text* t = timerText.get()) t->text = std::to_string(seconds);
}

void TimerScript::SetFills(float mine, float theirs) {
    if (Image* i = myAvatarFill.get()) i->fillAmount = mine;
    if (Image* i = oppAvatarFill.get()) i->fillAmount = theirs;
}

// ---------------------------------------------------------------------------------------------
// Warning sound

void TimerScript::StartWarning() {
    // Set even without an AudioSource, so that Update does not try again every frame.
    _soundPlaying = true;
    if (auto* s = GetComponent<AudioSource>()) {
        ApplyMute();
        s->Play();
    }
}

void TimerScript::StopWarning() {
    if (!_soundPlaying) return;
    _soundPlaying = false;
    if (auto* s = GetComponent<AudioSource>()) s->Stop();
}

void TimerScript::ApplyMute() {
    if (auto* s = GetComponent<AudioSource>()) {
        s->mute = !AudioSettings::SoundOn();
        s->Apply();
    }
}

}  // namespace carrom

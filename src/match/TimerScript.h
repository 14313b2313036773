#pragma once
// Shared HUD component: used by practice and online matches.
// TimerScript: the turn clock, as a number and as a ring around the avatar of the player to
// move. It follows the turn time it is given (the server's, or the practice countdown's),
// counting down on the game clock in between without running more than 1.5 s ahead of it.
// The warning sound is the AudioSource on the same object; it follows the sound switch.
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/SingleInstance.h"
#include "platform/render/Color.h"

namespace carrom {

class AudioSource;
class Image;
class Text;

class TimerScript : public SingleInstance<TimerScript> {
public:
    static constexpr float WarningSeconds = 10;
    static constexpr float MaxLead = 1.5f;      // the display never runs further below the last sync
    static constexpr float NewTurnJump = 0.5f;  // a rise above the display this large is a new turn
    static constexpr float CorrectionJump = 1;  // smaller differences never move the display at once

    Ref<Text> timerText;
    Ref<Image> myAvatarFill;   // radial fill over the local player's avatar
    Ref<Image> oppAvatarFill;  // over the opponent's
    float timeLeft = 30;       // the value last shown, seconds
    bool isTimerRunning = false;
    Color textColor = Color::White();
    Color ringColor = Color::Hex(0x4cd964);
    Color warningColor = Color::Hex(0xff4545);  // text and the running ring in the last seconds

    void SyncFromServer(float serverTimeRemaining, bool running, float turnDuration, bool myTurn);
    // The turn ran out: the clock stops at 0 and says "Time's Up!" until the next sync.
    void ShowTimeUp();

    float displayTime() const { return _displayTime; }
    float lastSyncedTime() const { return _lastSyncedTime; }  // the last value it was given
    float turnDuration() const { return _turnDuration; }
    bool myTurn() const { return _myTurn; }
    bool warningPlaying() const { return _soundPlaying; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ResetVisuals();
    void SetFills(float mine, float theirs);
    void ShowSeconds();
    void StartWarning();
    void StopWarning();
    void ApplyMute();

    float _turnDuration = 30;
    float _displayTime = 30;
    float _lastSyncedTime = 30;
    bool _myTurn = false;
    bool _soundPlaying = false;  // the warning started this countdown
    bool _warningShown = false;  // text and ring in warning colours
    int _shownSeconds = -1;      // what the text shows; -1 for anything else
    Subscription _soundChanged;
};

}  // namespace carrom

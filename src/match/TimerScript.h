#pragma once
// Shared HUD component: used by practice and online matches.
// TimerScript: the turn clock, as a number and as a ring around the avatar of the player to
// move. It follows the turn time it is given (the server's, or the practice countdown's),
// counting down smoothly in between without running more than 1.5 s ahead of it.
#include "platform/core/Object.h"
#include "platform/core/SingleInstance.h"

namespace carrom {

class AudioSource;
class Image;
class Text;

class TimerScript : public SingleInstance<TimerScript> {
public:
    static constexpr float WarningSeconds = 10;
    static constexpr float MaxLead = 1.5f;  // the display never runs further below the last sync

    Ref<Text> timerText;
    Ref<Image> myAvatarFill;   // radial fill over the local player's avatar
    Ref<Image> oppAvatarFill;  // over the opponent's
    float timeLeft = 30;       // the value last shown, seconds
    bool isTimerRunning = false;

    void SyncFromServer(float serverTimeRemaining, bool running, float turnDuration, bool myTurn);

    float displayTime() const { return _displayTime; }
    float turnDuration() const { return _turnDuration; }
    bool warningPlaying() const { return _soundPlaying; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override { ReleaseInstance(); }

private:
    void ResetVisuals();
    void SetFills(float mine, float theirs);
    void StopWarning();

    float _turnDuration = 30;
    float _displayTime = 30;
    float _lastSyncedTime = 30;
    bool _myTurn = false;
    bool _soundPlaying = false;
};

}  // namespace carrom

#pragma once
// CameraScript: fits the orthographic camera to the board's width on any screen and turns
// the view half a turn for team 1, mirroring the sprites so art never reads upside down. The
// team is the board screen's (its turn state); without one the view is team 0's.
#include "platform/core/Object.h"
#include "platform/core/SingleInstance.h"

namespace carrom {

class BoardTurnState;
class Camera;
class SpriteRenderer;

class CameraScript : public SingleInstance<CameraScript> {
public:
    Ref<SpriteRenderer> boardSprite;  // the board art whose bounds are fitted
    Ref<BoardTurnState> turn;         // holds CurrentTeam
    float player1YOffset = 1.22f;     // world y the camera centres on for team 0
    float player2YOffset = -1.22f;    // for team 1
    float widthPadding = 0;           // margin on each side, fraction of the board width
    bool contentFlipEnabled = true;

    bool IsFlipped() const;
    void SetTeam(int team);
    // Mirrors one sprite on both axes for team 1 (when the screen's camera script has content
    // flip on, or there is none).
    static void ApplyContentFlip(SpriteRenderer* sprite, bool flipped);

    void Fit();

    void Awake() override;
    void Start() override { Fit(); }
    void Update() override;
    void OnDestroy() override { ReleaseInstance(); }

private:
    void ApplyRotation(Camera& camera, bool force);
    int Team() const;

    int _lastWidth = -1, _lastHeight = -1;
    float _lastOffset1 = 0, _lastOffset2 = 0, _lastPadding = 0;
    int _lastTeam = -1000;
};

}  // namespace carrom

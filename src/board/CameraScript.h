#pragma once
// CameraScript: fits the orthographic camera to the board's width on any screen and turns
// the view half a turn for team 1, mirroring the sprites so art never reads upside down.
#include "platform/core/Object.h"
#include "platform/core/SingleInstance.h"

namespace carrom {

class Camera;
class SpriteRenderer;

class CameraScript : public SingleInstance<CameraScript> {
public:
    Ref<SpriteRenderer> boardSprite;  // the board art whose bounds are fitted
    float player1YOffset = 1.22f;     // world y the camera centres on for team 0
    float player2YOffset = -1.22f;    // for team 1
    float widthPadding = 0;           // margin on each side, fraction of the board width
    bool contentFlipEnabled = true;

    // Process-wide team; negative reads as team 0.
    static inline int CurrentTeam = -1;
    static bool IsFlipped() { return CurrentTeam == 1; }
    void SetTeam(int team);
    // Mirrors one sprite on both axes for team 1 (when content flip is on or no camera
    // component exists).
    static void ApplyContentFlip(SpriteRenderer* sprite, bool flipped);

    void Fit();

    void Awake() override;
    void Start() override { Fit(); }
    void Update() override;
    void OnDestroy() override { ReleaseInstance(); }

private:
    void ApplyRotation(Camera& camera, bool force);

    int _lastWidth = -1, _lastHeight = -1;
    float _lastOffset1 = 0, _lastOffset2 = 0, _lastPadding = 0;
    int _lastTeam = -1000;
};

}  // namespace carrom

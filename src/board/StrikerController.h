#pragma once
// StrikerController: the one physical striker both players share. It stands on the baseline
// of the side to move, slides along it with the slider while its ring shows whether the
// spot is free, glides in from and out to the slider's knob between turns, falls into a
// pocket on a foul, and shoots with a press, pull back and release. It also plays strikes
// that arrive from elsewhere (the opponent's, the bot's) and forwards the opponent's live
// position and aim to the ghost striker.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "board/Curve.h"
#include "board/PlacementRing.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Color.h"

namespace carrom {

class AimLineDots;
class BoardTurnState;
class Camera;
class Collider2D;
class GameObject;
class OpponentStrikerView;
class Rigidbody2D;
class Slider;
class Sprite;
class SpriteRenderer;

class StrikerController : public Component {
public:
    Ref<BoardTurnState> turn;  // the screen's playerTurn and isPositioning

    // --- Placement settings --------------------------------------------------------------------
    Ref<Slider> slider;               // value = the striker's world x; its knob is where it parks
    Ref<Camera> knobCamera;           // main camera when unset
    Ref<SpriteRenderer> boardSprite;  // the "Board" object's sprite when unset
    float transitionDuration = 0.4f;  // seconds; under 0.01 counts as 0.01
    Curve transitionEase = Curve::EaseInOut();
    Ref<GameObject> positionHighlight;  // ring shown while positioning
    float highlightRotateSpeed = 90;    // degrees per second
    float blockCheckRadius = 0.35f;     // world units around the striker
    std::uint32_t pieceLayers = ~0u;
    std::vector<std::string> pieceTags{"White", "Black", "Queen"};  // empty: every hit blocks
    BlockedStyle blockedStyle = BlockedStyle::Tint;
    Color blockedTint{1, 0, 0, 1};
    Color clearTint{1, 1, 1, 1};
    std::shared_ptr<Sprite> blockedSprite;
    float blockedStrikerOpacity = 0.4f;
    bool animatePocket = true;
    float pocketDuration = 0.35f;
    float pocketTargetOpacity = 0.5f;
    float pocketTargetScale = 0.6f;
    float pocketGlideDistance = 1;
    float pocketGlideFraction = 0.5f;
    Curve pocketGlideEase = Curve::EaseInOut();
    Curve pocketFadeEase = Curve::EaseInOut();
    Ref<GameObject> opponentVisual;  // the ghost striker
    float _baselineMagnitude = 0;    // 0 or less: taken from the striker's scene position

    // --- Aim settings --------------------------------------------------------------------------
    float strikerSpeed = 100;      // impulse per world unit of pull
    float maxForceMagnitude = 30;  // cap on the impulse
    Ref<GameObject> strikerForceField;
    float maxScale = 1;
    Ref<GameObject> powerCircle;
    float powerCircleScalePerUnit = 1;
    float powerCircleMaxScale = 3;
    float powerCircleBaseRadius = 0.5f;  // world radius at scale 1
    Ref<GameObject> aimArrow;
    float aimArrowThickness = 1;
    float aimArrowSpriteOffset = 45;  // degrees the arrow art is pre-rotated
    float cancelZoneRadius = 0.5f;    // releasing this close to the striker cancels
    Ref<AimLineDots> aimLine;
    static constexpr float AimSendInterval = 0.05f;

    // --- Read-only state -----------------------------------------------------------------------
    float BaselineY() const { return _baselineY; }
    bool IsPocketing() const { return _pocketAnim.active; }
    bool HiddenAfterPocket() const { return _hiddenAfterPocket; }
    float MaxForceMagnitude() const { return maxForceMagnitude; }
    float SliderMaxValue() const;
    float BoardWorldSize() const { return _boardWorldSize; }
    bool blocked() const { return _blocked; }
    bool aiming() const { return _aiming; }
    bool isCharging() const { return _isCharging; }
    bool shooting() const { return _shooting; }
    bool entering() const { return _entering; }
    Rigidbody2D* body() const { return _body.get(); }

    // --- Set-up and staging --------------------------------------------------------------------
    void SetBaselineForSide(int side);
    void SetupForTeam(int team);
    void ApplyContentFlip(bool flipped);
    void ApplySkin(const std::shared_ptr<Sprite>& sprite);
    void ApplyOpponentSkin(const std::shared_ptr<Sprite>& sprite);
    void EnterFromKnob();
    void ReturnToBaseline();
    void ParkAtKnob();
    void HidePocketed(Vector2 pocketCenter);
    void HidePocketed();
    void SetSliderX();

    // --- Opponent ghost ------------------------------------------------------------------------
    void ShowOpponentVisual();
    void EnterOpponentVisual();
    void ParkOpponentVisual();
    void HideOpponentVisual();
    void UpdateOpponentVisualPosition(float wx, float wy);
    void UpdateOpponentAim(float wx, float wy, float dx, float dy, bool aiming);

    // --- Strikes from elsewhere ----------------------------------------------------------------
    void ApplyOpponentStrike(Vector2 force, Vector2 worldPos);
    // Completes once the impulse is scheduled; neither reports nor watches the shot.
    Task<> PlayBotWindupAndStrike(Vector2 force, Vector2 worldPos, float windupSeconds);

    // --- Lifecycle -----------------------------------------------------------------------------
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

private:
    struct CachedSprite {
        Ref<SpriteRenderer> renderer;
        bool aimAssist = false;
        bool skinExcluded = false;
    };
    struct Glide {
        bool active = false;
        Vector3 start, target;
        float t = 0, dur = 0.4f;
        bool fadeIn = false, fadeOut = false;  // fade out ends with the striker parked
    };
    struct PocketAnim {
        bool active = false;
        Vector2 start, settle;
        Vector2 startScale, endScale;
        float t = 0, dur = 0.35f, glideEnd = 0;
        std::vector<float> startAlphas;
    };

    bool PlayerTurn() const;
    bool Positioning() const;
    bool Flipped() const;
    void SetPlayerTurn(bool on);
    void SetPositioning(bool on);
    void CaptureBaseline();
    void MeasureBoard();
    void CacheParts();
    OpponentStrikerView* OpponentView() const;
    Camera* ViewCamera() const;
    float SliderCentre() const;
    void ResetSliderToCentre();
    void SetSliderInteractable(bool on);
    float SliderToWorldX(float value) const;
    Vector3 KnobWorldPosition() const;
    float BodySpeed() const;

    // Per frame.
    bool PositioningHolds() const;
    void UpdatePositioning(float dt);
    void CheckBlocked();
    void UpdateSounds();
    void AdvanceGlide(float dt);
    void AdvancePocket(float dt);

    // Looks.
    void SetBlocked(bool blocked);
    void SetOpacity(float alpha);
    void SetVisible(bool visible);
    void SetCollidersTrigger(bool trigger);
    void ResetPocketVisual();
    void ResetForStaging();
    void ShowAimVisuals(bool show);
    void UpdateChargeVisuals(Vector2 pull);
    void StartGlide(Vector3 from, bool fadeIn, bool fadeOut);
    void PrepareBody(Vector2 worldPos);

    // Aim and launch.
    Vector2 PullFrom(Vector2 pointerScreen) const;
    Task<> Launch();
    Task<> ImpulseAfterStep(Vector2 force);

    Ref<Rigidbody2D> _body;
    float _boardWorldSize = 9.14f;
    float _baselineY = -4.57f;
    bool _baselineCaptured = false;
    int _side = 0;
    bool _teamApplied = false;
    bool _initialized = false;
    bool _partsCached = false;
    bool _blocked = false, _aiming = false, _isCharging = false, _shooting = false, _entering = false;
    bool _wasPositioning = false, _hiddenAfterPocket = false;
    Glide _glide;
    PocketAnim _pocketAnim;
    bool _prePocketScaleTaken = false;
    Vector2 _prePocketScale{1, 1};
    double _lastSliderMove = -10;
    bool _positionChanged = false;
    float _positionSettle = 0;
    double _lastAimSend = -10;
    std::array<Collider2D*, 16> _overlaps{};
    std::vector<CachedSprite> _sprites;
    std::vector<Ref<Collider2D>> _colliders;
    PlacementRing _ring;
    Subscription _sliderMoved;
};

}  // namespace carrom

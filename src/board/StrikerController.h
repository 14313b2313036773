#pragma once
// StrikerController: the one physical striker both players share, and the component every
// match finds. It stands on the baseline of the side to move, slides along it with the slider
// while its ring shows whether the spot is free, glides in from and out to the slider's knob
// between turns, falls into a pocket on a foul, and shoots with a press, pull back and
// release. It also plays strikes that arrive from elsewhere (the opponent's, the bot's) and
// forwards the opponent's live position and aim to the ghost striker.
//
// Index: settings and state here; the jobs live in its parts, in the order a turn uses them:
//   StrikerPlacement  the slider, positioning frames, the ring and block check, position reports
//   StrikerStaging    looks (skin, opacity, mirrored art), glides to and from the knob, the fall
//   StrikerAim        press, pull and release, the launch, strikes from elsewhere
// The aim settings (power circle, arrow, dotted line) are the AimVisuals it shares with the
// ghost striker.
#include <memory>
#include <string>
#include <vector>

#include "board/AimVisuals.h"
#include "board/Curve.h"
#include "board/PlacementRing.h"
#include "board/StrikerAim.h"
#include "board/StrikerPlacement.h"
#include "board/StrikerStaging.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Color.h"

namespace carrom {

class BoardTurnState;
class Camera;
class GameObject;
class OpponentStrikerView;
class Rigidbody2D;
class Slider;
class Sprite;
class SpriteRenderer;

class StrikerController : public Component, public AimVisuals {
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
    float cancelZoneRadius = 0.5f;  // releasing this close to the striker cancels
    static constexpr float AimSendInterval = 0.05f;

    // --- Read-only state -----------------------------------------------------------------------
    float BaselineY() const { return _baselineY; }
    bool IsPocketing() const { return _staging.IsPocketing(); }
    bool HiddenAfterPocket() const { return _staging.hiddenAfterPocket(); }
    float MaxForceMagnitude() const { return maxForceMagnitude; }
    float SliderMaxValue() const;
    float BoardWorldSize() const { return _boardWorldSize; }
    bool blocked() const { return _placement.blocked(); }
    bool aiming() const { return _aim.aiming(); }
    bool isCharging() const { return _aim.isCharging(); }
    bool shooting() const { return _aim.shooting(); }
    bool entering() const { return _staging.entering(); }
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
    // The slider's knob under world x, without moving the striker (the watcher's knob follows
    // the ghost).
    void ShowKnobAt(float worldX) { _placement.SetSliderToWorldX(worldX); }

    // Raised when the local player presses the striker on a spot that is taken.
    Event<> onBlockedPress;
    // A pull in progress ends without a shot (the match was paused under the finger).
    void CancelAim();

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
    friend class StrikerPlacement;
    friend class StrikerStaging;
    friend class StrikerAim;

    bool PlayerTurn() const;
    bool Paused() const;
    bool Positioning() const;
    bool Flipped() const;
    void SetPlayerTurn(bool on);
    void SetPositioning(bool on);
    void CaptureBaseline();
    void MeasureBoard();
    OpponentStrikerView* OpponentView() const;
    Camera* ViewCamera() const;
    float BodySpeed() const;
    void UpdateSounds();
    // Shown, at rest and out of every gesture: the start of each staging.
    void ResetForStaging();

    Ref<Rigidbody2D> _body;
    float _boardWorldSize = 9.14f;
    float _baselineY = -4.57f;
    bool _baselineCaptured = false;
    int _side = 0;
    bool _teamApplied = false;
    bool _initialized = false;
    StrikerPlacement _placement{*this};
    StrikerStaging _staging{*this};
    StrikerAim _aim{*this};
};

}  // namespace carrom

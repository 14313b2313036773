/*
 * Ties the striker's parts together: _placement handles the slider and the free spot, _staging the
 * glides, looks and pocketing, and _aim the pull and launch. Update advances glide, pocketing,
 * placement and sound in that order, while turn and pause flags live in a BoardTurnState shared
 * through turn. The baseline is measured once and signed by side, and the opponent's ghost is kept
 * on the mirrored line. Activation resets all the parts, so the stagings activate the object
 * before they set anything else.
 */
#include "board/StrikerController.h"

#include <cmath>

#include "board/BoardTurnState.h"
#include "board/BoardVocabulary.h"
#include "board/GameAudio.h"
#include "board/MatchLinks.h"
#include "board/OpponentStrikerView.h"
#include "board/PocketFall.h"
#include "board/SceneQuery.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

namespace carrom {
namespace {

constexpr float kRestSpeed = 0.1f;  // the striker counts as still at or below this
// Speeds between kRestSpeed and this count as moving but make no rolling sound.
constexpr float kMovingSoundSpeed = 0.3f;

void SetActive(const Ref<GameObject>& g, bool active) {
    if (GameObject* o = g.get(); o && o->activeSelf() != active) o->SetActive(active);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

void StrikerController::Awake() {
    _body = GetComponent<Rigidbody2D>();
    CaptureBaseline();
}

void StrikerController::CaptureBaseline() {
    // Awake and SetBaselineForSide both call this, in either order. Only the first call may
    // measure, since the striker moves afterwards.
    if (_baselineCaptured) return;
    _baselineCaptured = true;
    // A magnitude that is already positive wins over the measured one. A result too close to the
    // board's middle is replaced by the default below.
    if (_baselineMagnitude <= 0) _baselineMagnitude = std::fabs(transform().position().y);
    if (_baselineMagnitude <= kMinMeasuredBaseline) _baselineMagnitude = kDefaultBaselineMagnitude;
}

void StrikerController::MeasureBoard() {
    SpriteRenderer* board = boardSprite.get();
    if (!board)
        if (GameObject* g = FindObjectWithTag(Tags::Board, true)) board = g->GetComponent<SpriteRenderer>();
    // Without a board sprite the previous size stays in use.
    if (board && board->sprite) _boardWorldSize = board->bounds().size.x;
}

void StrikerController::Start() {
    if (Rigidbody2D* rb = _body.get()) {
        rb->SetGravityScale(0);
        rb->SetBodyType(RigidbodyType2D::Dynamic);
    }
    _staging.CacheParts();
    MeasureBoard();
    // A side chosen before Start must survive it; otherwise the striker takes the lower line.
    if (!_teamApplied) {
        _baselineY = -_baselineMagnitude;
        Vector3 p = transform().position();
        transform().SetPosition({p.x, _baselineY, 0});
    }
    // Lets later activations move the striker to the baseline. During an earlier one, _baselineY
    // may not be settled yet.
    _initialized = true;
    SetActive(opponentVisual, false);
    _placement.BindSlider();
    _placement.SetBlocked(false);
    _staging.SetOpacity(1);
}

void StrikerController::OnEnable() {
    if (!_body) _body = GetComponent<Rigidbody2D>();
    if (Rigidbody2D* rb = _body.get()) {
        rb->SetBodyType(RigidbodyType2D::Dynamic);
        rb->SetGravityScale(0);
        StopBody(rb);
    }
    _placement.ResetSliderToCentre();
    // While it is being placed the striker passes over pieces without pushing them. A press or a
    // supplied strike makes it solid again.
    _staging.SetCollidersTrigger(true);
    if (_initialized) transform().SetPosition({0, _baselineY, 0});
    _aim.HideForceField();
    // The flags go first, then ShowVisuals(false) below removes what an interrupted pull left on
    // screen.
    _aim.Reset();
    _placement.Reset();
    _placement.ForgetSliderMove();
    _staging.ClearHiddenAfterPocket();
    _staging.SetEntering(false);
    SetActive(opponentVisual, false);
    _placement.SetSliderInteractable(true);
    _aim.ShowVisuals(false);
    _placement.SetBlocked(false);
    _staging.SetOpacity(1);
    _staging.ResetPocketVisual();
    _staging.SetVisible(true);
}

void StrikerController::OnDisable() {
    // Update no longer runs on a disabled striker, so motions and sound loops in progress have to
    // be ended here.
    _staging.StopPocket();
    _staging.StopGlide();
    SetPositioning(false);
    StopBody(_body.get());
    GameAudio::StopLoop(GameAudio::Loop::StrikerDrag);
    GameAudio::StopStrikerMoving();
    _placement.ForgetSliderMove();
    _placement.ResetSliderToCentre();
}

void StrikerController::OnDestroy() {
    // Start binds the slider and only destruction unbinds it, so the binding outlasts the times
    // the striker is merely hidden.
    _placement.UnbindSlider();
}

bool StrikerController::PlayerTurn() const {
    BoardTurnState* state = turn.get();
    // Without a turn state this and the other questions below answer no, so a striker with none
    // attached takes no presses.
    return state && state->playerTurn;
}

bool StrikerController::Paused() const {
    BoardTurnState* state = turn.get();
    return state && state->paused;
}

bool StrikerController::Positioning() const {
    BoardTurnState* state = turn.get();
    return state && state->isPositioning;
}

bool StrikerController::Flipped() const {
    BoardTurnState* state = turn.get();
    return state && state->IsFlipped();
}

void StrikerController::SetPlayerTurn(bool on) {
    if (BoardTurnState* state = turn.get()) state->playerTurn = on;
}

void StrikerController::SetPositioning(bool on) {
    if (BoardTurnState* state = turn.get()) state->isPositioning = on;
}

float StrikerController::SliderMaxValue() const {
    return _placement.SliderMaxValue();
}

Camera* StrikerController::ViewCamera() const {
    Camera* c = knobCamera.get();
    return c ? c : Camera::main();
}

float StrikerController::BodySpeed() const {
    Rigidbody2D* rb = _body.get();
    return rb ? rb->velocity().magnitude() : 0.0f;
}

OpponentStrikerView* StrikerController::OpponentView() const {
    GameObject* g = opponentVisual.get();
    return g ? g->GetComponent<OpponentStrikerView>() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Staging

void StrikerController::SetBaselineForSide(int side) {
    // The side can be set before Awake has run, so the magnitude is made sure of first.
    CaptureBaseline();
    _side = side;
    // Keeps Start from putting the striker back on the default line.
    _teamApplied = true;
    // Any side other than 0 is treated as team 1 for the line, while _side keeps the value as
    // given.
    _baselineY = BaselineYForTeam(side == 0 ? 0 : 1, _baselineMagnitude);
    transform().SetPosition({0, _baselineY, 0});
    // The ghost faces the striker across the board: with a baseline at -3 it stands at 3.
    if (GameObject* g = opponentVisual.get()) g->transform().SetPosition({0, -_baselineY, 0});
}

void StrikerController::SetupForTeam(int team) {
    SetBaselineForSide(team);
    ApplyContentFlip(team == 1);
}

void StrikerController::ApplyContentFlip(bool flipped) {
    _staging.ApplyContentFlip(flipped);
    if (OpponentStrikerView* view = OpponentView()) view->ApplyContentFlip(flipped);
}

void StrikerController::ApplySkin(const std::shared_ptr<Sprite>& sprite) {
    _staging.ApplySkin(sprite);
}

void StrikerController::ApplyOpponentSkin(const std::shared_ptr<Sprite>& sprite) {
    if (OpponentStrikerView* view = OpponentView()) view->ApplySkin(sprite);
}

void StrikerController::ResetForStaging() {
    // For a hidden striker this runs OnEnable. One that is already active gets no such reset, so
    // the steps below repeat what staging needs.
    gameObject()->SetActive(true);
    _staging.ResetPocketVisual();
    _staging.SetVisible(true);
    _staging.ClearHiddenAfterPocket();
    _placement.Reset();
    _aim.Reset();
    StopBody(_body.get());
}

// Both stagings end on the free spot nearest the baseline's centre, the knob under it.
void StrikerController::EnterFromKnob() {
    ResetForStaging();
    if (Rigidbody2D* rb = _body.get()) rb->SetBodyType(RigidbodyType2D::Dynamic);
    float x = _placement.FreeBaselineX();
    // The slider moves before the knob's position is read, so the glide starts from the knob's new
    // place, directly under its end point.
    _placement.SetSliderToWorldX(x);
    _staging.StartGlide(_placement.KnobWorldPosition(), x, true, false);
}

void StrikerController::ReturnToBaseline() {
    ResetForStaging();
    _staging.SetOpacity(1);
    float x = _placement.FreeBaselineX();
    _placement.SetSliderToWorldX(x);
    // Here the glide starts wherever the striker came to rest, not at the knob.
    _staging.StartGlide(transform().position(), x, false, false);
}

void StrikerController::ParkAtKnob() {
    if (!gameObject()->activeInHierarchy()) {
        // Update would not run to advance a glide under an inactive parent. Clearing the striker's
        // own flag also keeps it hidden when the parent is shown again.
        gameObject()->SetActive(false);
        return;
    }
    _staging.SetEntering(false);
    _staging.SetCollidersTrigger(true);
    _staging.GlideToKnob(_placement.KnobWorldPosition());
}

void StrikerController::HidePocketed() {
    // With no pocket given, the striker's own position serves as the centre.
    HidePocketed(transform().position().xy());
}

void StrikerController::HidePocketed(Vector2 pocketCenter) {
    _staging.HidePocketed(pocketCenter);
}

void StrikerController::SetSliderX() {
    _placement.OnSliderMoved();
}

// ---------------------------------------------------------------------------------------------
// Each frame

void StrikerController::Update() {
    float dt = static_cast<float>(Time::deltaTime);
    // The glide goes first because its end can deactivate the striker, after which the remaining
    // steps must not run.
    _staging.AdvanceGlide(dt);
    if (!gameObject()->activeInHierarchy()) return;  // parked by the glide
    _staging.AdvancePocket(dt);
    // The ring and the slider's effects are updated only while placement holds; otherwise Leave is
    // called each frame.
    if (_placement.Holds())
        _placement.Update(dt);
    else
        _placement.Leave();
    UpdateSounds();
}

void StrikerController::UpdateSounds() {
    // During a replay of a streamed shot the sounds are left as they are, neither started nor
    // stopped.
    if (BoardMatchController::Instance && BoardMatchController::Instance->IsReplayingStreamedShot()) return;
    Rigidbody2D* rb = _body.get();
    float speed = BodySpeed();
    // A kinematic body, such as one falling into a pocket, does not count as moving.
    bool moving = rb && rb->bodyType() == RigidbodyType2D::Dynamic && speed > kRestSpeed;
    // A striker slowing down at 0.2 after the turn has ended still counts as moving, so it gets
    // past this line and its rolling sound is stopped below.
    if (!PlayerTurn() && !moving) return;
    if (speed > kMovingSoundSpeed) {
        GameAudio::StartStrikerMoving();
        GameAudio::UpdateStrikerMovingSpeed(speed);
        // Rolling and dragging sounds exclude each other, so starting one ends the other.
        GameAudio::StopLoop(GameAudio::Loop::StrikerDrag);
        return;
    }
    GameAudio::StopStrikerMoving();
    if (_placement.DragSoundDue())
        GameAudio::PlayLoop(GameAudio::Loop::StrikerDrag);
    else
        GameAudio::StopLoop(GameAudio::Loop::StrikerDrag);
}

// ---------------------------------------------------------------------------------------------
// Aim and launch

void StrikerController::OnPointerDown(const PointerEventData& e) {
    _aim.PointerDown(e.position);
}

void StrikerController::OnDrag(const PointerEventData& e) {
    _aim.PointerDrag(e.position);
}

void StrikerController::OnPointerUp(const PointerEventData& e) {
    _aim.PointerUp(e.position);
}

void StrikerController::CancelAim() {
    _aim.Cancel();
}

void StrikerController::ApplyOpponentStrike(Vector2 force, Vector2 worldPos) {
    _aim.ApplyOpponentStrike(force, worldPos);
}

Task<> StrikerController::PlayBotWindupAndStrike(Vector2 force, Vector2 worldPos, float windupSeconds) {
    // The task goes back to the caller, unlike ApplyOpponentStrike, which starts its own
    // coroutine.
    return _aim.PlayBotWindupAndStrike(force, worldPos, windupSeconds);
}

// ---------------------------------------------------------------------------------------------
// Opponent ghost

void StrikerController::ShowOpponentVisual() {
    GameObject* g = opponentVisual.get();
    if (!g) return;
    Vector3 at{0, -_baselineY, 0};
    g->transform().SetPosition(at);
    // The ghost is placed before it is activated, so it does not appear for a moment at its old
    // spot.
    g->SetActive(true);
    if (OpponentStrikerView* view = OpponentView()) view->BeginPositioning(at.xy());
}

void StrikerController::EnterOpponentVisual() {
    GameObject* g = opponentVisual.get();
    if (!g) return;
    g->SetActive(true);
    if (OpponentStrikerView* view = OpponentView())
        view->Enter({g->transform().position().x, -_baselineY}, {0, -_baselineY});
}

void StrikerController::ParkOpponentVisual() {
    GameObject* g = opponentVisual.get();
    // A ghost that is not on screen has nothing to park.
    if (!g || !g->activeInHierarchy()) return;
    if (OpponentStrikerView* view = OpponentView()) view->Park({g->transform().position().x, -_baselineY});
}

void StrikerController::HideOpponentVisual() {
    GameObject* g = opponentVisual.get();
    if (!g) return;
    // The view is cleared while its object is still active.
    if (OpponentStrikerView* view = OpponentView()) view->Clear();
    g->SetActive(false);
}

void StrikerController::UpdateOpponentVisualPosition(float wx, float wy) {
    GameObject* g = opponentVisual.get();
    // Positions that arrive during the player's own turn are dropped, so a late message cannot
    // bring the ghost back.
    if (PlayerTurn() || !g) return;
    g->SetActive(true);
    if (OpponentStrikerView* view = OpponentView())
        view->SetTargetPosition({wx, wy});
    else
        g->transform().SetPosition({wx, wy, 0});
}

void StrikerController::UpdateOpponentAim(float wx, float wy, float dx, float dy, bool aimingNow) {
    GameObject* g = opponentVisual.get();
    if (PlayerTurn() || !g) return;
    g->SetActive(true);
    // An aim needs a view to draw it; without one the ghost is only made visible and does not
    // move.
    if (OpponentStrikerView* view = OpponentView()) view->SetAim({wx, wy}, {dx, dy}, aimingNow);
}

}  // namespace carrom

#include "board/StrikerController.h"

#include <algorithm>
#include <cmath>

#include "board/AimLineDots.h"
#include "board/BoardTurnState.h"
#include "board/BoardVocabulary.h"
#include "board/CameraScript.h"
#include "board/GameAudio.h"
#include "board/MatchLinks.h"
#include "board/OpponentStrikerView.h"
#include "board/PhysicsManager.h"
#include "board/SceneQuery.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

namespace carrom {
namespace {

constexpr float kRestSpeed = 0.1f;  // the striker counts as still at or below this
constexpr float kMovingSoundSpeed = 0.3f;
constexpr float kDragSoundWindow = 0.1f;  // seconds after a slider move that the drag loop plays
constexpr float kPositionReportDelay = 0.12f;
constexpr float kLaunchDelay = 0.05f;
constexpr float kMinImpulse = 0.1f;

void SetActive(const Ref<GameObject>& g, bool active) {
    if (GameObject* o = g.get(); o && o->activeSelf() != active) o->SetActive(active);
}

float AngleDegrees(Vector2 v) {
    return std::atan2(v.y, v.x) * kRad2Deg;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

void StrikerController::Awake() {
    _body = GetComponent<Rigidbody2D>();
    CaptureBaseline();
}

void StrikerController::CaptureBaseline() {
    if (_baselineCaptured) return;
    _baselineCaptured = true;
    if (_baselineMagnitude <= 0) _baselineMagnitude = std::fabs(transform().position().y);
    if (_baselineMagnitude <= kMinMeasuredBaseline) _baselineMagnitude = kDefaultBaselineMagnitude;
}

void StrikerController::MeasureBoard() {
    SpriteRenderer* board = boardSprite.get();
    if (!board)
        if (GameObject* g = FindObjectWithTag(Tags::Board, true)) board = g->GetComponent<SpriteRenderer>();
    if (board && board->sprite) _boardWorldSize = board->bounds().size.x;
}

void StrikerController::CacheParts() {
    if (_partsCached) return;
    _partsCached = true;
    const GameObject* assist[] = {positionHighlight.get(), powerCircle.get()};
    const GameObject* excluded[] = {aimArrow.get(), aimLine ? aimLine->gameObject() : nullptr};
    auto under = [](const GameObject* g, std::span<const GameObject* const> roots) {
        return std::any_of(roots.begin(), roots.end(),
                           [g](const GameObject* r) { return r && IsUnder(g, r); });
    };
    for (SpriteRenderer* r : gameObject()->GetComponentsInChildren<SpriteRenderer>(true))
        _sprites.push_back({r, under(r->gameObject(), assist), under(r->gameObject(), excluded)});
    for (Collider2D* c : gameObject()->GetComponentsInChildren<Collider2D>(true)) _colliders.emplace_back(c);
    _ring.Bind(positionHighlight.get());
}

void StrikerController::Start() {
    if (Rigidbody2D* rb = _body.get()) {
        rb->SetGravityScale(0);
        rb->SetBodyType(RigidbodyType2D::Dynamic);
    }
    CacheParts();
    MeasureBoard();
    if (!_teamApplied) {
        _baselineY = -_baselineMagnitude;
        Vector3 p = transform().position();
        transform().SetPosition({p.x, _baselineY, 0});
    }
    _initialized = true;
    SetActive(opponentVisual, false);
    if (Slider* s = slider.get(); s && !_sliderMoved.Active())
        _sliderMoved = s->onValueChanged.Subscribe([this](float) { SetSliderX(); });
    SetBlocked(false);
    SetOpacity(1);
}

void StrikerController::OnEnable() {
    if (!_body) _body = GetComponent<Rigidbody2D>();
    if (Rigidbody2D* rb = _body.get()) {
        rb->SetBodyType(RigidbodyType2D::Dynamic);
        rb->SetGravityScale(0);
        rb->SetVelocity({});
        rb->SetAngularVelocity(0);
    }
    ResetSliderToCentre();
    SetCollidersTrigger(true);
    if (_initialized) transform().SetPosition({0, _baselineY, 0});
    if (GameObject* f = strikerForceField.get()) {
        f->SetActive(false);
        f->transform().SetLocalScale({0, 0});
    }
    _isCharging = _hiddenAfterPocket = _wasPositioning = _blocked = _aiming = _shooting = _entering = false;
    _lastSliderMove = -10;
    SetActive(opponentVisual, false);
    SetSliderInteractable(true);
    ShowAimVisuals(false);
    if (AimLineDots* line = aimLine.get()) line->Hide();
    SetBlocked(false);
    SetOpacity(1);
    ResetPocketVisual();
    SetVisible(true);
}

void StrikerController::OnDisable() {
    _pocketAnim.active = false;
    _glide.active = false;
    SetPositioning(false);
    if (Rigidbody2D* rb = _body.get()) {
        rb->SetVelocity({});
        rb->SetAngularVelocity(0);
    }
    GameAudio::StopLoop(GameAudio::Loop::StrikerDrag);
    GameAudio::StopStrikerMoving();
    _lastSliderMove = -10;
    ResetSliderToCentre();
}

void StrikerController::OnDestroy() {
    _sliderMoved.Reset();
}

bool StrikerController::PlayerTurn() const {
    BoardTurnState* state = turn.get();
    return state && state->playerTurn;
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
    Slider* s = slider.get();
    return s ? s->maxValue : kDefaultSliderMax;
}

float StrikerController::SliderCentre() const {
    Slider* s = slider.get();
    return s ? (s->minValue + s->maxValue) / 2 : 0.0f;
}

void StrikerController::ResetSliderToCentre() {
    if (Slider* s = slider.get()) s->SetValueWithoutNotify(SliderCentre());
}

void StrikerController::SetSliderInteractable(bool on) {
    if (Slider* s = slider.get()) s->interactable = on;
}

// On the turned view the knob must move the way the finger does.
float StrikerController::SliderToWorldX(float value) const {
    return Flipped() ? 2 * SliderCentre() - value : value;
}

Camera* StrikerController::ViewCamera() const {
    Camera* c = knobCamera.get();
    return c ? c : Camera::main();
}

Vector3 StrikerController::KnobWorldPosition() const {
    Slider* s = slider.get();
    RectTransform* knob = s ? s->handleRect.get() : nullptr;
    Camera* camera = ViewCamera();
    if (!knob || !camera) return {s ? SliderToWorldX(s->value()) : 0.0f, _baselineY, 0};
    UIFrame f = knob->ScreenFrame();
    Vector2 w = camera->ScreenToWorldPoint(f.Rotate(f.rect.center()));
    return {w.x, w.y, 0};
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
    CaptureBaseline();
    _side = side;
    _teamApplied = true;
    _baselineY = BaselineYForTeam(side == 0 ? 0 : 1, _baselineMagnitude);
    transform().SetPosition({0, _baselineY, 0});
    if (GameObject* g = opponentVisual.get()) g->transform().SetPosition({0, -_baselineY, 0});
}

void StrikerController::SetupForTeam(int team) {
    SetBaselineForSide(team);
    ApplyContentFlip(team == 1);
}

void StrikerController::ApplyContentFlip(bool flipped) {
    CacheParts();
    for (auto& s : _sprites)
        if (!s.aimAssist && !s.skinExcluded) CameraScript::ApplyContentFlip(s.renderer.get(), flipped);
    if (OpponentStrikerView* view = OpponentView()) view->ApplyContentFlip(flipped);
}

void StrikerController::ApplySkin(const std::shared_ptr<Sprite>& sprite) {
    if (!sprite) return;
    CacheParts();
    for (auto& s : _sprites)
        if (SpriteRenderer* r = s.renderer.get(); r && !s.aimAssist && !s.skinExcluded) r->sprite = sprite;
}

void StrikerController::ApplyOpponentSkin(const std::shared_ptr<Sprite>& sprite) {
    if (OpponentStrikerView* view = OpponentView()) view->ApplySkin(sprite);
}

// Shown, at rest and out of every gesture: the start of each staging.
void StrikerController::ResetForStaging() {
    gameObject()->SetActive(true);
    ResetPocketVisual();
    SetVisible(true);
    _blocked = _aiming = _hiddenAfterPocket = _isCharging = _shooting = _wasPositioning = false;
    if (Rigidbody2D* rb = _body.get()) {
        rb->SetVelocity({});
        rb->SetAngularVelocity(0);
    }
}

void StrikerController::EnterFromKnob() {
    ResetForStaging();
    if (Rigidbody2D* rb = _body.get()) rb->SetBodyType(RigidbodyType2D::Dynamic);
    StartGlide(KnobWorldPosition(), true, false);
}

void StrikerController::ReturnToBaseline() {
    ResetForStaging();
    SetOpacity(1);
    StartGlide(transform().position(), false, false);
}

void StrikerController::ParkAtKnob() {
    if (!gameObject()->activeInHierarchy()) {
        gameObject()->SetActive(false);
        return;
    }
    _entering = false;
    SetCollidersTrigger(true);
    _glide = {};
    _glide.active = true;
    _glide.start = transform().position();
    _glide.target = KnobWorldPosition();
    _glide.dur = std::max(transitionDuration, 0.01f);
    _glide.fadeOut = true;
}

void StrikerController::StartGlide(Vector3 from, bool fadeIn, bool fadeOut) {
    _glide = {};
    _entering = true;
    SetCollidersTrigger(true);
    _glide.active = true;
    _glide.start = {from.x, from.y, 0};
    _glide.target = {0, _baselineY, 0};
    _glide.dur = std::max(transitionDuration, 0.01f);
    _glide.fadeIn = fadeIn;
    _glide.fadeOut = fadeOut;
    transform().SetPosition(_glide.start);
    if (fadeIn) SetOpacity(0);
}

void StrikerController::AdvanceGlide(float dt) {
    if (!_glide.active) return;
    _glide.t += dt;
    float a = transitionEase.Evaluate(std::clamp(_glide.t / _glide.dur, 0.0f, 1.0f));
    Vector2 p = Vector2::Lerp(_glide.start.xy(), _glide.target.xy(), a);
    transform().SetPosition({p.x, p.y, 0});
    if (_glide.fadeIn) SetOpacity(a);
    if (_glide.fadeOut) SetOpacity(1 - a);
    if (_glide.t < _glide.dur) return;
    _glide.active = false;
    if (_glide.fadeOut) {
        gameObject()->SetActive(false);
        return;
    }
    transform().SetPosition(_glide.target);
    SetOpacity(1);
    _entering = false;
}

// ---------------------------------------------------------------------------------------------
// Falling into a pocket

void StrikerController::HidePocketed() {
    HidePocketed(transform().position().xy());
}

void StrikerController::HidePocketed(Vector2 pocketCenter) {
    CacheParts();
    _hiddenAfterPocket = true;
    if (Rigidbody2D* rb = _body.get()) {
        rb->SetVelocity({});
        rb->SetAngularVelocity(0);
        rb->SetBodyType(RigidbodyType2D::Kinematic);
    }
    for (auto& c : _colliders)
        if (c) c->SetEnabled(false);
    if (!animatePocket || !gameObject()->activeInHierarchy()) {
        SetVisible(false);
        return;
    }
    if (!_prePocketScaleTaken) {
        _prePocketScale = transform().localScale();
        _prePocketScaleTaken = true;
    }
    PocketAnim& a = _pocketAnim;
    a = {};
    a.active = true;
    a.start = transform().position().xy();
    a.settle = a.start + (pocketCenter - a.start) * pocketGlideDistance;
    a.startScale = transform().localScale();
    a.endScale = a.startScale * pocketTargetScale;
    a.dur = std::max(pocketDuration, 0.01f);
    a.glideEnd = a.dur * std::clamp(pocketGlideFraction, 0.0f, 1.0f);
    for (auto& s : _sprites) a.startAlphas.push_back(!s.aimAssist && s.renderer ? s.renderer->color.a : 1.0f);
}

void StrikerController::AdvancePocket(float dt) {
    PocketAnim& a = _pocketAnim;
    if (!a.active) return;
    a.t += dt;
    float u = a.glideEnd > 0 ? std::clamp(a.t / a.glideEnd, 0.0f, 1.0f) : 1.0f;
    Vector2 p = Vector2::Lerp(a.start, a.settle, pocketGlideEase.Evaluate(u));
    transform().SetPosition({p.x, p.y, 0});
    float f = pocketFadeEase.Evaluate(std::clamp(a.t / a.dur, 0.0f, 1.0f));
    transform().SetLocalScale(a.startScale + (a.endScale - a.startScale) * f);
    for (size_t i = 0; i < _sprites.size() && i < a.startAlphas.size(); ++i)
        if (SpriteRenderer* r = _sprites[i].renderer.get(); r && !_sprites[i].aimAssist)
            r->color.a = a.startAlphas[i] + (pocketTargetOpacity - a.startAlphas[i]) * f;
    if (a.t < a.dur) return;
    SetVisible(false);
    a.active = false;
}

void StrikerController::ResetPocketVisual() {
    _pocketAnim.active = false;
    if (_prePocketScaleTaken) {
        transform().SetLocalScale(_prePocketScale);
        _prePocketScaleTaken = false;
    }
    SetOpacity(1);
}

// ---------------------------------------------------------------------------------------------
// Each frame

bool StrikerController::PositioningHolds() const {
    return PlayerTurn() && !_aiming && !_isCharging && !_shooting && !_entering && !_hiddenAfterPocket &&
           _body && BodySpeed() <= kRestSpeed;
}

void StrikerController::Update() {
    float dt = static_cast<float>(Time::deltaTime);
    AdvanceGlide(dt);
    if (!gameObject()->activeInHierarchy()) return;  // parked by the glide
    AdvancePocket(dt);
    if (PositioningHolds()) {
        UpdatePositioning(dt);
    } else {
        _wasPositioning = false;
        SetPositioning(false);
        _ring.SetVisible(false);
        SetSliderInteractable(false);
    }
    UpdateSounds();
}

void StrikerController::UpdatePositioning(float dt) {
    SetPositioning(true);
    if (!_wasPositioning) {
        Vector3 p = transform().position();
        transform().SetPosition({p.x, _baselineY, p.z});
    }
    _wasPositioning = true;
    _ring.SetVisible(true);
    _ring.Place(transform().position().xy());
    _ring.Turn(highlightRotateSpeed * dt);
    CheckBlocked();
    SetSliderInteractable(true);
    if (_positionChanged) {
        _positionSettle += dt;
        if (_positionSettle >= kPositionReportDelay) {
            _positionChanged = false;
            Vector3 p = transform().position();
            if (BoardNetLink::Instance) BoardNetLink::Instance->SendStrikerPosition(p.x, p.y);
        }
    }
}

void StrikerController::CheckBlocked() {
    const GameObject* ignored[] = {gameObject(), positionHighlight.get(), powerCircle.get()};
    Collider2D* hit = FindBlockingPiece(transform().position().xy(), blockCheckRadius, pieceLayers, pieceTags,
                                        _overlaps, ignored);
    SetBlocked(hit != nullptr);
    SetCollidersTrigger(true);
    SetOpacity(hit ? blockedStrikerOpacity : 1.0f);
}

void StrikerController::UpdateSounds() {
    if (BoardMatchController::Instance && BoardMatchController::Instance->IsReplayingStreamedShot()) return;
    Rigidbody2D* rb = _body.get();
    float speed = BodySpeed();
    bool moving = rb && rb->bodyType() == RigidbodyType2D::Dynamic && speed > kRestSpeed;
    if (!PlayerTurn() && !moving) return;
    if (speed > kMovingSoundSpeed) {
        GameAudio::StartStrikerMoving();
        GameAudio::UpdateStrikerMovingSpeed(speed);
        GameAudio::StopLoop(GameAudio::Loop::StrikerDrag);
        return;
    }
    GameAudio::StopStrikerMoving();
    if (Positioning() && Time::time - _lastSliderMove < kDragSoundWindow)
        GameAudio::PlayLoop(GameAudio::Loop::StrikerDrag);
    else
        GameAudio::StopLoop(GameAudio::Loop::StrikerDrag);
}

void StrikerController::SetSliderX() {
    if (!PlayerTurn() || _aiming || _isCharging || _shooting || _entering) return;
    if (BodySpeed() > kRestSpeed) return;
    Slider* s = slider.get();
    if (!s) return;
    transform().SetPosition({SliderToWorldX(s->value()), _baselineY, 0});
    _lastSliderMove = Time::time;
    _positionChanged = true;
    _positionSettle = 0;
}

// ---------------------------------------------------------------------------------------------
// Looks

void StrikerController::SetBlocked(bool blocked) {
    _blocked = blocked;
    _ring.ShowBlocked(blocked, blockedStyle, blockedTint, clearTint, blockedSprite);
}

void StrikerController::SetOpacity(float alpha) {
    for (auto& s : _sprites) {
        SpriteRenderer* r = s.renderer.get();
        if (!r || s.aimAssist || std::fabs(r->color.a - alpha) <= 1e-6f) continue;
        r->color.a = alpha;
    }
}

void StrikerController::SetVisible(bool visible) {
    for (auto& s : _sprites)
        if (SpriteRenderer* r = s.renderer.get(); r && !s.aimAssist && r->enabled() != visible)
            r->SetEnabled(visible);
    for (auto& c : _colliders)
        if (Collider2D* col = c.get(); col && col->enabled() != visible) col->SetEnabled(visible);
}

void StrikerController::SetCollidersTrigger(bool trigger) {
    for (auto& c : _colliders)
        if (Collider2D* col = c.get()) col->SetTrigger(trigger);
}

void StrikerController::ShowAimVisuals(bool show) {
    SetActive(strikerForceField, show);
    SetActive(powerCircle, show);
    SetActive(aimArrow, show);
}

void StrikerController::UpdateChargeVisuals(Vector2 pull) {
    Vector2 at = transform().position().xy();
    float len = pull.magnitude();
    if (GameObject* f = strikerForceField.get()) {
        if (len > 0) f->transform().SetEulerZ(AngleDegrees(pull) - 90);
        float s = std::min(0.25f * len, maxScale);
        f->transform().SetLocalScale({s, s});
    }
    float s = std::min(len * powerCircleScalePerUnit, powerCircleMaxScale);
    if (GameObject* c = powerCircle.get()) {
        c->transform().SetPosition({at.x, at.y, 0});
        c->transform().SetLocalScale({s, s});
    }
    if (GameObject* arrow = aimArrow.get()) {
        if (len < 0.0001f) {
            arrow->SetActive(false);
        } else {
            if (!arrow->activeSelf()) arrow->SetActive(true);
            arrow->transform().SetPosition({at.x, at.y, 0});
            arrow->transform().SetEulerZ(AngleDegrees(pull) - 90 - aimArrowSpriteOffset);
            float length = powerCircleBaseRadius * s;
            if (auto* r = arrow->GetComponent<SpriteRenderer>(); r && r->sprite) {
                r->drawMode = SpriteDrawMode::Sliced;
                r->size = {aimArrowThickness, length};
            } else {
                arrow->transform().SetLocalScale({aimArrowThickness, length});
            }
        }
    }
    if (AimLineDots* line = aimLine.get()) line->Show(at, pull, powerCircleBaseRadius * s);
}

// ---------------------------------------------------------------------------------------------
// Aim and launch

Vector2 StrikerController::PullFrom(Vector2 pointerScreen) const {
    Camera* camera = Camera::main();
    Vector2 world = camera ? camera->ScreenToWorldPoint(pointerScreen) : pointerScreen;
    return transform().position().xy() - world;
}

void StrikerController::OnPointerDown(const PointerEventData& e) {
    // A press while gliding in or while a release is being launched would fight that motion.
    if (!PlayerTurn() || !_body || BodySpeed() > kRestSpeed || _blocked || _entering || _shooting ||
        _isCharging)
        return;
    Vector3 p = transform().position();
    transform().SetPosition({p.x, _baselineY, 0});
    _isCharging = _aiming = true;
    SetCollidersTrigger(false);
    SetOpacity(1);
    SetSliderInteractable(false);
    _ring.SetVisible(false);
    ShowAimVisuals(true);
    UpdateChargeVisuals(PullFrom(e.position));
}

void StrikerController::OnDrag(const PointerEventData& e) {
    if (!PlayerTurn() || !_isCharging || !strikerForceField) return;
    Vector2 v = PullFrom(e.position);
    UpdateChargeVisuals(v);
    if (Time::time - _lastAimSend >= AimSendInterval) {
        _lastAimSend = Time::time;
        Vector3 p = transform().position();
        if (BoardNetLink::Instance) BoardNetLink::Instance->SendStrikerAim(p.x, p.y, v.x, v.y, true);
    }
}

void StrikerController::OnPointerUp(const PointerEventData& e) {
    if (!PlayerTurn() || !_isCharging) return;
    _isCharging = _aiming = false;
    ShowAimVisuals(false);
    if (AimLineDots* line = aimLine.get()) line->Hide();
    Vector3 p = transform().position();
    if (BoardNetLink::Instance) BoardNetLink::Instance->SendStrikerAim(p.x, p.y, 0, 0, false);
    if (PullFrom(e.position).magnitude() <= cancelZoneRadius) {
        SetSliderInteractable(true);
        return;
    }
    _shooting = true;
    SetCollidersTrigger(false);
    SetOpacity(1);
    SetSliderInteractable(false);
    if (BoardMatchController::Instance) BoardMatchController::Instance->HideQueenHighlight();
    ResetSliderToCentre();
    StartCoroutine(Launch());
}

Task<> StrikerController::Launch() {
    co_await WaitForSeconds(kLaunchDelay);
    Vector2 v = PullFrom(EventSystem::Get().pointerPosition());
    float L = v.magnitude();
    float F = std::min(L * strikerSpeed, maxForceMagnitude);
    Vector2 dir = L > 0.00001f ? v / L : Vector2{};
    if (F < kMinImpulse) {
        _shooting = false;
        SetPlayerTurn(true);
        SetSliderInteractable(true);
        co_return;
    }
    Vector3 p = transform().position();
    if (BoardNetLink::Instance) BoardNetLink::Instance->SendStrike(F * dir.x, F * dir.y, p.x, p.y);
    SetPlayerTurn(false);
    if (Rigidbody2D* rb = _body.get()) {
        rb->SetVelocity({});
        rb->SetAngularVelocity(0);
        rb->AddForce(dir * F, ForceMode2D::Impulse);
    }
    if (BoardMatchController::Instance) BoardMatchController::Instance->SetPiecesDynamic();
    if (PhysicsManager::Instance) PhysicsManager::Instance->StartWatching();
}

void StrikerController::PrepareBody(Vector2 worldPos) {
    if (!_body) _body = GetComponent<Rigidbody2D>();
    gameObject()->SetActive(true);
    transform().SetPosition({worldPos.x, worldPos.y, 0});
    if (Rigidbody2D* rb = _body.get()) {
        rb->SetBodyType(RigidbodyType2D::Dynamic);
        rb->SetGravityScale(0);
        rb->SetVelocity({});
        rb->SetAngularVelocity(0);
    }
    SetCollidersTrigger(false);
    SetOpacity(1);
}

Task<> StrikerController::ImpulseAfterStep(Vector2 force) {
    co_await WaitForFixedUpdate();
    if (Rigidbody2D* rb = _body.get()) rb->AddForce(force, ForceMode2D::Impulse);
}

void StrikerController::ApplyOpponentStrike(Vector2 force, Vector2 worldPos) {
    PrepareBody(worldPos);
    StartCoroutine(ImpulseAfterStep(force));
}

Task<> StrikerController::PlayBotWindupAndStrike(Vector2 force, Vector2 worldPos, float windupSeconds) {
    PrepareBody(worldPos);
    float magnitude = force.magnitude();
    Vector2 fullPull =
        magnitude > 0.0001f ? force / magnitude * (magnitude / std::max(strikerSpeed, 0.01f)) : Vector2{};
    ShowAimVisuals(true);
    float dur = std::max(windupSeconds, 0.05f);
    float t = 0;
    UpdateChargeVisuals({});
    while (t < dur) {
        co_await NextFrame();
        t += static_cast<float>(Time::unscaledDeltaTime);
        UpdateChargeVisuals(fullPull * std::clamp(t / dur, 0.0f, 1.0f));
    }
    co_await WaitForSecondsRealtime(0.12);
    ShowAimVisuals(false);
    if (AimLineDots* line = aimLine.get()) line->Hide();
    co_await WaitForFixedUpdate();
    if (Rigidbody2D* rb = _body.get()) rb->AddForce(force, ForceMode2D::Impulse);
}

// ---------------------------------------------------------------------------------------------
// Opponent ghost

void StrikerController::ShowOpponentVisual() {
    GameObject* g = opponentVisual.get();
    if (!g) return;
    Vector3 at{0, -_baselineY, 0};
    g->transform().SetPosition(at);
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
    if (!g || !g->activeInHierarchy()) return;
    if (OpponentStrikerView* view = OpponentView()) view->Park({g->transform().position().x, -_baselineY});
}

void StrikerController::HideOpponentVisual() {
    GameObject* g = opponentVisual.get();
    if (!g) return;
    if (OpponentStrikerView* view = OpponentView()) view->Clear();
    g->SetActive(false);
}

void StrikerController::UpdateOpponentVisualPosition(float wx, float wy) {
    GameObject* g = opponentVisual.get();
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
    if (OpponentStrikerView* view = OpponentView()) view->SetAim({wx, wy}, {dx, dy}, aimingNow);
}

}  // namespace carrom

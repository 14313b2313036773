/*
 * Turns the room server's states and messages into what this board shows, and reports shots
 * simulated here. Init links scene objects to piece ids and must come before Apply has any effect.
 * Apply shows a state at once or, after a human opponent's turn, holds its consequences back for
 * the replay. Shots simulated here run from SetPiecesDynamic to OnSimDone; an opponent's shot
 * arrives as a recording. Until an outcome is known, _awaitingOutcome, _watchedShotOpen and
 * _snapOnOutcome keep older states from undoing the shot. Update drives the motions, while tokens
 * retire delayed coroutines that have been overtaken.
 */
#include "match/GameStateManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "board/BoardScript.h"
#include "board/BoardSliderFit.h"
#include "board/BoardTurnState.h"
#include "board/BoardVocabulary.h"
#include "board/CameraScript.h"
#include "board/GameAudio.h"
#include "board/PhysicsManager.h"
#include "board/PocketAnimator.h"
#include "board/SceneQuery.h"
#include "board/StrikerController.h"
#include "match/EventBannerUI.h"
#include "match/MatchDisplay.h"
#include "match/MatchLinks.h"
#include "match/NetManager.h"
#include "match/ReplayControl.h"
#include "match/TimerScript.h"
#include "match/UIManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace carrom {
namespace {

const char* TF(bool b) {
    return b ? "True" : "False";
}

// Rounded to the nearest integer, halves to even.
int RoundEven(double v) {
    return static_cast<int>(std::nearbyint(v));
}

// Compares the object's own flag first, so a state that changes nothing does not toggle the
// object.
void SetShown(GameObject* g, bool shown) {
    if (g && g->activeSelf() != shown) g->SetActive(shown);
}

// Half of the longer side in world units: a box of 10 by 8 at scale 0.5 gives 2.5. Other shapes
// give 0, which ReportBoard takes as unknown.
float HalfExtent(const Collider2D* c) {
    Vector2 s = c->transform().lossyScale();
    if (auto* box = dynamic_cast<const BoxCollider2D*>(c))
        return std::max(box->size().x * std::fabs(s.x), box->size().y * std::fabs(s.y)) / 2;
    if (auto* circle = dynamic_cast<const CircleCollider2D*>(c)) return circle->worldRadius();
    return 0;
}

bool Finite(Vector2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

// =============================================================================================
// Set-up and mapping

void GameStateManager::Awake() {
    // When the claim fails, the link is left alone, so a second manager does not take the board
    // over.
    if (!ClaimInstance(false)) return;
    BoardMatchController::Instance = this;
}

void GameStateManager::OnDestroy() {
    // Cleared only if it still names this object, as a manager whose claim failed also comes
    // through here.
    if (BoardMatchController::Instance == this) BoardMatchController::Instance = nullptr;
    // A recording cut short is closed and its result dropped.
    if (_recorder.IsActive()) _recorder.EndAndBuild();
    _player.End();
    ReleaseInstance();
}

StrikerController* GameStateManager::Striker() const {
    return playerStriker.get();
}

void GameStateManager::Start() {
    MeasureBoard();
    // The striker stays hidden until a turn is handed out.
    if (StrikerController* s = Striker()) s->gameObject()->SetActive(false);
    SetShown(sliderObject.get(), false);
    EnsureBanner();
}

// Without a sprite, or with one of no height, the size set beforehand stays. A size of 0 would
// make OnBoard refuse nearly every position. Only the height is read, so the board is taken as
// square.
void GameStateManager::MeasureBoard() {
    SpriteRenderer* sprite = boardSprite.get();
    if (!sprite)
        if (GameObject* b = FindObjectWithTag(Tags::Board, true)) sprite = b->GetComponent<SpriteRenderer>();
    if (!sprite) return;
    Bounds bounds = sprite->bounds();
    if (bounds.size.y > 0) _boardWorldSize = bounds.size.y;
    _boardCentre = bounds.center;
}

void GameStateManager::EnsureBanner() {
    // An inactive banner has not registered itself as the instance, so the scene is searched for
    // it before it is reported as missing.
    if (EventBannerUI::Instance) return;
    if (auto* banner = FindComponentInScene<EventBannerUI>()) {
        Log::Warning("[GSM] EventBannerUI was inactive — activating it now.");
        banner->gameObject()->SetActive(true);
    } else {
        Log::Error("{}",
                   "[GSM] No EventBannerUI found in the scene at all — no banner (Match Started, turn "
                   "changes, Foul, "
                   "Queen messages) can ever show.");
    }
}

// May be null, and the state belongs to the network manager. Coroutines therefore ask again after
// a wait instead of keeping the pointer.
const CarromState* GameStateManager::Latest() const {
    return NetManager::Instance ? NetManager::Instance->LatestState() : nullptr;
}

const PlayerState* GameStateManager::Player(const CarromState& s, const std::string& sid) const {
    if (sid.empty()) return nullptr;
    return s.players.Find(sid);
}

// Returns the first player with another id, which is enough for a room of two seats.
const PlayerState* GameStateManager::Opponent(const CarromState& s) const {
    for (const auto& [sid, p] : s.players)
        if (sid != _mySessionId) return &p;
    return nullptr;
}

// Null for an id that was not mapped, and also when the mapped object has since been destroyed.
GameObject* GameStateManager::Piece(const std::string& id) const {
    auto it = _pieceIndex.find(id);
    return it == _pieceIndex.end() ? nullptr : _pieces[it->second].object.get();
}

std::vector<std::string> GameStateManager::MappedIds() const {
    std::vector<std::string> ids;
    for (const Mapped& m : _pieces) ids.push_back(m.id);
    return ids;
}

void GameStateManager::Init(const std::string& mySessionId, const CarromState& state) {
    _mySessionId = mySessionId;
    // With the last turn and phase empty, ApplyPhase and ApplyTurn below treat whatever the state
    // says as new.
    _lastTurn.clear();
    _lastPhase.clear();
    _queenPendingCover = _queenAlreadyCovered = _frozenForDisconnect = false;
    _parkedForFreeze = _matchOver = _turnAfterPause = false;
    _myTeam = 0;
    ApplyGameModeHud(state);
    _queenOwner.clear();
    _queenPreviewActive = false;
    _queenCovered = _queenWaits = false;
    ShowQueenIndicators();
    _myColor.clear();
    _oppColor.clear();
    if (const PlayerState* me = Player(state, _mySessionId)) {
        // Anything that does not round to 1 counts as team 0.
        _myTeam = RoundEven(me->team) == 1 ? 1 : 0;
        _myColor = me->colorAssigned ? me->assignedColor : std::string();
        // Until the server assigns colours both stay empty; Apply fills them in from a later
        // state.
        _oppColor = _myColor == "white" ? "black" : _myColor == "black" ? "white" : "";
    }
    if (StrikerController* s = Striker()) s->SetupForTeam(_myTeam);
    // The slider's row sits below the board on this player's screen: beyond their own baseline.
    if (auto* fit = FindComponentInScene<BoardSliderFit>())
        fit->worldY = std::fabs(fit->worldY) * (_myTeam == 1 ? 1.0f : -1.0f);
    // The camera learns the team before the mapping, because MapPieces asks it whether the pieces'
    // pictures have to be flipped.
    if (CameraScript::Instance) CameraScript::Instance->SetTeam(_myTeam);
    // The board opens on the server's: after a drop that is no longer the starting layout.
    MapPieces(state, true);
    RecordScenePositions();
    // Opens the gate that Apply, OnStrikeVisual and ForceResync test.
    _piecesReady = true;
    // A board opening on a room it came back to after a drop knows a shot still moving there
    // only by its outcome: the first state with the striker at rest.
    _snapOnOutcome = state.striker.inMotion;
    if (MappedCount() < ExpectedPieceCount) {
        Log::Warning("{}", fmt::format("[GSM] Only mapped {}/{} pieces at Init — scheduling a retry.",
                                       MappedCount(), ExpectedPieceCount));
        // The flag keeps a second Init from starting another retry beside the running one.
        if (!_retryRunning) StartCoroutine(MappingRetry());
    }
    if (UIManager::Instance) {
        UIManager::Instance->SetMySessionId(_mySessionId);
        UIManager::Instance->RefreshPlayers(state);
    }
    // From here the first state is shown directly, without ApplyShotConsequences and its queen
    // banners.
    ApplySwatches();
    ApplyPhase(state);
    ApplyTurn(state);
    ApplyCounters(state);
    ApplyQueenHighlight(state);
    ApplyTimer(state);
}

// Rebuilds the link between server ids and scene objects. With trust the server's positions are
// written to the board; without it the pieces are linked and shown or hidden, but stay where they
// stand.
void GameStateManager::MapPieces(const CarromState& state, bool trust) {
    _pieces.clear();
    _pieceIndex.clear();
    _lastServerPos.clear();
    // The physics manager's list is emptied as well, since the bodies are registered afresh below.
    if (PhysicsManager::Instance) PhysicsManager::Instance->ClearPieces();

    // The lookup: every object named "piece_…", inactive ones included; the first one wins.
    std::unordered_map<std::string, GameObject*> lookup;
    int duplicates = 0;
    for (auto& root : Engine::Get().ActiveScene().roots()) {
        // An object on its way out would be mapped now and be gone shortly after.
        if (root->IsDestroyPending()) continue;
        // A depth-first walk with its own stack, which reaches inactive children that a search for
        // active objects would pass over.
        std::vector<GameObject*> stack{root.get()};
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            const std::string& name = g->name();
            // Searching backwards from position 0 is a test for the prefix alone, without scanning
            // the rest of the name.
            if (name.rfind(kPieceIdPrefix, 0) == 0) {
                auto [it, fresh] = lookup.emplace(name, g);
                if (!fresh) {
                    ++duplicates;
                    Log::Error("{}", "[GSM] DUPLICATE piece object '" + name + "' in scene! " +
                                         fmt::format("kept={} ignored={}. ", it->second->GetInstanceID(),
                                                     g->GetInstanceID()) +
                                         "Remove the duplicate — the struck copy stays frozen.");
                }
            }
            Transform& t = g->transform();
            // Children are pushed from last to first, so they are popped in sibling order. That is
            // what makes the first copy in the hierarchy the one that is kept.
            for (size_t i = t.childCount(); i-- > 0;) stack.push_back(t.GetChild(i)->gameObject());
        }
    }
    if (duplicates)
        Log::Error("{}", fmt::format("[GSM] {} duplicate piece object(s) found — this is very likely why the "
                                     "bot's shot doesn't move coins.",
                                     duplicates));

    std::vector<const PieceState*> unmapped;
    for (const PieceState& p : state.pieces) {
        auto it = lookup.find(p.id);
        // An id that the state lists twice is mapped once; the second entry joins the unmapped
        // ones.
        if (it == lookup.end() || _pieceIndex.count(p.id)) {
            if (it == lookup.end())
                Log::Warning("{}",
                             "[GSM] '" + p.id + "' not found anywhere in scene (checked inactive too)!");
            unmapped.push_back(&p);
            continue;
        }
        GameObject* g = it->second;
        g->SetActive(!p.pocketed);
        auto* rb = g->GetComponent<Rigidbody2D>();
        if (rb) {
            // Outside a shot the pieces are kinematic, so nothing but this class and the replay
            // moves them. SetPiecesDynamic releases them.
            rb->SetBodyType(RigidbodyType2D::Kinematic);
            rb->SetGravityScale(0);
            rb->SetVelocity({0, 0});
            rb->SetAngularVelocity(0);
            // Continuous collision keeps a fast coin from passing through a thin wall between two
            // physics steps.
            rb->SetBullet(true);
            if (PhysicsManager::Instance) PhysicsManager::Instance->RegisterPiece(rb);
        }
        // The size before the push is the index of the entry added on the next line, so the two
        // lines belong together in this order.
        _pieceIndex[p.id] = _pieces.size();
        _pieces.push_back({p.id, g, rb});
        // Stored on the first mapping only: a remap during a shrink would otherwise keep the
        // reduced size as the normal one.
        if (!_pieceBaseScale.count(p.id)) _pieceBaseScale[p.id] = g->transform().localScale();
        if (trust) {
            if (p.pocketed) {
                // Ends a shrink or glide under way first, which also gives the piece its scale
                // back before it is hidden.
                CancelMotion(p.id);
                if (auto* anim = g->GetComponent<PocketAnimator>()) anim->CancelPocketing();
                g->SetActive(false);
            } else if (Vector2 at{static_cast<float>(p.x), static_cast<float>(p.y)};
                       Finite(at) && OnBoard(at)) {
                // Reached for finite positions within the board's margin; a piece with any other
                // position stays where the scene has it.
                RestorePiece(p.id, g, at);
            }
        }
        for (SpriteRenderer* r : g->GetComponentsInChildren<SpriteRenderer>(true))
            CameraScript::ApplyContentFlip(r, CameraScript::Instance && CameraScript::Instance->IsFlipped());
    }
    _recorderPieces.clear();
    // The recorder's entries point at the id strings inside _pieces. They are built after the last
    // push, since growing the vector could move those strings.
    for (const Mapped& m : _pieces) _recorderPieces.push_back({&m.id, m.object.get(), m.body.get()});
    if (PhysicsManager::Instance)
        if (StrikerController* s = Striker()) PhysicsManager::Instance->RegisterStriker(s->body());
    for (const PieceState* p : unmapped) Log::Info("{}", "[MAP] " + p->id + "(" + p->color + ") → NOT FOUND");
    ReportBoard();
}

// Takes the positions actually shown as the last known ones, whether they came from the server or
// from the scene's layout.
void GameStateManager::RecordScenePositions() {
    for (const Mapped& m : _pieces)
        if (GameObject* g = m.object.get()) _lastServerPos[m.id] = g->transform().position().xy();
}

void GameStateManager::ReportBoard() {
    NetManager* net = NetManager::Instance;
    if (!net) return;
    // An incomplete layout is not sent, as the server would take it as the board. The baseline and
    // the geometry below go out regardless.
    if (MappedCount() < ExpectedPieceCount) {
        Log::Warning("{}",
                     fmt::format("[GSM] Skipping init_positions send — only {}/{} pieces mapped so far.",
                                 MappedCount(), ExpectedPieceCount));
    } else {
        InitPositionsMsg init;
        for (const Mapped& m : _pieces) {
            Vector2 p = m.object ? m.object->transform().position().xy() : Vector2{};
            init.positions.push_back({m.id, p.x, p.y});
        }
        net->SendInitPositions(init);
    }
    StrikerController* striker = Striker();
    // The absolute value makes the baseline the same for both teams, whose baselines lie on
    // opposite sides.
    if (striker) net->SendStrikerBaseline(std::fabs(striker->BaselineY()), striker->SliderMaxValue());
    BoardGeometryMsg g;
    for (const Mapped& m : _pieces) {
        GameObject* o = m.object.get();
        // The first piece with a circle collider stands for all coins. A radius of 0.5 at world
        // scale 0.6 is reported as 0.3.
        if (auto* c = o ? o->GetComponent<CircleCollider2D>() : nullptr) {
            g.coinRadius = c->radius() * std::fabs(o->transform().lossyScale().x);
            break;
        }
    }
    if (striker)
        if (auto* c = striker->GetComponent<CircleCollider2D>())
            g.strikerRadius = c->radius() * std::fabs(striker->transform().lossyScale().x);
    for (GameObject* p : FindObjectsWithTag(Tags::Pocket, true)) {
        Vector2 c = p->transform().position().xy();
        g.pockets.push_back({c.x, c.y});
    }
    g.maxForce = striker ? striker->MaxForceMagnitude() : 30.0f;
    float half = -1;
    if (GameObject* board = FindObjectWithTag(Tags::Board, true))
        if (auto* c = board->GetComponent<Collider2D>()) half = HalfExtent(c);
    // Without a usable board collider the farthest pocket coordinate serves: pockets at 4.2 on
    // both axes give 4.2. With no pockets either, -1 is sent.
    if (half <= 0) {
        half = -1;
        for (const PocketPosition& p : g.pockets) half = std::max({half, std::fabs(p.x), std::fabs(p.y)});
    }
    g.boardHalf = half;
    net->SendBoardGeometry(g);
}

Task<> GameStateManager::MappingRetry() {
    _retryRunning = true;
    // The guard clears the flag however the coroutine ends, by either early return, by the last
    // attempt or by being destroyed.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{_retryRunning};
    for (int attempt = 1; attempt <= RetryAttempts; ++attempt) {
        co_await WaitForSeconds(RetryInterval);
        // Another route, such as a bot's shot or a resync, may have completed the mapping during
        // the wait.
        if (MappedCount() >= ExpectedPieceCount) co_return;
        const CarromState* s = Latest();
        if (!s) {
            Log::Info("{}", fmt::format("[GSM] Retry {}/{}: no LatestState yet — will try again.", attempt,
                                        RetryAttempts));
            continue;
        }
        Log::Warning("{}",
                     fmt::format("[GSM] Retry {}/{}: {}/{} mapped ", attempt, RetryAttempts, MappedCount(),
                                 ExpectedPieceCount) +
                         fmt::format("(state has {}) — remapping against latest state.", s->pieces.size()));
        // Positions are not taken from the state here; the retry is about finding the missing
        // objects.
        MapPieces(*s, false);
        RecordScenePositions();
        if (MappedCount() >= ExpectedPieceCount) co_return;
    }
    Log::Error("{}", fmt::format("[GSM] Mapping retry gave up: {}/{} pieces mapped.", MappedCount(),
                                 ExpectedPieceCount));
}

void GameStateManager::ForceResync(const CarromState& state) {
    // A state with too few pieces is refused, because remapping against it would drop pieces that
    // are mapped now.
    if (!_piecesReady || static_cast<int>(state.pieces.size()) < ExpectedPieceCount) return;
    MapPieces(state, true);
    for (const PieceState& p : state.pieces) {
        if (!_pieceIndex.count(p.id)) continue;
        // MapPieces emptied the last positions, and they are filled from the server's values here.
        // A pocketed piece has none.
        if (p.pocketed)
            _lastServerPos.erase(p.id);
        else
            _lastServerPos[p.id] = {static_cast<float>(p.x), static_cast<float>(p.y)};
    }
}

// =============================================================================================
// Applying a state

void GameStateManager::Apply(const CarromState& state) {
    if (!_piecesReady) return;
    // The report and its outcome are looked at before anything else, since the board check further
    // down depends on _awaitingOutcome.
    CheckPendingSimDone(state);
    TrackOutcome(state);
    // States come in the server's order after its "strike_visual": the first one with the striker
    // at rest holds the watched shot's outcome.
    if (!state.striker.inMotion) _watchedShotOpen = false;
    // A replay that ended early, or a board opened in mid-shot, has been waiting for this state;
    // now the full snap can run.
    if (_snapOnOutcome && !state.striker.inMotion) {
        _snapOnOutcome = false;
        SnapToServer(state, false);
    }
    // The messages normally start and end a freeze. These branches follow the state's pause flag
    // when a message was lost, or when the return was announced before the pause ended.
    if (_frozenForDisconnect && !state.paused && state.phase == "playing")
        ExitDisconnectFreeze(false);
    else if (!_frozenForDisconnect && state.paused && state.phase == "playing")
        EnterDisconnectFreezeFromState();
    else if (!_frozenForDisconnect && _turnAfterPause && !state.paused && state.phase == "playing")
        ResumeTurnAfterPause(state);

    bool watching = PhysicsManager::Instance && PhysicsManager::Instance->IsSimulating();
    // A state from before the last shot's outcome (sent before the strike reached the server, or
    // while it waited for the report) knows nothing of that shot's pockets: no check against it.
    bool outcomePending = _awaitingOutcome || _watchedShotOpen || state.striker.inMotion;
    // The check needs a quiet board. A running replay, a simulation or a shot settled moments ago
    // can hide a piece for good reason.
    if (!outcomePending && Time::time - _lastShotSettleTime >= RecentShotSeconds && !_player.IsActive() &&
        !_playingStreamedShot && !watching && state.phase == "playing" &&
        static_cast<int>(state.pieces.size()) >= ExpectedPieceCount) {
        int shown = 0, expected = 0;
        for (const PieceState& p : state.pieces) {
            if (p.pocketed) continue;
            ++expected;
            if (GameObject* g = Piece(p.id); g && g->activeSelf()) ++shown;
        }
        // Just the numbers are compared: 11 shown where 12 should be triggers a resync, while a
        // piece in the wrong place does not.
        if (shown < expected) {
            Log::Warning("{}", fmt::format("[GSM] Board check: {}/{} pieces on the board — resynchronising.",
                                           shown, expected));
            ForceResync(state);
        }
    }

    // Runs until the colour is known and not again after that, since _myColor is then filled.
    if (_myColor.empty())
        if (const PlayerState* me = Player(state, _mySessionId); me && me->colorAssigned) {
            _myColor = me->assignedColor;
            _oppColor = _myColor == "white" ? "black" : "white";
            ApplySwatches();
            if (Striker() && skinCatalog) {
                ApplyMySkin();
                ApplyOpponentSkin(true);
            }
        }

    // While a turn is already held back this stays false, so one held turn starts one waiting
    // coroutine.
    bool turnChanged = state.currentTurn != _lastTurn && !_pendingTurnState;
    bool lastWasMine = !_lastTurn.empty() && _lastTurn == _mySessionId;
    const PlayerState* last = Player(state, _lastTurn);
    bool lastWasBot = _lastShotWasBot || (last && last->isBot);
    // A human opponent's turn has ended and the replay may still be on its way, so the state's
    // consequences are withheld. An empty _lastTurn comes through here too.
    if (!lastWasBot && turnChanged && !lastWasMine) {
        _pendingTurnState = true;
        // The waiting coroutine takes its own copy of the state, because the reference may not
        // survive the wait.
        StartCoroutine(SnapIfNoReplay(state));
        ApplyOpponentConnection(state);
        return;
    }
    // After a shot reported from this board the server's positions are the reported ones, so a
    // full snap moves only what its rules moved (a coin returned after a foul).
    if ((turnChanged && (lastWasMine || lastWasBot)) || (!turnChanged && lastWasBot))
        StartCoroutine(DelayedSnap(PocketOnlySnapDelay, false, state));
    // The bot mark has served its purpose once a state has been handled with it; left standing, it
    // would start another snap with each state.
    if (turnChanged || lastWasBot) _lastShotWasBot = false;
    // While a turn is held back the opponent's connection is still news, but scores, queen and
    // turn would give the shot's result away.
    if (_pendingTurnState)
        ApplyOpponentConnection(state);
    else
        ApplyShotConsequences(state);
}

// =============================================================================================
// Snapping

std::vector<Vector2>& GameStateManager::PocketCentres() {
    if (!_pocketsGathered) {
        // The pockets do not move, so they are gathered once; an empty result is remembered as
        // well.
        _pocketsGathered = true;
        for (GameObject* p : FindObjectsWithTag(Tags::Pocket, true))
            _pocketCentres.push_back(p->transform().position().xy());
    }
    return _pocketCentres;
}

Vector2 GameStateManager::NearestPocket(Vector2 p) {
    const auto& pockets = PocketCentres();
    // With no pockets the point itself comes back. DistanceToNearestPocket therefore asks for an
    // empty list first, or it would answer 0 instead of infinity.
    Vector2 best = p;
    float bestD = INFINITY;
    for (Vector2 c : pockets)
        if (float d = (c - p).sqrMagnitude(); d < bestD) bestD = d, best = c;
    return best;
}

float GameStateManager::DistanceToNearestPocket(Vector2 p) {
    if (PocketCentres().empty()) return INFINITY;
    return (NearestPocket(p) - p).magnitude();
}

bool GameStateManager::OnBoard(Vector2 p) const {
    if (!Finite(p)) return false;
    // Half the board plus 15 percent: a board 10 units high accepts up to 5.75 from its centre on
    // each axis.
    float half = _boardWorldSize * 0.5f * 1.15f;
    return std::fabs(p.x - _boardCentre.x) <= half && std::fabs(p.y - _boardCentre.y) <= half;
}

void GameStateManager::SetAllKinematic() {
    for (const Mapped& m : _pieces)
        if (Rigidbody2D* rb = m.body.get()) {
            rb->SetBodyType(RigidbodyType2D::Kinematic);
            rb->SetVelocity({0, 0});
            rb->SetAngularVelocity(0);
        }
}

void GameStateManager::SnapToServer(const CarromState& state, bool pocketOnly) {
    // Pieces moved by a replay or by physics must not be pulled away; EndReplay or a later state
    // brings the snap.
    if (_player.IsActive() || (PhysicsManager::Instance && PhysicsManager::Instance->IsSimulating())) return;
    _playingStreamedShot = false;
    SetAllKinematic();
    for (const PieceState& p : state.pieces) {
        GameObject* g = Piece(p.id);
        if (!g) continue;
        if (p.pocketed) {
            // A piece that is still visible fades out by shrinking. One already hidden needs
            // nothing.
            if (g->activeSelf()) StartShrink(p.id, g);
            _lastServerPos.erase(p.id);
            continue;
        }
        Vector2 target{static_cast<float>(p.x), static_cast<float>(p.y)};
        if (!OnBoard(target)) {
            Log::Warning("{}",
                         fmt::format("[GSM] Snap skipped for {}: server target ({:.2f},{:.2f}) is off-board",
                                     p.id, target.x, target.y));
            // The piece keeps its place and its last known position, so one bad value does not
            // throw it off the board.
            continue;
        }
        auto* anim = g->GetComponent<PocketAnimator>();
        if (anim) anim->CancelPocketing();
        if (!g->activeSelf()) {
            // A piece hidden here moments ago, which the state still places within 1.5 units of a
            // pocket, is most likely a state from before the pocketing. Restoring it would make
            // the coin pop up again.
            if (Time::time - _lastShotSettleTime < RecentShotSeconds &&
                DistanceToNearestPocket(target) <= 1.5f)
                continue;
            RestorePiece(p.id, g, target);
        } else {
            Vector2 local = g->transform().position().xy();
            float d = (target - local).magnitude();
            // In this mode small differences are left alone. A piece 3 units off whose target is 2
            // units from a pocket is put back; one 2 units off stays.
            if (pocketOnly) {
                if (d > 2.5f && DistanceToNearestPocket(target) > 1.5f) RestorePiece(p.id, g, target);
            } else if (d > 0.08f) {
                if (d > 0.6f)
                    Log::Warning(
                        "{}",
                        fmt::format("[GSM] BIG SNAP {}: local=({:.2f},{:.2f}) ", p.id, local.x, local.y) +
                            fmt::format("server=({:.2f},{:.2f}) dist={:.2f} ", target.x, target.y, d) +
                            fmt::format("botShot={}", TF(_lastShotWasBot)));
                StartGlide(p.id, g, target);
            }
        }
        _lastServerPos[p.id] = target;
    }
}

Task<> GameStateManager::DelayedSnap(float seconds, bool pocketOnly, std::optional<CarromState> fallback) {
    // The newest request wins: an older one wakes, finds another token and ends. SettleBeforeShot
    // cancels by clearing _snapPending.
    int token = ++_snapToken;
    _snapPending = true;
    _snapPocketOnly = pocketOnly;
    co_await WaitForSeconds(seconds);
    if (token != _snapToken || !_snapPending) co_return;
    _snapPending = false;
    // The newest state is preferred; the copy taken at the start serves when the network manager
    // has none.
    const CarromState* s = Latest();
    if (!s && fallback) s = &*fallback;
    if (s) SnapToServer(*s, pocketOnly);
}

// The way out when no recording arrives in time. It snaps the board and releases the held turn,
// which EndReplay otherwise does.
Task<> GameStateManager::SnapIfNoReplay(std::optional<CarromState> fallback) {
    co_await WaitForSeconds(ReplayWaitSeconds);
    if (_player.IsActive()) co_return;  // the replay's end flushes
    _playingStreamedShot = false;       // a record that never played must not hold the turn back
    const CarromState* s = Latest();
    if (!s && fallback) s = &*fallback;
    if (s) SnapToServer(*s, false);
    FlushDeferredTurn();
}

void GameStateManager::FlushDeferredTurn() {
    // With nothing held back this does nothing, so the replay's end and the waiting coroutine may
    // both call it.
    if (!_pendingTurnState) return;
    _pendingTurnState = false;
    if (const CarromState* s = Latest()) ApplyShotConsequences(*s);
}

void GameStateManager::StartGlide(const std::string& id, GameObject* g, Vector2 to) {
    // The new glide starts from where the piece is now, so a correction during a glide does not
    // jump.
    CancelMotion(id);
    Vector2 from = g->transform().position().xy();
    float d = (to - from).magnitude();
    if (d < 0.01f) {
        g->transform().SetPosition({to.x, to.y, 0});
        return;
    }
    // The time is 0.3 s per unit, kept between 0.06 and 0.5 s: 0.1 units take 0.06 s, 1 unit takes
    // 0.3 s and 3 units take 0.5 s.
    _glides.push_back({id, from, to, 0, std::clamp(0.3f * d, 0.06f, 0.5f)});
}

bool GameStateManager::IsGliding(const std::string& id) const {
    return std::any_of(_glides.begin(), _glides.end(), [&](const Glide& g) { return g.id == id; });
}

float GameStateManager::GlideDuration(const std::string& id) const {
    for (const Glide& g : _glides)
        if (g.id == id) return g.dur;
    return 0;
}

void GameStateManager::AdvanceGlides(float dt) {
    for (size_t i = 0; i < _glides.size();) {
        Glide& gl = _glides[i];
        GameObject* g = Piece(gl.id);
        gl.t += dt;
        float s = std::clamp(gl.t / gl.dur, 0.0f, 1.0f);
        // A smooth start and stop: a quarter of the time gives 0.0625 * 2.5, about 0.16 of the
        // way, and half the time gives half the way.
        float k = s * s * (3 - 2 * s);
        // The end uses the target itself, so no rounding from the interpolation remains on the
        // board.
        Vector2 p = gl.t >= gl.dur ? gl.to : gl.from + (gl.to - gl.from) * k;
        if (g) {
            g->transform().SetPosition({p.x, p.y, 0});
        }
        // After an erase the next glide has moved to index i, so the index advances only when
        // nothing was removed.
        if (gl.t >= gl.dur || !g)
            _glides.erase(_glides.begin() + static_cast<long>(i));
        else
            ++i;
    }
}

void GameStateManager::StartShrink(const std::string& id, GameObject* g) {
    // A second request for the same piece is ignored; it would store the already reduced scale as
    // the one to return to.
    for (const Shrink& s : _shrinks)
        if (s.id == id) return;
    _shrinks.push_back({id, g->transform().localScale(), 0});
}

void GameStateManager::AdvanceShrinks(float dt) {
    constexpr float kShrinkSeconds = 0.2f;
    for (size_t i = 0; i < _shrinks.size();) {
        Shrink& s = _shrinks[i];
        GameObject* g = Piece(s.id);
        s.t += dt;
        // Also over when the object is gone, or its entry would stay in the list until the time
        // ran out.
        bool over = s.t >= kShrinkSeconds || !g;
        if (g) {
            if (over) {
                g->SetActive(false);
                // The scale comes back once the piece is hidden, so it has its full size if the
                // server returns it to the board.
                g->transform().SetLocalScale(s.scaleBefore);
            } else {
                // The size falls evenly: after 0.05 s of the 0.2 s it stands at 75 percent.
                g->transform().SetLocalScale(s.scaleBefore * (1 - s.t / kShrinkSeconds));
            }
        }
        if (over)
            _shrinks.erase(_shrinks.begin() + static_cast<long>(i));
        else
            ++i;
    }
}

void GameStateManager::CancelMotion(const std::string& id) {
    std::erase_if(_glides, [&](const Glide& g) { return g.id == id; });
    for (auto it = _shrinks.begin(); it != _shrinks.end(); ++it)
        if (it->id == id) {
            // A shrink stopped halfway must give the size back, or the piece would stay small.
            if (GameObject* g = Piece(id)) g->transform().SetLocalScale(it->scaleBefore);
            _shrinks.erase(it);
            break;
        }
}

// Brings a piece back in full, whatever state a pocketing left it in: motion, scale, visibility,
// place, body and colliders.
void GameStateManager::RestorePiece(const std::string& id, GameObject* g, Vector2 at) {
    CancelMotion(id);
    if (auto* anim = g->GetComponent<PocketAnimator>()) anim->CancelPocketing();
    if (auto it = _pieceBaseScale.find(id); it != _pieceBaseScale.end())
        g->transform().SetLocalScale(it->second);
    else if (g->transform().localScale().x < 0.01f)
        g->transform().SetLocalScale({1, 1});
    g->SetActive(true);
    g->transform().SetPosition({at.x, at.y, 0});
    if (auto* rb = g->GetComponent<Rigidbody2D>()) {
        rb->SetBodyType(RigidbodyType2D::Kinematic);
        rb->SetVelocity({0, 0});
        rb->SetAngularVelocity(0);
    }
    // Pocketing may have left colliders off, and without them the next shot would pass through the
    // piece.
    for (Collider2D* c : g->GetComponentsInChildren<Collider2D>(true)) c->SetEnabled(true);
}

void GameStateManager::Update() {
    float dt = static_cast<float>(Time::deltaTime);
    AdvanceGlides(dt);
    AdvanceShrinks(dt);
    KnobFollowsGhost();
    // ParkForFreeze gives up while anything is still moving, so it is tried again each frame until
    // it succeeds.
    if (_frozenForDisconnect || _matchOver) ParkForFreeze();
    if (_player.IsActive()) {
        StrikerController* s = Striker();
        // Comes after the glides, so where both move a piece the replay has the last word in the
        // frame. A false result means the recording is over.
        if (!_player.Render(dt, s ? s->gameObject() : nullptr)) EndReplay();
    }
}

// The watcher's slider stays on screen through the opponent's turn: its knob stands under the
// opponent's striker as shown, not where the watcher's own striker last left it.
void GameStateManager::KnobFollowsGhost() {
    if (PlayerTurn()) return;
    StrikerController* s = Striker();
    GameObject* ghost = s ? s->opponentVisual.get() : nullptr;
    if (ghost && ghost->activeInHierarchy()) s->ShowKnobAt(ghost->transform().position().x);
}

void GameStateManager::FixedUpdate() {
    // Recording runs on the physics step and not on the frame, so the samples follow the
    // simulation.
    if (!_recorder.IsActive()) return;
    StrikerController* s = Striker();
    _recorder.Tick(_recorderPieces, s ? &s->transform() : nullptr, s ? s->body() : nullptr,
                   s && s->IsPocketing(), static_cast<float>(Time::fixedDeltaTime));
}

// =============================================================================================
// Shots

void GameStateManager::LogBoardCheck(const char* when) {
    const CarromState* s = Latest();
    if (!s) return;
    float worst = 0;
    std::string positions;
    for (const PieceState& p : s->pieces) {
        GameObject* g = Piece(p.id);
        if (!g) continue;
        bool shown = g->activeSelf();
        Vector2 at = g->transform().position().xy();
        // A piece shown here but pocketed for the server, or the reverse, counts as an infinite
        // difference; otherwise the largest distance is logged.
        if (shown == p.pocketed)
            worst = INFINITY;
        else if (shown)
            worst =
                std::max(worst, (at - Vector2{static_cast<float>(p.x), static_cast<float>(p.y)}).magnitude());
        positions +=
            shown ? fmt::format(" {}:{:.4f},{:.4f}", p.id, at.x, at.y) : fmt::format(" {}:off", p.id);
    }
    Log::Info("{}",
              fmt::format("[GSM] board {} shot={} stateDiff={:.4f}{}", when, _shotsSeen, worst, positions));
}

// A new shot starts from the server's board: a snap still waiting runs now, glides end at once.
void GameStateManager::SettleBeforeShot() {
    // The server takes a strike only once the last one has its outcome.
    _watchedShotOpen = false;
    // This snap replaces one waiting in DelayedSnap, so the second flag is cleared with it and the
    // board is not snapped twice.
    if (_snapOnOutcome) {
        _snapOnOutcome = false;
        _snapPending = false;
        if (const CarromState* s = Latest()) SnapToServer(*s, false);
    }
    if (_snapPending) {
        _snapPending = false;
        if (const CarromState* s = Latest()) SnapToServer(*s, _snapPocketOnly);
    }
    // A step of 1000 s lies far beyond the longest glide of 0.5 s and the shrink of 0.2 s, so
    // every motion ends on its target in one call.
    AdvanceGlides(1000);
    AdvanceShrinks(1000);
}

void GameStateManager::SetPiecesDynamic() {
    // Must come before the bodies are released, as a snap in there sets them kinematic again.
    SettleBeforeShot();
    LogBoardCheck("before");
    ++_shotsSeen;
    if (BoardTurnState* t = turnState.get()) {
        // The report lists what fell during this shot, so leftovers from the one before are
        // cleared first.
        t->ClearPocketOrder();
        t->strikerPocketedThisTurn = false;
    }
    for (const Mapped& m : _pieces)
        if (Rigidbody2D* rb = m.body.get()) {
            rb->SetBodyType(RigidbodyType2D::Dynamic);
            rb->SetGravityScale(0);
        }
    const CarromState* s = Latest();
    const PlayerState* mover = s ? Player(*s, s->currentTurn) : nullptr;
    // A bot's shot is recorded too, only for the replay on demand.
    if (s && ((!_mySessionId.empty() && s->currentTurn == _mySessionId) || (mover && mover->isBot)))
        _recorder.Begin(_recorderPieces);
}

// Closes a shot simulated on this board and reports it. That covers my own shots and a bot's; a
// human opponent's shot is reported from their side.
void GameStateManager::OnSimDone() {
    const CarromState* s = Latest();
    const PlayerState* mover = s ? Player(*s, s->currentTurn) : nullptr;
    bool bot = mover && mover->isBot;
    if (bot) {
        _lastShotWasBot = true;
        _lastShotSettleTime = Time::time;
        if (StrikerController* st = Striker(); _recorder.IsActive())
            if (auto record = _recorder.EndAndBuild(_recorderPieces, st ? &st->transform() : nullptr))
                if (ReplayControl::Instance) ReplayControl::Instance->Keep(*record);
    } else {
        // Without a state, or when it is not my turn, there is nothing this board may report.
        if (!s || s->currentTurn != _mySessionId) return;
        _lastShotSettleTime = Time::time;
        _lastShotWasBot = false;
        StrikerController* st = Striker();
        std::optional<ShotReplayData> record =
            _recorder.EndAndBuild(_recorderPieces, st ? &st->transform() : nullptr);
        if (record && ReplayControl::Instance) ReplayControl::Instance->Keep(*record);
        // The recording goes out ahead of the report at the end of this method, and a bot's
        // recording is not sent at all.
        if (record && NetManager::Instance) NetManager::Instance->SendShotReplay(&*record);
    }
    BoardTurnState* turn = turnState.get();
    PendingSimDone pending;
    SimDoneMsg& r = pending.report;
    for (const Mapped& m : _pieces) {
        GameObject* g = m.object.get();
        Vector2 p = g ? g->transform().position().xy() : Vector2{};
        auto* anim = g ? g->GetComponent<PocketAnimator>() : nullptr;
        // Four signs count as pocketed: the object is gone, it is hidden, it is still falling, or
        // it is in the pocket order. A coin in the middle of its animation is thus reported as
        // down.
        bool pocketed =
            !g || !g->activeSelf() || (anim && anim->IsPocketing()) || (turn && turn->InPocketOrder(m.id));
        r.piecePositions.push_back({m.id, p.x, p.y, pocketed});
    }
    if (StrikerController* st = Striker()) {
        Vector2 p = st->transform().position().xy();
        r.strikerX = p.x, r.strikerY = p.y;
    }
    if (turn) {
        // The order of pocketing is kept in the report. Ids that are not mapped are left out.
        for (const std::string& id : turn->pocketOrder)
            if (_pieceIndex.count(id)) {
                r.pocketEvents.push_back(id);
                pending.claimedPocketIds.insert(id);
            }
        r.strikerFoul = turn->strikerPocketedThisTurn;
        turn->strikerPocketedThisTurn = false;
        turn->ClearPocketOrder();
    }
    // Kept until a state confirms the claimed pockets, so that it can be sent again after a
    // reconnection.
    _pendingSimDone = pending;
    _awaitingOutcome = true;
    // These values describe the moment of the report. TrackOutcome compares later states with them
    // to find the one that answers.
    _sawStrikeInMotion = s && s->striker.inMotion;
    _reportTurn = s ? s->currentTurn : std::string();
    _reportTimeRemaining = s ? s->turnTimeRemaining : 0;
    _reportDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    if (NetManager::Instance) NetManager::Instance->SendSimDone(pending.report);
    if (bot)
        ++_botShotsReported;
    else
        ++_ownShotsReported;
    // The result now lies with the server, so the coins are fixed again until the next strike.
    SetAllKinematic();
    // Lets ApplyTurn stage the striker again if the turn stays with the same player.
    _strikerReady = false;
}

// After a report the server answers with a state that ends the strike (the striker no longer in
// motion after it was), passes the turn or starts the turn's clock afresh; patches sent before
// the report reached it are no answer. A wall-clock limit keeps a lost answer from blocking.
void GameStateManager::TrackOutcome(const CarromState& state) {
    if (!_awaitingOutcome) return;
    if (state.striker.inMotion) {
        _sawStrikeInMotion = true;
        return;
    }
    // If the clock stood at 4 s when the report went out and a state says 15, the turn's clock was
    // started afresh, so the report has been answered.
    bool answered = _sawStrikeInMotion || state.currentTurn != _reportTurn ||
                    state.turnTimeRemaining > _reportTimeRemaining ||
                    std::chrono::steady_clock::now() > _reportDeadline;
    if (answered) _awaitingOutcome = false;
}

void GameStateManager::CheckPendingSimDone(const CarromState& state) {
    if (!_pendingSimDone || state.pieces.size() == 0) return;
    // One claimed pocket that the state does not show, or whose piece it does not list, keeps the
    // report. With no claims the first state that has pieces clears it.
    for (const std::string& id : _pendingSimDone->claimedPocketIds) {
        bool confirmed = false;
        for (const PieceState& p : state.pieces)
            if (p.id == id) confirmed = p.pocketed;
        if (!confirmed) return;
    }
    _pendingSimDone.reset();
}

void GameStateManager::OnStrikeVisual(float forceX, float forceY, float posX, float posY) {
    if (!_piecesReady) {
        Log::Warning("[GSM] OnStrikeVisual before pieces ready — ignoring strike");
        return;
    }
    StrikerController* striker = Striker();
    if (!striker) return;
    Vector2 force{forceX, forceY}, pos{posX, posY};
    // A strike that is not finite, starts off the board or exceeds the limit is dropped before it
    // can reach the physics.
    if (!Finite(force) || !Finite(pos) || !OnBoard(pos) || force.magnitude() > 10000) {
        Log::Warning(
            "{}",
            fmt::format("[GSM] strike_visual with an impossible strike ignored: force=({},{}) pos=({},{})",
                        forceX, forceY, posX, posY));
        return;
    }
    const CarromState* s = Latest();
    const PlayerState* mover = s ? Player(*s, s->currentTurn) : nullptr;
    // A human opponent's shot is not simulated here. The board is settled, the shared striker
    // hidden, and the recording plays the shot when it arrives.
    if (!(mover && mover->isBot)) {
        if (!s) Log::Info("[Skins] ApplyOpponentSkinToSharedStriker: LatestState is null.");
        ApplyOpponentSkin(false);
        SetAllKinematic();
        if (ReplayControl::Instance) ReplayControl::Instance->Cancel();
        // The next strike came before the last replay ended: that replay ends now.
        if (_player.IsActive()) {
            // Rendering the whole duration in one step takes the old replay to its end, so its
            // pockets take place before the next shot.
            _player.Render(_player.Record().duration, striker->gameObject());
            EndReplay();
        }
        SettleBeforeShot();
        LogBoardCheck("before");
        ++_shotsSeen;
        // Until a state with the striker at rest arrives, the states say nothing about this shot.
        _watchedShotOpen = true;
        striker->gameObject()->SetActive(false);
        return;
    }
    // A bot's shot is simulated and reported from this board, so a missing coin would falsify the
    // result. mover is set here, and that implies a state.
    if (MappedCount() < ExpectedPieceCount) {
        Log::Warning("{}",
                     fmt::format("[GSM] BOT shot but only {}/{} coins mapped — remapping before strike.",
                                 MappedCount(), ExpectedPieceCount));
        MapPieces(*s, false);
        RecordScenePositions();
        if (MappedCount() < ExpectedPieceCount) {
            Log::Warning("[GSM] BOT shot skipped — board still incomplete after remap.");
            return;
        }
    }
    Log::Info("{}", fmt::format("[GSM] BOT strike force=({:.2f},{:.2f}) ", forceX, forceY) +
                        fmt::format("mag={:.2f} pos=({:.2f},{:.2f})", force.magnitude(), posX, posY));
    if (skinCatalog)
        if (auto sprite = SkinFor(mover)) striker->ApplySkin(sprite);
    striker->HideOpponentVisual();
    // The strike is given first and watching starts last: a snap still waiting runs inside
    // SetPiecesDynamic and would be refused while a simulation is being watched.
    striker->ApplyOpponentStrike(force, pos);
    SetPiecesDynamic();
    if (PhysicsManager::Instance) PhysicsManager::Instance->StartWatching();
}

void GameStateManager::OnOpponentShotReplay(const ShotReplayData* record) {
    // A missing or unusable recording leaves the flags alone; SnapIfNoReplay then brings the board
    // to the result.
    if (!record) return;
    if (std::string why = ShotPlayer::Problem(*record); !why.empty()) {
        Log::Warning("{}", "[GSM] opponent_shot_replay not played: " + why);
        return;
    }
    _playingStreamedShot = true;
    StrikerController* striker = Striker();
    if (striker) striker->HideOpponentVisual();
    // The first sample is read only when there is one. The striker is put there at once, so it
    // does not show at its old place for a frame.
    if (striker && !record->strikerT.empty()) {
        GameObject* g = striker->gameObject();
        g->SetActive(true);
        if (Rigidbody2D* rb = striker->body()) {
            rb->SetBodyType(RigidbodyType2D::Kinematic);
            rb->SetVelocity({0, 0});
            rb->SetAngularVelocity(0);
        }
        Vector3 p = g->transform().position();
        g->transform().SetPosition({record->strikerX[0], record->strikerY[0], p.z});
    }
    ShotPlayer::Host host;
    // Pieces are looked up by id at each call, so a remap during the replay does not leave the
    // player with old pointers.
    host.piece = [this](const std::string& id) { return Piece(id); };
    host.piecePocketed = [this](const std::string& id, float x, float y) { OnStreamPiecePocketed(id, x, y); };
    host.strikerPocketed = [this](float x, float y) { OnStreamStrikerPocketed(x, y); };
    if (ReplayControl::Instance) ReplayControl::Instance->Keep(*record);
    _player.Begin(*record, std::move(host));
    Log::Info("{}", fmt::format("[GSM] Replaying opponent shot: duration={:.2f}s pieces={} pockets={}",
                                record->duration, record->pieceIds.size(), record->pid.size()));
}

void GameStateManager::OnStreamPiecePocketed(const std::string& id, float x, float y) {
    GameObject* g = Piece(id);
    // A piece already hidden has been dealt with, for instance when a snap removed it before.
    if (!g || !g->activeSelf()) return;
    g->transform().SetPosition({x, y, 0});
    if (auto* anim = g->GetComponent<PocketAnimator>())
        anim->Pocket(NearestPocket({x, y}));
    else
        StartShrink(id, g);
}

void GameStateManager::OnStreamStrikerPocketed(float x, float y) {
    StrikerController* striker = Striker();
    if (!striker || !striker->gameObject()->activeSelf()) return;
    striker->transform().SetPosition({x, y, striker->transform().position().z});
    striker->HidePocketed(NearestPocket({x, y}));
}

void GameStateManager::EndReplay() {
    _playingStreamedShot = false;
    // The player has to be ended before the snap below, which refuses to run while a replay is
    // active.
    _player.End();
    ++_replaysPlayed;
    Log::Info("[GSM] Replay finished ({} played)", _replaysPlayed);
    // A replay can end before the state with the shot's outcome arrives: the snap then waits for
    // that state instead of undoing the shot. The latest state may not show the striker in motion
    // at all (a shot that began and ended between two of the server's patches).
    const CarromState* s = Latest();
    if (s && (_watchedShotOpen || s->striker.inMotion)) {
        // The next state with the striker at rest makes Apply do the snap.
        _snapOnOutcome = true;
        Log::Info("[GSM] Replay ended before its outcome — the snap waits for it.");
    } else if (s) {
        SnapToServer(*s, false);
    }
    // The turn is released even when the snap still waits, so the score and turn displays do not
    // hang on it.
    FlushDeferredTurn();
}

// =============================================================================================
// Display

void GameStateManager::Banner(const std::string& text) {
    // Keeps the latest 32 texts by dropping the oldest.
    if (_banners.size() >= 32) _banners.erase(_banners.begin());
    _banners.push_back(text);
    // One of the two shows the text; the event banner is used when the scene has no match display.
    if (MatchDisplay* d = display.get())
        d->Announce(text);
    else if (EventBannerUI::Instance)
        EventBannerUI::Instance->Show(text);
}

void GameStateManager::ShowTurnLine(bool myTurn) {
    if (MatchDisplay* d = display.get())
        d->ShowTurn(myTurn ? MatchSide::Mine : MatchSide::Theirs, myTurn ? "YOUR TURN" : "Opponent's Turn");
}

void GameStateManager::SetPlayerTurn(bool on) {
    if (BoardTurnState* t = turnState.get()) t->playerTurn = on;
}

bool GameStateManager::PlayerTurn() const {
    BoardTurnState* t = turnState.get();
    // Without a turn state nobody has the turn, so input stays closed.
    return t && t->playerTurn;
}

bool GameStateManager::StrikerPositioning() const {
    BoardTurnState* t = turnState.get();
    return t && t->isPositioning;
}

void GameStateManager::SetSliderInteractable(bool on) {
    if (StrikerController* s = Striker())
        if (Slider* slider = s->slider.get()) slider->interactable = on;
}

void GameStateManager::ApplyShotConsequences(const CarromState& s) {
    // The three tests compare the state with the flags of the previous one, so each change is
    // announced once. A queen that was waiting and is now neither covered nor waiting has gone
    // back to the board.
    if (!_queenAlreadyCovered && s.queenPocketed) {
        GameAudio::Play(GameAudio::Sound::QueenCovered);
        Banner("Queen Covered!");
    } else if (_queenPendingCover) {
        if (!s.queenPocketed && !s.queenPendingCover) Banner("Queen Returned to Board");
    } else if (s.queenPendingCover) {
        Banner("Cover the Queen!");
    }
    _queenPendingCover = s.queenPendingCover;
    _queenAlreadyCovered = s.queenPocketed;
    // Must come before ApplyTurn, which overwrites _lastTurn and would hide the change.
    if (s.currentTurn != _lastTurn) _queenPreviewActive = false;
    ApplyPhase(s);
    ApplyTurn(s);
    ApplyCounters(s);
    ApplyQueenHighlight(s);
    ApplyTimer(s);
    ApplyOpponentConnection(s);
    ApplyQueenIndicators(s);
}

void GameStateManager::ApplyPhase(const CarromState& s) {
    // Each phase is acted on once. Without this, later states of a finished room would announce
    // the end again.
    if (s.phase == _lastPhase) return;
    _lastPhase = s.phase;
    if (s.phase == "playing") {
        Banner("Match Started!");
    } else if (s.phase == "finished") {
        // Comes first so that the ApplyTurn following in the same state already finds the match
        // over and hands out no turn.
        ShowMatchOver();
        StopCountdown();
        // The match can end during a freeze, so its held banner and muted sound are released here.
        if (EventBannerUI::Instance) EventBannerUI::Instance->EndPersistent("", 0);
        if (GameAudio::Instance) GameAudio::Instance->UnmuteAfterFreeze();
        // A finish without a winner is a voided match and opens the dialog instead of the result
        // panel.
        if (s.winnerId.empty()) {
            if (GameOverLink::Instance)
                GameOverLink::Instance->OnMatchVoided(s.leftBySessionId, _mySessionId);
            return;
        }
        bool left = !s.leftBySessionId.empty();
        bool iLeft = left && s.leftBySessionId == _mySessionId;
        if (left) {
            if (iLeft) {
                Banner("You Left the Match");
            } else {
                const PlayerState* leaver = Player(s, s.leftBySessionId);
                Banner((leaver ? leaver->username : std::string("Opponent")) + " Left the Match");
            }
        }
        if (GameOverLink::Instance)
            GameOverLink::Instance->OnNetworkGameOver(s.winnerId, _mySessionId, RoundEven(s.reward), left,
                                                      iLeft);
    }
}

void GameStateManager::ApplyTurn(const CarromState& s) {
    // Nobody moves once the match is over; the turn the room names is taken as seen, so that later
    // states of the finished room are no turn change.
    if (_matchOver) {
        SetPlayerTurn(false);
        SetSliderInteractable(false);
        _lastTurn = s.currentTurn;
        return;
    }
    if (_frozenForDisconnect || s.paused) {
        SetPlayerTurn(false);
        SetSliderInteractable(false);
        // Forgetting the turn makes the first turn after the pause count as new, so the striker is
        // staged again.
        _lastTurn.clear();
        return;
    }
    bool myTurn = !_mySessionId.empty() && s.currentTurn == _mySessionId;
    bool turnChanged = s.currentTurn != _lastTurn;
    if (turnChanged) _strikerReady = false;
    StrikerController* striker = Striker();
    bool needsRestaging = false;
    if (myTurn && striker) {
        GameObject* g = striker->gameObject();
        Rigidbody2D* rb = striker->body();
        bool atRest = !g->activeSelf() || !rb || rb->velocity().magnitude() <= 0.1f;
        Vector2 p = striker->transform().position().xy();
        // Ready means shown, not pocketed, and within 0.15 units of the middle of its own
        // baseline.
        bool standingReady = g->activeSelf() && !striker->HiddenAfterPocket() && std::fabs(p.x) <= 0.15f &&
                             std::fabs(p.y - striker->BaselineY()) <= 0.15f;
        // A striker still rolling is left to finish. One already staged this turn may stand
        // anywhere, because the player moves it along the baseline.
        needsRestaging = atRest && !standingReady && !_strikerReady;
    }
    // The server still has the shot in flight: a patch now is no answer to the last report.
    if (!turnChanged && (s.striker.inMotion || _awaitingOutcome)) return;
    if (!turnChanged && !myTurn && RestageOpponentStriker()) return;
    if (!turnChanged && !needsRestaging) return;
    // A hand-over is already staging the striker for this turn; a second one would start it over.
    if (!turnChanged && _strikerRefreshing) return;
    if (s.phase != "playing" && s.currentTurn.empty()) return;
    _strikerRefreshing = true;
    // Set when the staging starts, so later states of the same turn do not pull the striker back
    // to the middle.
    if (myTurn) _strikerReady = true;
    if (ReplayControl::Instance) ReplayControl::Instance->Cancel();  // a new turn begins
    // Kept before it is overwritten: the banner below needs to know whose turn ran out.
    std::string ended = _lastTurn;
    _lastTurn = s.currentTurn;
    SetPlayerTurn(myTurn);
    StartCoroutine(StrikerHandOver(myTurn, turnChanged));
    ShowTurnLine(myTurn);
    GameAudio::Play(myTurn ? GameAudio::Sound::MyTurn : GameAudio::Sound::OpponentTurn);
    if (!turnChanged) {
        Banner("Extra Turn!");
    } else if (!_timedOutSessionId.empty() && _timedOutSessionId == ended &&
               Time::unscaledTime - _timedOutAtTime < 3) {
        Banner(myTurn ? "Time's Up! Your Turn" : "Time's Up! Opponent's Turn");
        _timedOutSessionId.clear();
    } else {
        Banner(myTurn ? "Your Turn!" : "Opponent's Turn");
    }
}

// The opponent keeps the turn after a strike of his (a pocket, a refused report): the shot was
// played on the shared striker and his own was put away, so he gets it back on his baseline as at
// the start of his turn, instead of showing nothing until he moves it.
bool GameStateManager::RestageOpponentStriker() {
    StrikerController* striker = Striker();
    GameObject* ghost = striker ? striker->opponentVisual.get() : nullptr;
    // A visible ghost needs nothing, and a shot still being replayed would clash with it. The
    // false result lets ApplyTurn carry on.
    if (!ghost || ghost->activeSelf() || _strikerRefreshing || _playingStreamedShot) return false;
    _strikerRefreshing = true;
    StartCoroutine(StrikerHandOver(false, false));
    return true;
}

Task<> GameStateManager::StrikerHandOver(bool myTurn, bool turnChanged) {
    // Each hand-over takes a new number and checks it after its waits, so one that was overtaken
    // by a newer turn or a freeze stops without touching the board.
    int token = ++_handOverToken;
    StrikerController* striker = Striker();
    double waited = 0;
    // The striker may still be dropping into a pocket. The wait ends after 2 s at the latest, so a
    // stuck animation cannot block the turn.
    while (striker && striker->IsPocketing() && waited < 2) {
        co_await NextFrame();
        waited += Time::deltaTime;
        striker = Striker();
    }
    // The slider is closed until the striker stands ready, so it cannot be dragged during the
    // change.
    SetSliderInteractable(false);
    co_await WaitForSeconds(0.1);
    if (token != _handOverToken) co_return;
    striker = Striker();
    if (myTurn) {
        ApplyMySkin();
        if (striker) {
            GameObject* g = striker->gameObject();
            // A new turn brings the striker in from the knob and puts the opponent's away. On an
            // extra turn a striker that is gone also enters from the knob, while a visible one
            // just returns to the baseline.
            if (turnChanged) {
                striker->ParkOpponentVisual();
                striker->EnterFromKnob();
            } else if (!g->activeSelf() || striker->IsPocketing() || striker->HiddenAfterPocket()) {
                striker->EnterFromKnob();
            } else {
                striker->ReturnToBaseline();
            }
        }
        SetShown(sliderObject.get(), true);
        SetSliderInteractable(true);
        _strikerRefreshing = false;
        co_return;
    }
    if (striker) striker->ParkAtKnob();
    // My striker gets a moment to go into the slider before the opponent's comes out. The token is
    // checked again because the turn may have changed meanwhile.
    co_await WaitForSeconds(0.1);
    if (token != _handOverToken) co_return;
    ApplyOpponentSkin(true);
    if (StrikerController* st = Striker()) {
        st->ShowOpponentVisual();
        st->EnterOpponentVisual();
    }
    _strikerRefreshing = false;
}

void GameStateManager::SetMyTurn(bool myTurn) {
    const CarromState* s = Latest();
    // A board where nobody may move keeps showing so; the turn comes back with the server's state.
    if (_frozenForDisconnect || (s && s->paused) || _matchOver) {
        SetPlayerTurn(false);
        SetSliderInteractable(false);
        return;
    }
    SetPlayerTurn(myTurn);
    if (StrikerController* striker = Striker()) {
        // Switches at once, without the waits of StrikerHandOver.
        striker->gameObject()->SetActive(myTurn);
        if (myTurn) {
            ApplyMySkin();
            striker->ReturnToBaseline();
        }
    }
    SetShown(sliderObject.get(), myTurn);
    SetSliderInteractable(myTurn);
    ShowTurnLine(myTurn);
}

void GameStateManager::ApplyGameModeHud(const CarromState& s) {
    bool points = s.gameMode == "POINTS";
    for (const Ref<GameObject>& icon : classicCoinIcons) SetShown(icon.get(), !points);
    SetShown(pointsScoreBreakdown.get(), points);
}

void GameStateManager::ApplyCounters(const CarromState& s) {
    ApplyGameModeHud(s);
    bool points = s.gameMode == "POINTS";
    int target = static_cast<int>(std::trunc(s.targetScore));
    bool recent = Time::time - _lastShotSettleTime < RecentShotSeconds;
    for (const auto& [sid, p] : s.players) {
        // A score that is not a number shows as 0; the fraction is cut off, not rounded, so 7.9
        // shows 7.
        int shown = static_cast<int>(std::trunc(std::isfinite(p.score) ? p.score : 0));
        auto prev = _lastShownScore.find(sid);
        // A state from before the shot can still arrive and would make the counter drop for a
        // moment. With 5 shown and 4 in the state, 5 stays until the time is over.
        if (recent && prev != _lastShownScore.end() && shown < prev->second) shown = prev->second;
        _lastShownScore[sid] = shown;
        bool mine = sid == _mySessionId;
        MatchSide side = mine ? MatchSide::Mine : MatchSide::Theirs;
        (mine ? _myCountShown : _oppCountShown) = shown;
        MatchDisplay* d = display.get();
        if (!d || !d->HasCount(side)) {
            Log::Warning("{}", mine ? "[GSM] myPieceCountText is not assigned."
                                    : "[GSM] oppPieceCountText is not assigned.");
        } else {
            d->ShowCount(side, points ? fmt::format("{} / {}", shown, target) : std::to_string(shown));
        }
        // Announced once per player; the set remembers who has already reached the target.
        if (points && shown >= target && !_targetReachedShown.count(sid)) {
            _targetReachedShown.insert(sid);
            Banner(mine ? "Target Reached!" : "Opponent Reached Target!");
        }
    }
    // The server's numbers replace the previews, and -1 marks that none is in use.
    _previewMyScore = _previewOppScore = -1;
}

void GameStateManager::AdjustCounter(bool mine, int delta) {
    int& preview = mine ? _previewMyScore : _previewOppScore;
    // The first preview starts from the number on screen and later ones build on it: 3 shown, two
    // coins, then 4 and 5. A foul at 0 stays at 0.
    if (preview < 0) preview = mine ? _myCountShown : _oppCountShown;
    preview = std::max(0, preview + delta);
    if (MatchDisplay* d = display.get()) d->ShowCount(mine ? MatchSide::Mine : MatchSide::Theirs, preview);
}

void GameStateManager::PreviewPocketByColor(std::string_view tag) {
    const CarromState* s = Latest();
    // In points mode a coin is not simply worth one, so the counter waits for the server.
    if (s && s->gameMode == "POINTS") return;
    if (tag != Tags::White && tag != Tags::Black) return;
    if (_myColor.empty() || _oppColor.empty()) return;
    std::string_view myTag = _myColor == "white" ? Tags::White : Tags::Black;
    // The coin counts for the owner of its colour, whoever pocketed it.
    AdjustCounter(tag == myTag, 1);
}

void GameStateManager::PreviewStrikerFoul() {
    const CarromState* s = Latest();
    if (!s || s->gameMode == "POINTS") return;
    // The foul costs the player whose turn it is, so the mover's counter goes down by one.
    AdjustCounter(s->currentTurn == _mySessionId, -1);
}

void GameStateManager::PreviewQueenPocketed() {
    const CarromState* s = Latest();
    if (!s) return;
    // The mover is taken as the holder until the server's state confirms or corrects it.
    _queenOwner = s->currentTurn;
    _queenPreviewActive = true;
    ShowQueenIndicators();
}

// The holder's badge (dimmed while the queen waits for its cover) and the queen's line.
void GameStateManager::ShowQueenIndicators() {
    MatchDisplay* d = display.get();
    if (!d) return;
    // Covered outranks waiting, and a local preview looks the same as the server's waiting state.
    QueenShown shown = _queenCovered                        ? QueenShown::Covered
                       : _queenWaits || _queenPreviewActive ? QueenShown::Pending
                                                            : QueenShown::OnBoard;
    std::optional<MatchSide> holder;
    if (!_queenOwner.empty()) holder = _queenOwner == _mySessionId ? MatchSide::Mine : MatchSide::Theirs;
    d->ShowQueen(shown, holder);
}

void GameStateManager::ApplyQueenIndicators(const CarromState& s) {
    _queenPreviewActive = false;
    _queenCovered = s.queenPocketed;
    _queenWaits = s.queenPendingCover;
    if (s.queenPocketed || s.queenPendingCover) {
        // If the state does not name the holder, the one from the preview stays instead of the
        // badge vanishing.
        if (!s.queenPocketedBy.empty()) _queenOwner = s.queenPocketedBy;
    } else {
        _queenOwner.clear();
    }
    ShowQueenIndicators();
}

void GameStateManager::ApplyQueenHighlight(const CarromState& s) {
    MatchDisplay* d = display.get();
    if (!d) return;
    bool show = false;
    GameObject* queen = Piece(std::string(kQueenId));
    // The ring marks the moment when the queen has to be taken: it is my turn, the queen is still
    // out, and one coin of my colour is left. With two left it stays off.
    if (!s.queenPocketed && !s.queenPendingCover && !_myColor.empty() && s.currentTurn == _mySessionId &&
        queen && queen->activeSelf()) {
        int left = 0;
        for (const PieceState& p : s.pieces) left += !p.pocketed && p.color == _myColor;
        show = left == 1;
    }
    // The display is given the current object each time, since a remap may have changed it.
    d->queen = queen;
    d->ShowQueenRing(show);
}

void GameStateManager::HideQueenHighlight() {
    if (MatchDisplay* d = display.get()) d->ShowQueenRing(false);
}

void GameStateManager::ApplySwatches() {
    MatchDisplay* d = display.get();
    if (!d) return;
    auto coin = [this](const std::string& color) {
        // An unassigned colour gives no sprite, so the swatch stays without a coin.
        return color == "white" ? whitePieceSprite : color == "black" ? blackPieceSprite : nullptr;
    };
    d->ShowColor(MatchSide::Mine, coin(_myColor));
    d->ShowColor(MatchSide::Theirs, coin(_oppColor));
}

std::shared_ptr<Sprite> GameStateManager::SkinFor(const PlayerState* p) const {
    if (!skinCatalog || !p) return nullptr;
    return skinCatalog(p->strikerCode);
}

void GameStateManager::ApplyMySkin() {
    if (!skinCatalog) {
        Log::Warning("[Skins] ApplyMySkinToSharedStriker: skinCatalog is not assigned on GameStateManager.");
        return;
    }
    const CarromState* s = Latest();
    StrikerController* striker = Striker();
    if (!s || !striker) return;
    // Without a matching skin the striker keeps the one it has, which may still be the opponent's
    // from their last shot.
    if (auto sprite = SkinFor(Player(*s, _mySessionId))) striker->ApplySkin(sprite);
}

void GameStateManager::ApplyOpponentSkin(bool toGhost) {
    if (!skinCatalog) {
        Log::Warning("[Skins] ApplyOpponentSkin: skinCatalog is not assigned on GameStateManager.");
        return;
    }
    const CarromState* s = Latest();
    StrikerController* striker = Striker();
    if (!s || !striker) return;
    auto sprite = SkinFor(Opponent(*s));
    if (!sprite) return;
    // The opponent's skin goes on the ghost while they aim, and on the shared striker when their
    // shot is played with it.
    if (toGhost)
        striker->ApplyOpponentSkin(sprite);
    else
        striker->ApplySkin(sprite);
}

// The server holds the turn's clock while a seat is held: so does this one, at the server's value.
void GameStateManager::ApplyTimer(const CarromState& s) {
    MatchDisplay* d = display.get();
    if (!d || _matchOver) return;
    bool mine = !_mySessionId.empty() && s.currentTurn == _mySessionId;
    bool running = s.phase == "playing" && !s.paused && !_frozenForDisconnect;
    d->ShowClock(static_cast<float>(s.turnTimeRemaining), running, static_cast<float>(s.turnTimeLimit),
                 mine ? MatchSide::Mine : MatchSide::Theirs);
}

void GameStateManager::ApplyOpponentConnection(const CarromState& s) {
    for (const auto& [sid, p] : s.players) {
        if (sid == _mySessionId) continue;
        // The first state merely sets the starting point and announces nothing. During a countdown
        // its own banner already tells the story.
        if (_oppWasConnected && *_oppWasConnected != p.connected && !_countdownRunning)
            Banner(p.connected ? "Opponent Reconnected" : "Opponent Disconnected");
        _oppWasConnected = p.connected;
    }
}

void GameStateManager::OnFoul(const std::string& by) {
    GameAudio::Play(GameAudio::Sound::Foul);
    Banner(!by.empty() && by == _mySessionId ? "Foul! Coin Returned." : "Opponent Fouled!");
}

void GameStateManager::OnTurnTimeout(const std::string& sessionId) {
    if (sessionId.empty()) return;
    // Remembered for ApplyTurn, which words the next turn's banner as a timeout if it follows
    // within 3 s.
    _timedOutSessionId = sessionId;
    _timedOutAtTime = Time::unscaledTime;
    // The next turn's clock follows at once; the run-out one stays a moment to be read.
    if (MatchDisplay* d = display.get()) d->ShowTimeUp(TimeUpHoldSeconds);
}

void GameStateManager::OnTiebreakStarted() {
    Banner("Sudden Death! Next Pocket Wins");
}

// =============================================================================================
// Disconnect freeze

void GameStateManager::EnterDisconnectFreeze() {
    _frozenForDisconnect = true;
    _turnAfterPause = false;
    SetPlayerTurn(false);
    SetSliderInteractable(false);
    _lastTurn.clear();
    // A hand-over under way would show the slider live again; the turn is handed out afresh after.
    ++_handOverToken;
    _strikerRefreshing = false;
    _parkedForFreeze = false;
    // Tried at once; if something is still moving, Update tries again.
    ParkForFreeze();
    if (MatchDisplay* d = display.get(); d && !_matchOver) d->ShowPaused(PausedHeading);
}

// Nobody may move: the local striker at rest and the opponent's ghost go back into the slider, so
// that nothing on the board invites a strike. A shot still moving here, or a replay, ends first.
void GameStateManager::ParkForFreeze() {
    if (_parkedForFreeze) return;
    if (StrikerController* s = Striker()) {
        // These returns leave _parkedForFreeze unset, which is what makes the next frame try
        // again.
        bool simulating = PhysicsManager::Instance && PhysicsManager::Instance->IsSimulating();
        Rigidbody2D* rb = s->body();
        bool moving = s->gameObject()->activeSelf() && rb && rb->velocity().magnitude() > 0.1f;
        if (simulating || moving || _player.IsActive() || s->IsPocketing()) return;
        s->CancelAim();
        s->ParkAtKnob();
        s->ParkOpponentVisual();
    }
    // Set without a striker too, since there is then nothing left to put away.
    _parkedForFreeze = true;
}

void GameStateManager::EnterDisconnectFreezeFromState() {
    // A countdown from an earlier message would go on writing over the banner shown here.
    StopCountdown();
    EnterDisconnectFreeze();
    if (GameAudio::Instance) GameAudio::Instance->MuteForFreeze();
    if (EventBannerUI::Instance)
        EventBannerUI::Instance->ShowPersistent("Opponent disconnected — waiting for them to reconnect…");
    Log::Warning(
        "[GSM] Entered disconnect freeze from state — the opponent_disconnected message was lost in "
        "transit.");
}

void GameStateManager::ExitDisconnectFreeze(bool skipCleanup) {
    if (!_frozenForDisconnect) return;
    _frozenForDisconnect = false;
    _parkedForFreeze = false;
    // Callers that took down the countdown, the mute and the banner themselves pass true, so a
    // closing banner such as "Opponent reconnected!" is not removed.
    if (!skipCleanup) {
        StopCountdown();
        if (GameAudio::Instance) GameAudio::Instance->UnmuteAfterFreeze();
        if (EventBannerUI::Instance) EventBannerUI::Instance->EndPersistent("", 0);
    }
    const CarromState* s = Latest();
    // If the room is still paused, or no state is at hand, the turn is not handed out here; Apply
    // does it when the pause ends.
    _turnAfterPause = !s || s->paused;
    if (!_turnAfterPause) {
        _lastTurn.clear();
        ApplyTurn(*s);
        ApplyTimer(*s);
    }
}

// The return was told before the room's pause ended: the first state after the pause hands the
// turn out as the end of the freeze would have, rather than as a turn the opponent just ended. A
// strike still held by the server waits for its replay and report as any other.
void GameStateManager::ResumeTurnAfterPause(const CarromState& s) {
    _turnAfterPause = false;
    // If a turn is already held back for a replay, that path hands it out, and doing so here would
    // show it early.
    if (s.striker.inMotion || _pendingTurnState) return;
    _lastTurn.clear();
    ApplyTurn(s);
    ApplyTimer(s);
}

// The messages tell of the opponent's connection before the states do: the states' change is then
// no news, and the countdown's banners already said it.
void GameStateManager::OnOpponentDisconnected(int seconds) {
    _oppWasConnected = false;
    StopCountdown();
    EnterDisconnectFreeze();
    if (GameAudio::Instance) GameAudio::Instance->MuteForFreeze();
    _countdownRunning = true;
    // A value of 1 or less is not a usable time, so 30 s are counted instead.
    _countdown = StartCoroutine(Countdown(seconds <= 1 ? 30 : seconds));
}

Task<> GameStateManager::Countdown(int seconds) {
    Log::Info("{}", fmt::format("[GSM] OpponentCountdown starting: {}s", seconds));
    // The end is fixed once in unscaled time, so slow frames do not lengthen the countdown.
    double end = Time::unscaledTime + seconds;
    int shown = -1;
    while (Time::unscaledTime < end) {
        // Rounded up, so 4.2 s left reads 5 and the text does not reach 0 while time remains.
        int left = static_cast<int>(std::ceil(end - Time::unscaledTime));
        if (left != shown) {
            shown = left;
            if (EventBannerUI::Instance)
                EventBannerUI::Instance->ShowPersistent(
                    fmt::format("Opponent disconnected — waiting {}s…", left));
        }
        co_await NextFrame();
    }
    // Running out changes just the banner. The match itself ends with the server's state.
    if (EventBannerUI::Instance)
        EventBannerUI::Instance->UpdatePersistentText("Opponent didn't return — ending match…");
    co_await WaitForSecondsRealtime(1.5);
    if (EventBannerUI::Instance) EventBannerUI::Instance->EndPersistent("", 0);
    _countdownRunning = false;
    _countdown = 0;
}

void GameStateManager::StopCountdown() {
    if (_countdown) StopCoroutine(_countdown);
    // A stopped coroutine does not reach its own last lines, so the handle and the flag are
    // cleared here.
    _countdown = 0;
    _countdownRunning = false;
}

void GameStateManager::OnOpponentReconnected() {
    _oppWasConnected = true;
    StopCountdown();
    if (GameAudio::Instance) GameAudio::Instance->UnmuteAfterFreeze();
    if (EventBannerUI::Instance) EventBannerUI::Instance->EndPersistent("Opponent reconnected!", 1.5f);
    // The board is brought up to date while still frozen, before the next line may hand out the
    // turn on it.
    if (const CarromState* s = Latest()) ForceResync(*s);
    ExitDisconnectFreeze(true);
}

// =============================================================================================
// Own reconnection

void GameStateManager::LockInputForReconnect() {
    EnterDisconnectFreeze();
}

// A resent report carries this board's positions, which the server takes; its state from before
// the report would put the shot's pieces back, so the board is resynchronised only without one.
void GameStateManager::OnSelfReconnected() {
    const CarromState* s = Latest();
    bool resent = s && ResendUnconfirmedReport(*s);
    StartCoroutine(ResumeAfterOwnShot(!resent));
}

// The server holds a strike in motion until it has that strike's report; a state that does not
// has answered it (or passed the turn on), so only then is the kept report sent again.
bool GameStateManager::ResendUnconfirmedReport(const CarromState& s) {
    if (!_pendingSimDone) return false;
    // With the striker at rest or the turn moved on, the server already has an answer, and a
    // second report could be taken for another shot.
    if (!s.striker.inMotion || s.currentTurn != _reportTurn) return false;
    Log::Warning(
        "[GSM] Reconnected with an unconfirmed shot report — the server never saw our last sim_done. "
        "Resending it instead of losing the shot.");
    NetManager* net = NetManager::Instance;
    if (!net) return false;
    // Recordings are sent for my own shots and not for a bot's, so the same holds when they are
    // sent again.
    if (_reportTurn == _mySessionId) net->ResendLastShotReplay();
    net->SendSimDone(_pendingSimDone->report);
    // From here on it is a report just made: the next states answer it, and the board check
    // leaves the board alone for as long as after any shot.
    _lastShotSettleTime = Time::time;
    _awaitingOutcome = true;
    // The state in hand shows the strike in motion, so the next one with the striker at rest
    // counts as the answer.
    _sawStrikeInMotion = true;
    _reportTimeRemaining = s.turnTimeRemaining;
    _reportDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    return true;
}

// A shot still moving on this board reports its own positions when it settles: the board is
// resynchronised and handed its turn after that, never under a moving striker.
Task<> GameStateManager::ResumeAfterOwnShot(bool resync) {
    // Checked afresh each frame, as the simulation's end and a replay's end can follow one
    // another.
    while ((PhysicsManager::Instance && PhysicsManager::Instance->IsSimulating()) || _player.IsActive())
        co_await NextFrame();
    // The state is read after the wait, so the board is set from the newest one and not from the
    // one at the reconnection.
    if (const CarromState* s = Latest(); s && resync) ForceResync(*s);
    StopCountdown();
    if (GameAudio::Instance) GameAudio::Instance->UnmuteAfterFreeze();
    // The net manager's "Reconnected!" may already be up: only a banner still held is taken down.
    if (EventBannerUI::Instance && EventBannerUI::Instance->IsPersistent())
        EventBannerUI::Instance->EndPersistent("", 0);
    if (resync) {
        ExitDisconnectFreeze(true);
        co_return;
    }
    // After a resent report the state in hand is from before it: the turn stays the report's
    // until the server's answer hands it on, as after any report.
    _frozenForDisconnect = false;
    _parkedForFreeze = false;
    // Taking the reporter as the last mover makes the answer count as the end of that shot, so
    // Apply treats it as my own or a bot's and does not wait for an opponent's replay.
    _lastTurn = _reportTurn;
}

void GameStateManager::ShowMatchOver() {
    // Runs once, so a repeated end does not park the striker again or restart the closing display.
    if (_matchOver) return;
    _matchOver = true;
    SetPlayerTurn(false);
    SetSliderInteractable(false);
    // Retires a hand-over under way, which would otherwise open the slider after the end.
    ++_handOverToken;
    _strikerRefreshing = false;
    _parkedForFreeze = false;
    // If the last shot is still moving, Update goes on trying, since it also parks while
    // _matchOver is set.
    ParkForFreeze();
    if (MatchDisplay* d = display.get()) d->ShowFinished(OverHeading);
    if (UIManager::Instance) UIManager::Instance->SetMatchOver();
}

}  // namespace carrom

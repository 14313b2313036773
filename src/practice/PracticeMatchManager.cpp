/*
 * Runs an offline practice match from set-up to result, with White as the local side and Black as
 * a second player or the bot. Pocket events collect during a shot; when physics reports the board
 * settled, OnSimDone has the rules judge them and ApplyDecision updates pieces, queen, turn, clock
 * and displays. The clock, the time-out and the bot run as coroutines beside this, so they check
 * _matchOver, the pause state or the bot token again after waiting. A colour name also serves as
 * the player id, which lets the rules' winner be used directly.
 */
#include "practice/PracticeMatchManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "board/BoardScript.h"
#include "board/BoardTurnState.h"
#include "board/GameAudio.h"
#include "board/PhysicsManager.h"
#include "board/SceneQuery.h"
#include "board/StrikerController.h"
#include "match/EventBannerUI.h"
#include "match/MatchDisplay.h"
#include "match/ReplayControl.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "practice/PracticeBotSettings.h"
#include "practice/PracticeGameOverUI.h"

namespace carrom {
namespace {

constexpr std::string_view kWhite = PieceColors::White;
constexpr std::string_view kBlack = PieceColors::Black;
constexpr std::string_view kRed = PieceColors::Red;

void SetShown(const Ref<GameObject>& g, bool shown) {
    if (GameObject* o = g.get(); o && o->activeSelf() != shown) o->SetActive(shown);
}

// White is the near side in both modes; any other colour, an empty one included, lands on the far
// side.
MatchSide SideOf(std::string_view color) {
    return color == kWhite ? MatchSide::Mine : MatchSide::Theirs;
}

std::string Joined(const std::vector<PocketEvent>& events) {
    std::string out;
    for (size_t i = 0; i < events.size(); ++i) out += (i ? ", " : "") + events[i].color;
    return out;
}

// Half-width or half-height of a collider's shape in the world, whichever is larger.
float HalfExtent(const Collider2D* c) {
    // A box of 10 by 8 at scale 1 gives 5. Other collider shapes give 0, which SetUpPlanner takes
    // as no size found and then measures the pockets instead.
    Vector2 s = c->transform().lossyScale();
    if (auto* box = dynamic_cast<const BoxCollider2D*>(c))
        return std::max(box->size().x * std::fabs(s.x), box->size().y * std::fabs(s.y)) / 2;
    if (auto* circle = dynamic_cast<const CircleCollider2D*>(c)) return circle->worldRadius();
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

void PracticeMatchManager::Awake() {
    ClaimInstance(false);
    BuildPieceMap();
    _subscriptions.push_back(
        BoardScript::OnColorPocketedLocal().Subscribe([this](const PocketEvent& e) { OnColorPocketed(e); }));
    _subscriptions.push_back(
        BoardScript::OnQueenPocketedLocal().Subscribe([this](const PocketEvent& e) { OnQueenPocketed(e); }));
    _subscriptions.push_back(
        BoardScript::OnStrikerPocketedLocal().Subscribe([this] { OnStrikerPocketed(); }));
    _subscriptions.push_back(PhysicsManager::OnSimDoneLocal().Subscribe([this] { OnSimDone(); }));
}

void PracticeMatchManager::OnBlockedPress() {
    if (MatchDisplay* d = display.get()) d->ShowHint(MatchDisplay::BlockedHint);
}

void PracticeMatchManager::OnDestroy() {
    // Pocket and physics events must stop reaching this object first. An unfinished recording is
    // closed and its result dropped, and the raised token makes a bot turn that is still waiting
    // give up at its next check.
    _subscriptions.clear();
    if (_recorder.IsActive()) _recorder.EndAndBuild();
    ++_botToken;
    ReleaseInstance();
}

// Object names serve as piece ids, so they must be unique: the maps hold one piece per name. The
// order is white, black, queen, and ReturnCoin, FindFreeSpot and the bot's snapshot all walk it.
void PracticeMatchManager::BuildPieceMap() {
    _colorByName.clear();
    _pieceByName.clear();
    _order.clear();
    _totalWhite = _totalBlack = 0;
    for (auto [tag, color] : {std::pair{Tags::White, kWhite}, {Tags::Black, kBlack}, {Tags::Queen, kRed}}) {
        for (GameObject* g : FindObjectsWithTag(tag)) {
            if (!_pieceByName.count(g->name())) _order.push_back(g->name());
            _colorByName[g->name()] = std::string(color);
            _pieceByName[g->name()] = g;
            if (color == kWhite) ++_totalWhite;
            if (color == kBlack) ++_totalBlack;
        }
    }
    // Each recorder entry keeps the address of a string inside _order, so _order must not grow or
    // be rebuilt without rebuilding this list as well. That is why it is filled in a second pass,
    // once _order is complete.
    _recorderPieces.clear();
    for (const std::string& id : _order) {
        GameObject* g = PieceByName(id);
        _recorderPieces.push_back({&id, g, g ? g->GetComponent<Rigidbody2D>() : nullptr});
    }
}

GameObject* PracticeMatchManager::PieceByName(const std::string& id) const {
    auto it = _pieceByName.find(id);
    return it == _pieceByName.end() ? nullptr : it->second.get();
}

std::string PracticeMatchManager::ColorOf(const std::string& id) const {
    auto it = _colorByName.find(id);
    return it == _colorByName.end() ? std::string() : it->second;
}

// A negative _endTime means the match is still running; once it is set, the duration stays fixed.
double PracticeMatchManager::MatchSeconds() const {
    return (_endTime >= 0 ? _endTime : Time::time) - _startTime;
}

void PracticeMatchManager::Start() {
    // An inactive manager has not set its Instance, so it is looked up in the scene and switched
    // on. This comes before RegisterBodies, which does nothing without a PhysicsManager instance.
    if (!PhysicsManager::Instance) {
        if (auto* pm = FindComponentInScene<PhysicsManager>()) {
            Log::Warning("[Practice] PhysicsManager was inactive — activating it now.");
            pm->gameObject()->SetActive(true);
        } else {
            Log::Error("[Practice] No PhysicsManager in the scene: shots will never settle.");
        }
    }
    if (!EventBannerUI::Instance) {
        if (auto* banner = FindComponentInScene<EventBannerUI>()) {
            Log::Warning("[Practice] EventBannerUI was inactive — activating it now.");
            banner->gameObject()->SetActive(true);
        } else {
            Log::Error("[Practice] No EventBannerUI in the scene: match events will not be announced.");
        }
    }
    RegisterBodies();
    if (StrikerController* s = striker.get())
        _subscriptions.push_back(s->onBlockedPress.Subscribe([this] { OnBlockedPress(); }));
    PracticeChoice choice = PracticeBotSettings::Consume();
    _vsBot = choice.vsBot;
    _level = choice.level;
    if (PracticeGameOverUI* ui = gameOverPanel.get()) ui->SetReplay(_vsBot, _level);
    _startTime = Time::time;

    SetPlayerTurn(true);
    StageStriker(true);
    UpdateTurnText();
    // The planner has to exist before the first bot turn, because StartBotTurnIfNeeded returns
    // without one.
    if (_vsBot) SetUpPlanner(choice.skill);
    if (MatchDisplay* d = display.get()) d->ShowSlider(true);
    FillPlayerDisplays();

    Banner("Match Started!");
    Banner(TurnBanner());
    UpdateQueenHighlight();
    UpdateQueenBadges();
    UpdateCounts();
    // The clock starts before the bot is considered. A bot turn then clears the player turn, and
    // WatchTimer reacts by stopping the clock, so the bot plays untimed.
    StartTurnTimer();
    StartBotTurnIfNeeded();
}

void PracticeMatchManager::RegisterBodies() {
    PhysicsManager* pm = PhysicsManager::Instance;
    if (!pm) return;
    for (const std::string& id : _order)
        if (GameObject* g = PieceByName(id))
            if (auto* rb = g->GetComponent<Rigidbody2D>()) pm->RegisterPiece(rb);
    if (StrikerController* s = striker.get()) pm->RegisterStriker(s->GetComponent<Rigidbody2D>());
}

void PracticeMatchManager::SetUpPlanner(float skill) {
    _planner = std::make_unique<PracticeBotPlanner>(skill);
    // Only Master gets the look-ahead bot. It keeps a reference to the planner, so the two are
    // replaced together and the planner must live as long as the bot does.
    _lookahead = _level == Difficulty::Master ? std::make_unique<PracticeLookaheadBot>(*_planner) : nullptr;
    std::optional<float> coinR, strikerR, maxForce, boardHalf;
    for (const std::string& id : _order) {
        GameObject* g = PieceByName(id);
        if (auto* c = g ? g->GetComponent<CircleCollider2D>() : nullptr) {
            // The first coin found stands for all of them; its radius is scaled to world units,
            // with the sign of a mirrored scale removed.
            coinR = c->radius() * std::fabs(g->transform().lossyScale().x);
            break;
        }
    }
    if (StrikerController* s = striker.get())
        if (auto* c = s->GetComponent<CircleCollider2D>())
            strikerR = c->radius() * std::fabs(s->transform().lossyScale().x);
    std::vector<Vector2> pockets;
    for (GameObject* p : FindObjectsWithTag(Tags::Pocket)) pockets.push_back(p->transform().position().xy());
    if (GameObject* board = FindObjectWithTag(Tags::Board))
        if (auto* c = board->GetComponent<Collider2D>(); c && HalfExtent(c) > 0) boardHalf = HalfExtent(c);
    // Without a usable board collider the farthest pocket coordinate stands in for the half-size:
    // pockets at 4.5 and -4.5 on both axes give 4.5.
    if (!boardHalf && !pockets.empty()) {
        float m = 0;
        for (Vector2 p : pockets) m = std::max({m, std::fabs(p.x), std::fabs(p.y)});
        if (m > 0) boardHalf = m;
    }
    maxForce = striker ? striker->MaxForceMagnitude() : 30.0f;
    auto positive = [](std::optional<float> v) { return v && *v > 0 ? v : std::nullopt; };
    // Fewer than four pockets is treated as an incomplete set, and an empty list is passed on
    // instead of a partial one.
    std::span<const Vector2> pocketSpan =
        pockets.size() >= 4 ? std::span<const Vector2>(pockets) : std::span<const Vector2>();
    _planner->SetBoardGeometry(positive(coinR), positive(strikerR), pocketSpan, positive(maxForce),
                               positive(boardHalf));
    // The sign is dropped because BaselineY may belong to either side. A value of 0.5 or less, a
    // missing striker included, is replaced by the fixed baseline.
    float baseline = striker ? std::fabs(striker->BaselineY()) : 0.0f;
    _planner->SetStrikerBaseline(baseline > 0.5f ? baseline : 4.056f);
    _planner->SetSliderReach(striker ? striker->SliderMaxValue() : 3.0f);
    Log::Info(
        "[Practice] Bot planner configured: skill={} coinR={} strikerR={} pockets={} boardHalf={} "
        "maxForce={}",
        skill, coinR.value_or(0), strikerR.value_or(0), pockets.size(), boardHalf.value_or(0),
        maxForce.value_or(0));
}

void PracticeMatchManager::FillPlayerDisplays() {
    MatchDisplay* d = display.get();
    if (!d) return;
    d->ShowPlayer(MatchSide::Mine, PracticePlayers::Local());
    d->ShowPlayer(MatchSide::Theirs, PracticePlayers::Opponent(_vsBot, botDisplayName, botAvatar, _level));
}

void PracticeMatchManager::SetPlayerTurn(bool on) {
    if (BoardTurnState* t = turn.get()) t->playerTurn = on;
}

bool PracticeMatchManager::PlayerTurn() const {
    BoardTurnState* t = turn.get();
    return t && t->playerTurn;
}

bool PracticeMatchManager::StrikerPositioning() const {
    BoardTurnState* t = turn.get();
    return t && t->isPositioning;
}

// ---------------------------------------------------------------------------------------------
// Pockets during a shot

void PracticeMatchManager::OnColorPocketed(const PocketEvent& e) {
    // The live counts rise as coins drop so the display keeps up, while the _prePocketed counts
    // stay at their values from before the shot. Any colour but white is counted as black, so the
    // queen must come through its own event.
    _events.push_back(e);
    (e.color == kWhite ? _pocketedWhite : _pocketedBlack)++;
    UpdateCounts();
}

// The shooter holds the queen until the shot is judged.
void PracticeMatchManager::OnQueenPocketed(const PocketEvent& e) {
    // Only the event and the display change here. The queen's holder and its pending state are set
    // in ApplyDecision, once the whole shot has been judged.
    Log::Info("[Practice] OnQueenPocketed name={}", e.id);
    _events.push_back(e);
    if (MatchDisplay* d = display.get()) d->ShowQueen(QueenShown::Pending, SideOf(_currentColor));
}

void PracticeMatchManager::OnStrikerPocketed() {
    // Only a note for the rules: the penalty waits until the board has settled.
    _strikerFoul = true;
}

// ---------------------------------------------------------------------------------------------
// A settled shot

ShotContext PracticeMatchManager::BuildContext() const {
    // The rules get the counts from before the shot together with its events. With 8 white coins
    // down and one more in this shot, the context says 8 plus one event, although _pocketedWhite
    // is already 9; passing the live count would count that coin twice.
    ShotContext ctx;
    ctx.events = _events;
    ctx.strikerFoul = _strikerFoul;
    ctx.shooterColor = ctx.shooterSid = _currentColor;
    ctx.queenPendingCover = _queenPendingCover;
    ctx.queenPocketedBy = _queenPocketedBy;
    ctx.queenAlreadyCovered = _queenAlreadyCovered;
    ctx.totalWhite = _totalWhite;
    ctx.totalBlack = _totalBlack;
    ctx.alreadyPocketedWhite = _prePocketedWhite;
    ctx.alreadyPocketedBlack = _prePocketedBlack;
    return ctx;
}

// The shot is recorded from the first physics step the watch runs, as an online shooter's is.
void PracticeMatchManager::FixedUpdate() {
    PhysicsManager* pm = PhysicsManager::Instance;
    // A recording opens only while physics is simulating and the match is on. Once open it ticks
    // on each physics step until KeepShotRecord or OnDestroy closes it.
    if (!_recorder.IsActive()) {
        if (!pm || !pm->IsSimulating() || _matchOver) return;
        _recorder.Begin(_recorderPieces);
    }
    StrikerController* s = striker.get();
    _recorder.Tick(_recorderPieces, s ? &s->transform() : nullptr, s ? s->body() : nullptr,
                   s && s->IsPocketing(), static_cast<float>(Time::fixedDeltaTime));
}

void PracticeMatchManager::KeepShotRecord() {
    // Without an open recording there is nothing to keep. This matters when OnSimDone runs a
    // second time after a pause, because the first run has already closed the record.
    if (!_recorder.IsActive()) return;
    StrikerController* s = striker.get();
    std::optional<ShotReplayData> record =
        _recorder.EndAndBuild(_recorderPieces, s ? &s->transform() : nullptr);
    if (ReplayControl* r = replay.get(); r && record) r->Keep(*record);
}

void PracticeMatchManager::CancelReplay() {
    if (ReplayControl* r = replay.get()) r->Cancel();
}

void PracticeMatchManager::OnSimDone() {
    KeepShotRecord();  // before any coin is put back
    if (_matchOver) return;
    // A shot that settles while the exit question is open is not judged yet. The flag makes
    // OnExitCancelled call this method again, with the collected events and the foul flag
    // untouched; a confirmed exit leaves the shot unjudged.
    if (Paused()) {
        _simDoneWaiting = true;
        return;
    }
    ++_shots;
    ShotDecision d = PracticeCarromRules::ResolveShot(BuildContext());
    Log::Info("[Practice] Shot events: [{}] foul={} → reason={} turnEnds={}", Joined(_events), _strikerFoul,
              d.reason, d.turnEnds);
    ApplyDecision(d);
    // The live counts become the next shot's starting counts only after the decision, which may
    // have taken a coin back. With 3 white coins down, a foul that pockets another goes 3, 4, and
    // back to 3 here.
    _prePocketedWhite = _pocketedWhite;
    _prePocketedBlack = _pocketedBlack;
    _events.clear();
    _strikerFoul = false;
    if (BoardTurnState* t = turn.get()) t->ClearPocketOrder();
}

void PracticeMatchManager::ApplyDecision(const ShotDecision& d) {
    if (d.foul) {
        // This must run while _currentColor is still the shooter, as the turn passes further down.
        // If the shooter has no pocketed coin, ReturnCoin finds nothing and the count is held at
        // 0.
        ReturnCoin(_currentColor);
        int& count = _currentColor == kWhite ? _pocketedWhite : _pocketedBlack;
        count = std::max(0, count - 1);
        GameAudio::Play(GameAudio::Sound::Foul);
        Banner("Foul! Coin Returned.");
    }
    if (d.queenReturnsToCenter) ReturnPiece(queen.get());

    // The old flags are kept so the banner can be chosen from the change and not from the state;
    // otherwise "Queen Covered!" would be announced again after later shots.
    const bool wasCovered = _queenAlreadyCovered, wasPending = _queenPendingCover;
    if (d.queenCoveredNow) _queenAlreadyCovered = true;
    _queenPendingCover = d.queenPendingAfter;
    _queenPocketedBy = d.queenPocketedByAfter;
    Log::Info("[Practice] Queen state: wasCovered={} wasPending={} nowCovered={} nowPending={} holder={}",
              wasCovered, wasPending, _queenAlreadyCovered, _queenPendingCover, _queenPocketedBy);
    if (_queenAlreadyCovered && !wasCovered) {
        GameAudio::Play(GameAudio::Sound::QueenCovered);
        Banner("Queen Covered!");
    } else if (wasPending && !_queenPendingCover && !_queenAlreadyCovered) {
        Banner("Queen Returned to Board");
    } else if (!wasPending && _queenPendingCover) {
        Banner("Cover the Queen!");
    }

    // Both endings return before the turn passes, so Summary still names the player of the
    // deciding shot as the shooter.
    if (d.winnerSid) {
        EndMatch(*d.winnerSid, d.reason);
        return;
    }
    if (d.playerLoses) {
        EndMatch(std::string(OpponentColor(_currentColor)), d.reason);
        return;
    }

    const bool sameShooter = !d.turnEnds;
    // The colour changes before the displays, the clock and the bot check, since they all read it.
    if (!sameShooter) _currentColor = std::string(OpponentColor(_currentColor));
    // Input is opened for either colour here; StartBotTurnIfNeeded closes it again when Black is
    // the bot.
    SetPlayerTurn(true);
    UpdateTurnText();
    UpdateQueenHighlight();
    UpdateQueenBadges();
    UpdateCounts();
    StartTurnTimer();
    // After a foul the striker may still be dropping into the pocket, so staging, the announcement
    // and the bot's start are left to a coroutine that waits for it.
    if (d.foul) {
        StartCoroutine(StageAfterFoul(!sameShooter));
        return;
    }
    StageStriker(!sameShooter);
    AnnounceTurn(sameShooter);
    StartBotTurnIfNeeded();
}

Task<> PracticeMatchManager::StageAfterFoul(bool colorChanged) {
    while (striker && striker->IsPocketing()) co_await NextFrame();
    // The player can confirm the exit during the wait, and a finished match must not get a new
    // turn.
    if (_matchOver) co_return;
    // The striker has just been pocketed, so it is staged as fresh even if the same colour shoots
    // again.
    StageStriker(true);
    AnnounceTurn(!colorChanged);
    StartBotTurnIfNeeded();
}

void PracticeMatchManager::AnnounceTurn(bool sameShooter) {
    GameAudio::Play(GameAudio::Sound::MyTurn);
    Banner(sameShooter ? "Extra Turn!" : TurnBanner());
}

// ---------------------------------------------------------------------------------------------
// Board changes

// Black shoots from the top of the unturned view.
void PracticeMatchManager::StageStriker(bool fresh) {
    bool white = _currentColor == kWhite;
    if (MatchDisplay* d = display.get())
        d->StageStriker(white ? 0 : 1, white ? whiteStrikerSprite : blackStrikerSprite, fresh);
}

void PracticeMatchManager::ReturnCoin(std::string_view color) {
    // Takes the first inactive piece of the colour in _order, which need not be the coin that fell
    // in this shot. Coins of one colour count the same, so the score is unaffected.
    for (const std::string& id : _order) {
        GameObject* g = PieceByName(id);
        if (g && !g->activeSelf() && ColorOf(id) == color) {
            ReturnPiece(g);
            return;
        }
    }
}

void PracticeMatchManager::ReturnPiece(GameObject* piece) {
    if (!piece) return;
    if (MatchDisplay* d = display.get()) d->ReturnPiece(piece, FindFreeSpot(piece));
}

// Tries the centre, then rings around it, and takes the first spot at least COIN_MIN_SEP away from
// the active pieces and the striker. The piece being returned is skipped, as its own old position
// must not block it.
Vector2 PracticeMatchManager::FindFreeSpot(const GameObject* piece) {
    auto isFree = [&](Vector2 p) {
        for (const std::string& id : _order) {
            GameObject* g = PieceByName(id);
            if (!g || g == piece || !g->activeInHierarchy()) continue;
            if (Vector2::Distance(g->transform().position().xy(), p) < COIN_MIN_SEP) return false;
        }
        StrikerController* s = striker.get();
        if (s && s->gameObject()->activeInHierarchy() &&
            Vector2::Distance(s->transform().position().xy(), p) < COIN_MIN_SEP)
            return false;
        return true;
    };
    if (isFree({0, 0})) return {0, 0};
    std::uniform_real_distribution<float> angle(0, 2 * std::numbers::pi_v<float>);
    // The 0.5 keeps the outermost ring off the edge. With a board 9 wide and a separation of 0.5,
    // floor((4.5 - 0.5) / 0.5) gives 8 rings.
    int rings = static_cast<int>(std::floor((boardWorldSize / 2 - 0.5f) / COIN_MIN_SEP));
    for (int i = 1; i <= rings; ++i) {
        float radius = COIN_MIN_SEP * i, start = angle(_rng);
        // Six more points per ring keep the spacing even: the arc between neighbours is 2 * pi *
        // radius / (6 * i), about 1.05 times the separation on any ring. The random start angle
        // varies where returned pieces land.
        int points = 6 * i;
        for (int k = 0; k < points; ++k) {
            float a = start + 2 * std::numbers::pi_v<float> * k / points;
            Vector2 p{radius * std::cos(a), radius * std::sin(a)};
            if (isFree(p)) return p;
        }
    }
    // With no free spot left the piece goes close to the centre and may touch another one; the
    // small random offset keeps returned pieces from landing on exactly the same point.
    std::uniform_real_distribution<float> jitter(-0.05f, 0.05f);
    return {jitter(_rng), jitter(_rng)};
}

// ---------------------------------------------------------------------------------------------
// Turn clock

void PracticeMatchManager::StartTurnTimer() {
    // The old watch is stopped first, so two coroutines cannot count down the same turn.
    StopTurnTimer();
    _timedOut = false;
    MatchDisplay* d = display.get();
    if (!d || !d->clock) {
        Log::Info("[Practice] StartTurnTimer: timerScript is not assigned — nothing to drive.");
        return;
    }
    if (!timerEnabled) {
        d->StopClock();
        return;
    }
    Log::Info("[Practice] StartTurnTimer: color={} duration={}", _currentColor, turnTimeSeconds);
    d->ShowClock(turnTimeSeconds, true, turnTimeSeconds, SideOf(_currentColor));
    _timerWatch = StartCoroutine(WatchTimer());
    _timerRunning = true;
}

void PracticeMatchManager::StopTurnTimer() {
    // WatchTimer clears the flag when it ends by itself, so a handle that has already finished is
    // not stopped again.
    if (_timerRunning) StopCoroutine(_timerWatch);
    _timerRunning = false;
    if (MatchDisplay* d = display.get()) d->StopClock();
}

Task<> PracticeMatchManager::WatchTimer() {
    // The countdown lives in a member, so the remaining time can be read outside this coroutine.
    float& remaining = _turnRemaining;
    remaining = turnTimeSeconds;
    int lastLogged = -1;
    while (true) {
        if (remaining <= 0) {
            _timedOut = true;
            _timerRunning = false;
            // The time-out runs as its own coroutine because it later starts a new watch. The
            // running flag is already cleared, so StopTurnTimer does not try to stop this one.
            StartCoroutine(TimeOut());
            co_return;
        }
        if (!_matchOver) {
            // A cleared player turn ends the watch, as happens when the bot takes over.
            if (!PlayerTurn()) {
                if (MatchDisplay* d = display.get()) d->StopClock();
                _timerRunning = false;
                co_return;
            }
            // The exit question pauses the clock; so does a release being launched.
            bool paused = Paused() || (striker && striker->shooting());
            if (!paused) remaining = std::max(0.0f, remaining - static_cast<float>(Time::deltaTime));
            if (MatchDisplay* d = display.get())
                d->ShowClock(remaining, !paused, turnTimeSeconds, SideOf(_currentColor));
            // Logs once per whole second instead of once per frame: 14.9 and 14.1 both give 14 and
            // make one line.
            int whole = static_cast<int>(remaining);
            if (whole != lastLogged) {
                lastLogged = whole;
                Log::Info("[Practice] WatchTimer: remaining={:.1f} paused={}", remaining, paused);
            }
        }
        co_await NextFrame();
    }
}

// "Time's Up!" stays on the clock a moment, then the other colour gets a full turn.
Task<> PracticeMatchManager::TimeOut() {
    if (_matchOver) co_return;
    // Input is closed and a running aim dropped before the wait, so no shot can be played while
    // "Time's Up!" is showing.
    SetPlayerTurn(false);
    CancelReplay();
    if (striker) striker->CancelAim();
    if (MatchDisplay* d = display.get()) d->ShowTimeUp();
    Banner("Time's Up!");
    co_await WaitForSeconds(timeUpHoldSeconds);
    co_await WaitWhilePaused();
    // The match can end during either wait above, so this is checked again before the turn passes
    // to the other colour.
    if (_matchOver) co_return;
    _currentColor = std::string(OpponentColor(_currentColor));
    SetPlayerTurn(true);
    StageStriker(true);
    UpdateTurnText();
    UpdateQueenHighlight();
    UpdateQueenBadges();
    Banner(TurnBanner());
    StartTurnTimer();
    StartBotTurnIfNeeded();
}

// ---------------------------------------------------------------------------------------------
// The bot

void PracticeMatchManager::StartBotTurnIfNeeded() {
    if (!_vsBot || _currentColor != kBlack || _matchOver || !_planner) return;
    // Each bot turn takes a new token. An older turn that is still waiting sees the mismatch and
    // ends, so two turns cannot both move the striker.
    int token = ++_botToken;
    SetPlayerTurn(false);
    StartCoroutine(BotTurn(token));
}

std::vector<PieceSnapshot> PracticeMatchManager::Snapshot() const {
    std::vector<PieceSnapshot> out;
    for (const std::string& id : _order) {
        GameObject* g = PieceByName(id);
        if (!g) continue;
        std::string color = ColorOf(id);
        if (color.empty()) color = std::string(kWhite);
        // An inactive object is what marks a piece as pocketed; it stays in the list with that
        // flag set.
        out.push_back({id, g->transform().position().xy(), color, !g->activeSelf()});
    }
    return out;
}

Task<> PracticeMatchManager::BotTurn(int token) {
    _botTurnRunning = true;
    // The task can be freed after the manager (a screen torn down mid-turn): then there is no flag.
    struct Done {
        std::shared_ptr<bool> alive;
        bool& flag;
        ~Done() {
            if (*alive) flag = false;
        }
    } done{AliveToken(), _botTurnRunning};
    while (striker && striker->entering()) co_await NextFrame();
    // The thinking time does not pass while the exit question is open, so the bot cannot strike
    // behind it.
    co_await WaitRealtimeUnpaused(botThinkSeconds);
    if (token != _botToken || _matchOver) co_return;

    // The snapshot is taken after the waits, immediately before planning, so it holds the board as
    // it stands now, with coins returned by the last shot.
    _planner->SetSnapshot(Snapshot());
    const BotQueenContext queenCtx{_queenAlreadyCovered, _queenPendingCover, _queenPocketedBy};
    PlannedShot plan;
    if (_lookahead) {
        plan = _lookahead->Plan({queenCtx, _totalWhite, _totalBlack, _prePocketedWhite, _prePocketedBlack});
        const LookaheadReport& r = _lookahead->LastReport();
        Log::Info("[Practice] Master looked ahead: {} shots simulated in {:.1f} ms, value {:.1f}",
                  r.candidates, r.seconds * 1000, r.value);
    } else {
        plan = _planner->Plan(queenCtx);
    }

    StrikerController* s = striker.get();
    if (!s) co_return;
    Vector2 from = s->transform().position().xy();
    // A slide time of zero or less skips the loop, and the strike call below still receives the
    // planned position.
    float dur = std::max(botSlideSeconds, 0.0f), t = 0;
    while (t < dur) {
        co_await NextFrame();
        if (token != _botToken || _matchOver) co_return;
        if (Paused()) continue;
        // Time is added only on unpaused frames, so the slide resumes where it stopped. With 0.5
        // seconds in total and 0.25 passed, the striker is halfway between its start and the
        // planned position.
        t += static_cast<float>(Time::unscaledDeltaTime);
        Vector2 p = Vector2::Lerp(from, plan.pos, std::clamp(t / std::max(dur, 0.0001f), 0.0f, 1.0f));
        s->transform().SetPosition({p.x, p.y, 0});
    }
    if (token != _botToken || _matchOver) co_return;
    const BotChoice& c = _planner->LastChoice();
    Log::Info("[Practice] Bot strike pos=({:.2f}, {:.2f}) force=({:.2f}, {:.2f}) (skill-driven choice={})",
              plan.pos.x, plan.pos.y, plan.force.x, plan.force.y,
              fmt::format("{} pocket {} pot={} score={:.1f}", c.targetId, c.pocketIdx, c.pot, c.score));
    co_await s->PlayBotWindupAndStrike(plan.force, plan.pos, botWindupSeconds);
    // Watching starts only after the strike has been played, and not at all if the match ended or
    // a newer turn began meanwhile. The watch is what later leads to OnSimDone.
    if (token == _botToken && !_matchOver)
        if (PhysicsManager* pm = PhysicsManager::Instance) pm->StartWatching();
}

// ---------------------------------------------------------------------------------------------
// Ending

MatchSummary PracticeMatchManager::Summary(const std::string& reason) const {
    MatchSummary s;
    s.pocketedWhite = _pocketedWhite;
    s.totalWhite = _totalWhite;
    s.pocketedBlack = _pocketedBlack;
    s.totalBlack = _totalBlack;
    // The holder is named only while the queen is pending or covered; otherwise it stays empty,
    // which the panel shows as no queen for either side.
    if (_queenAlreadyCovered || _queenPendingCover) s.queenHolder = _queenPocketedBy;
    s.reason = reason;
    s.shooter = _currentColor;
    return s;
}

void PracticeMatchManager::EndMatch(const std::string& winnerColor, const std::string& reason) {
    // The flag goes first, so the coroutines and callbacks that check it stop acting on the match.
    // The raised token also ends a bot turn in progress.
    _matchOver = true;
    _winner = winnerColor;
    _endTime = Time::time;
    ++_botToken;
    StopTurnTimer();
    SetPlayerTurn(false);
    CancelReplay();
    if (MatchDisplay* d = display.get()) d->EndMatch();
    if (PracticeGameOverUI* ui = gameOverPanel.get())
        ui->Show(winnerColor, _vsBot, botDisplayName, botAvatar, Summary(reason));
    Log::Info("[Practice] Match over: winner={} shots={} reason={}", winnerColor, _shots, reason);
}

void PracticeMatchManager::OnExitClicked() {
    SetShown(exitConfirmPanel, true);
    SetPaused(true);
}

void PracticeMatchManager::OnExitCancelled() {
    // The panel must be hidden before the waiting shot is judged: Paused reads the panel itself,
    // so OnSimDone would otherwise put the shot off again.
    SetShown(exitConfirmPanel, false);
    SetPaused(false);
    if (_simDoneWaiting) {
        _simDoneWaiting = false;
        OnSimDone();
    }
}

// The open exit question is the pause state itself; no second flag here could disagree with it.
// BoardTurnState gets its own copy through SetPaused.
bool PracticeMatchManager::Paused() const {
    GameObject* panel = exitConfirmPanel.get();
    return panel && panel->activeSelf();
}

void PracticeMatchManager::SetPaused(bool paused) {
    if (BoardTurnState* t = turn.get()) t->paused = paused;
    // An aim in progress is dropped when pausing, so it cannot turn into a shot while the question
    // is open.
    if (paused && striker) striker->CancelAim();
}

Task<> PracticeMatchManager::WaitWhilePaused() {
    while (Paused()) co_await NextFrame();
}

// Real seconds that pass only while the match is not paused.
Task<> PracticeMatchManager::WaitRealtimeUnpaused(float seconds) {
    float waited = 0;
    while (waited < seconds) {
        co_await NextFrame();
        if (!Paused()) waited += static_cast<float>(Time::unscaledDeltaTime);
    }
}

void PracticeMatchManager::OnExitConfirmed() {
    SetShown(exitConfirmPanel, false);
    SetPaused(false);
    // If the match has already ended, only the question is closed, and the result on the panel
    // stays as it is.
    if (_matchOver) return;
    _matchOver = true;
    // An exit has no winner, and the empty reason passed to Summary makes the panel say that the
    // match was left.
    _winner.clear();
    _endTime = Time::time;
    ++_botToken;
    StopTurnTimer();
    SetPlayerTurn(false);
    CancelReplay();
    if (MatchDisplay* d = display.get()) d->EndMatch();
    if (PracticeGameOverUI* ui = gameOverPanel.get())
        ui->ShowExited(_vsBot, botDisplayName, botAvatar, Summary({}));
}

// ---------------------------------------------------------------------------------------------
// Displays

void PracticeMatchManager::UpdateTurnText() {
    MatchDisplay* d = display.get();
    if (!d) return;
    std::string text = _currentColor == kWhite ? "White's Turn"
                       : _vsBot                ? botDisplayName + "'s Turn"
                                               : "Black's Turn";
    d->ShowTurn(SideOf(_currentColor), text);
}

std::string PracticeMatchManager::TurnBanner() const {
    if (_currentColor == kWhite) return "White's Turn!";
    return _vsBot ? botDisplayName + "'s Turn!" : "Black's Turn!";
}

void PracticeMatchManager::Banner(const std::string& message) {
    Log::Info("[Practice] Banner: {}", message);
    if (MatchDisplay* d = display.get()) d->Announce(message);
}

void PracticeMatchManager::UpdateQueenHighlight() {
    GameObject* q = queen.get();
    bool onBoard = !_queenPendingCover && !_queenAlreadyCovered;
    // Counts the coins the current shooter still has on the board, from the live counts.
    int remaining = _currentColor == kWhite ? _totalWhite - _pocketedWhite : _totalBlack - _pocketedBlack;
    bool active = q && q->activeSelf();
    Log::Info(
        "[Practice] UpdateQueenHighlight: queenOnBoard={} pendingCover={} alreadyCovered={} currentColor={} "
        "remaining={} queenObjectActive={}",
        onBoard, _queenPendingCover, _queenAlreadyCovered, _currentColor, remaining, active);
    MatchDisplay* d = display.get();
    if (!d || !d->queenRing) {
        Log::Warning("[Practice] UpdateQueenHighlight: no queen ring assigned.");
        return;
    }
    // The ring appears when the shooter is down to the last coin and the queen is still on the
    // board, because clearing the own coins without the queen loses the match. With 9 coins in
    // total it lights up at 8 pocketed.
    d->ShowQueenRing(onBoard && active && remaining == 1);
}

void PracticeMatchManager::UpdateQueenBadges() {
    MatchDisplay* d = display.get();
    if (!d) return;
    bool held = _queenPendingCover || _queenAlreadyCovered;
    // With no holder set, the display is told that neither side has the queen, and the Pending
    // value passed along does not mean that a cover is due.
    std::optional<MatchSide> holder;
    if (held && (_queenPocketedBy == kWhite || _queenPocketedBy == kBlack)) holder = SideOf(_queenPocketedBy);
    d->ShowQueen(_queenAlreadyCovered ? QueenShown::Covered : QueenShown::Pending, holder);
}

void PracticeMatchManager::UpdateCounts() {
    MatchDisplay* d = display.get();
    if (!d) return;
    // These are the live counts, so the numbers also change in the middle of a shot and drop again
    // when a foul returns a coin.
    d->ShowCount(MatchSide::Mine, _pocketedWhite);
    d->ShowCount(MatchSide::Theirs, _pocketedBlack);
}

}  // namespace carrom

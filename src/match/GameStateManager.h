#pragma once
// GameStateManager: the match controller of the online board. The room server owns the turn,
// the colours, the scores, the queen, the clock and, between shots, the pieces' positions; this
// keeps the local board in step with its state: it maps the scene's pieces to the server's,
// reports the board's layout and geometry, runs the shooter's recording and report and the
// watcher's replay, snaps or glides pieces to the server's positions, and shows what each
// state means (phase, turn and striker hand-over, scores, queen, colours, clock, banners).
//
// Index: set-up and mapping · applying a state · snapping · shots (record, report, replay, bot)
// · display (phase, turn, counters, queen, colours, clock, banners) · disconnect freeze ·
// own reconnection.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/MatchLinks.h"
#include "match/CarromState.h"
#include "match/MatchMessages.h"
#include "match/ShotPlayer.h"
#include "match/ShotRecorder.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/SingleInstance.h"

namespace carrom {

class BoardTurnState;
class GameObject;
class MatchDisplay;
class Rigidbody2D;
class Sprite;
class SpriteRenderer;
class StrikerController;
class Text;
class TimerScript;

class GameStateManager : public SingleInstance<GameStateManager>, public BoardMatchController {
public:
    using SingleInstance<GameStateManager>::Instance;
    // --- Settings (each may be missing) ----------------------------------------------------------
    Ref<StrikerController> playerStriker;
    Ref<BoardTurnState> turnState;  // the screen's turn flags and the running shot's pocket order
    std::function<std::shared_ptr<Sprite>(const std::string& code)> skinCatalog;  // striker skins
    Ref<SpriteRenderer> boardSprite;
    Ref<GameObject> sliderObject;
    // What the room's states mean on screen: turn line, cards, queen, ring, banners, clock.
    Ref<MatchDisplay> display;
    std::shared_ptr<Sprite> whitePieceSprite, blackPieceSprite;
    std::vector<Ref<GameObject>> classicCoinIcons;
    Ref<GameObject> pointsScoreBreakdown;

    static constexpr int RetryAttempts = 10;
    static constexpr float RetryInterval = 0.35f;     // seconds
    static constexpr float RecentShotSeconds = 1.2f;  // game clock
    static constexpr float ReplayWaitSeconds = 2;
    static constexpr float PocketOnlySnapDelay = 1.5f;
    static constexpr float TimeUpHoldSeconds = 1.5f;  // real time "Time's Up!" stays on the clock

    // --- Interface -------------------------------------------------------------------------------
    void Init(const std::string& mySessionId, const CarromState& state);
    void Apply(const CarromState& state);
    bool PiecesReady() const { return _piecesReady; }
    bool IsPlayingStreamedShot() const { return _playingStreamedShot; }
    bool IsReplayingStreamedShot() const override { return _playingStreamedShot; }
    void OnOpponentSimStopped() override {}
    StrikerController* Striker() const;

    // Shots.
    void SetPiecesDynamic() override;
    void OnSimDone() override;
    void OnStrikeVisual(float forceX, float forceY, float posX, float posY);
    void OnOpponentShotReplay(const ShotReplayData* record);
    void OnStreamPiecePocketed(const std::string& id, float x, float y);
    void OnStreamStrikerPocketed(float x, float y);

    // Display.
    void ApplyShotConsequences(const CarromState& state);
    void ApplyTurn(const CarromState& state);
    void ApplyTimer(const CarromState& state);
    void SetMyTurn(bool myTurn);
    void OnFoul(const std::string& bySessionId);
    void OnTurnTimeout(const std::string& sessionId);
    void OnTiebreakStarted();
    void PreviewPocketByColor(std::string_view tag) override;
    void PreviewQueenPocketed() override;
    void PreviewStrikerFoul() override;
    void HideQueenHighlight() override;

    // Disconnects.
    void OnOpponentDisconnected(int seconds);
    void OnOpponentReconnected();
    void EnterDisconnectFreeze();
    void EnterDisconnectFreezeFromState();
    void ExitDisconnectFreeze(bool skipCleanup);
    // The local player's own connection: frozen while it is away, resumed from the server's
    // state when it is back (an unconfirmed shot report is sent again).
    void LockInputForReconnect();
    void OnSelfReconnected();
    // The match is over on this board (finished, or the way back ran out): nobody moves, no
    // clock, and leaving is the game-over panel's business.
    void ShowMatchOver();
    static constexpr const char* PausedHeading = "Match paused";
    static constexpr const char* OverHeading = "Match over";

    // --- Read-only state (HUD, autoplay, tests) --------------------------------------------------
    const std::string& MySessionId() const { return _mySessionId; }
    const std::string& MyColor() const { return _myColor; }
    int MyTeam() const { return _myTeam; }
    int MappedCount() const { return static_cast<int>(_pieces.size()); }
    GameObject* Piece(const std::string& id) const;
    std::vector<std::string> MappedIds() const;
    bool HasPendingSimDone() const { return _pendingSimDone.has_value(); }
    bool HasDeferredTurn() const { return _pendingTurnState; }
    bool Frozen() const { return _frozenForDisconnect; }
    bool IsGliding(const std::string& id) const;
    float GlideDuration(const std::string& id) const;  // 0 when none runs
    // The banners this controller asked for, oldest first (the last 32).
    const std::vector<std::string>& BannersRequested() const { return _banners; }
    int ShotsSeen() const { return _shotsSeen; }  // strikes on this board, own and others'
    int ReplaysPlayed() const { return _replaysPlayed; }
    int BotShotsReported() const { return _botShotsReported; }
    int OwnShotsReported() const { return _ownShotsReported; }
    // Logs this board against the latest state: "[GSM] board <when> shot=N stateDiff=D id:x,y…".
    void LogBoardCheck(const char* when);
    bool PlayerTurn() const;
    // A replay, a glide or a shrink still moves pieces, or a snap waits.
    bool Busy() const {
        return _player.IsActive() || !_glides.empty() || !_shrinks.empty() || _snapOnOutcome || _snapPending;
    }                                 // the local player may place and shoot
    bool StrikerPositioning() const;  // the striker stands ready to be placed

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    struct Mapped {
        std::string id;
        Ref<GameObject> object;
        Ref<Rigidbody2D> body;
    };
    struct Glide {
        std::string id;
        Vector2 from, to;
        float t = 0, dur = 0;
    };
    struct Shrink {
        std::string id;
        Vector2 scaleBefore;
        float t = 0;
    };
    struct PendingSimDone {
        SimDoneMsg report;
        std::set<std::string> claimedPocketIds;
    };

    // Set-up and mapping.
    void MeasureBoard();
    void EnsureBanner();
    void MapPieces(const CarromState& state, bool trustServerPositions);
    void RecordScenePositions();
    void ReportBoard();
    Task<> MappingRetry();
    void ForceResync(const CarromState& state);
    const PlayerState* Player(const CarromState& s, const std::string& sid) const;
    const PlayerState* Opponent(const CarromState& s) const;
    const CarromState* Latest() const;

    // Snapping.
    void SnapToServer(const CarromState& state, bool pocketOnly);
    Task<> DelayedSnap(float seconds, bool pocketOnly, std::optional<CarromState> fallback);
    Task<> SnapIfNoReplay(std::optional<CarromState> fallback);
    void StartGlide(const std::string& id, GameObject* g, Vector2 to);
    void StartShrink(const std::string& id, GameObject* g);
    void RestorePiece(const std::string& id, GameObject* g, Vector2 at);
    void AdvanceGlides(float dt);
    void AdvanceShrinks(float dt);
    void KnobFollowsGhost();
    void CancelMotion(const std::string& id);
    bool OnBoard(Vector2 p) const;
    std::vector<Vector2>& PocketCentres();
    float DistanceToNearestPocket(Vector2 p);
    Vector2 NearestPocket(Vector2 p);
    void SetAllKinematic();
    void FlushDeferredTurn();
    void SettleBeforeShot();
    void EndReplay();
    void CheckPendingSimDone(const CarromState& state);
    void TrackOutcome(const CarromState& state);

    // Display.
    void ApplyPhase(const CarromState& s);
    void ApplyCounters(const CarromState& s);
    void AdjustCounter(bool mine, int delta);
    void ApplyGameModeHud(const CarromState& s);
    void ApplyQueenIndicators(const CarromState& s);
    void ShowQueenIndicators();
    void ApplyQueenHighlight(const CarromState& s);
    void ApplySwatches();
    void ApplyOpponentConnection(const CarromState& s);
    void ApplyMySkin();
    void ApplyOpponentSkin(bool toGhost);
    std::shared_ptr<Sprite> SkinFor(const PlayerState* p) const;
    Task<> StrikerHandOver(bool myTurn, bool turnChanged);
    bool RestageOpponentStriker();
    void Banner(const std::string& text);
    void SetSliderInteractable(bool on);
    void SetPlayerTurn(bool on);
    void ShowTurnLine(bool myTurn);
    void StopCountdown();
    Task<> Countdown(int seconds);
    bool ResendUnconfirmedReport(const CarromState& state);
    Task<> ResumeAfterOwnShot(bool resync);
    void ParkForFreeze();
    void ResumeTurnAfterPause(const CarromState& s);

    std::string _mySessionId;
    std::string _lastTurn;
    int _myTeam = 0;
    std::string _myColor, _oppColor;
    float _boardWorldSize = 9.14f;
    Vector2 _boardCentre{0, 0};
    bool _frozenForDisconnect = false;
    bool _parkedForFreeze = false;  // the strikers went back into the slider for this freeze
    bool _turnAfterPause = false;   // the freeze ended on a paused state: the next one brings the turn
    bool _matchOver = false;
    std::vector<Mapped> _pieces;
    std::unordered_map<std::string, size_t> _pieceIndex;
    std::vector<ShotRecorder::Piece> _recorderPieces;
    std::map<std::string, Vector2> _lastServerPos;
    std::map<std::string, Vector2> _pieceBaseScale;
    std::vector<Glide> _glides;
    std::vector<Shrink> _shrinks;
    bool _lastShotWasBot = false;
    double _lastShotSettleTime = -999;
    std::optional<PendingSimDone> _pendingSimDone;
    bool _pendingTurnState = false;
    bool _playingStreamedShot = false;
    bool _piecesReady = false;
    bool _retryRunning = false;
    ShotRecorder _recorder;
    ShotPlayer _player;
    std::vector<Vector2> _pocketCentres;
    bool _pocketsGathered = false;

    // Display state.
    std::string _lastPhase;
    std::string _queenOwner;
    bool _queenPreviewActive = false;
    bool _queenPendingCover = false, _queenAlreadyCovered = false;
    std::optional<bool> _oppWasConnected;
    std::map<std::string, int> _lastShownScore;
    std::set<std::string> _targetReachedShown;
    std::string _timedOutSessionId;
    double _timedOutAtTime = -999;
    bool _strikerRefreshing = false;
    bool _strikerReady = false;
    int _previewMyScore = -1, _previewOppScore = -1;
    int _myCountShown = 0, _oppCountShown = 0;        // the classic counts the last state gave
    bool _queenCovered = false, _queenWaits = false;  // as the last state had them
    int _handOverToken = 0;
    CoroutineId _countdown = 0;
    bool _countdownRunning = false;
    int _countdownToken = 0;

    int _snapToken = 0;
    bool _snapPending = false, _snapPocketOnly = false;
    bool _snapOnOutcome = false;
    bool _watchedShotOpen = false;  // an opponent's strike here has no state with its outcome yet
    bool _awaitingOutcome = false;  // a report of this board has no answer from the server yet
    bool _sawStrikeInMotion = false;
    std::string _reportTurn;
    double _reportTimeRemaining = 0;
    std::chrono::steady_clock::time_point
        _reportDeadline;  // a finished replay waits for the state with its outcome
    std::vector<std::string> _banners;
    int _shotsSeen = 0;
    int _replaysPlayed = 0;
    int _botShotsReported = 0;
    int _ownShotsReported = 0;
};

}  // namespace carrom

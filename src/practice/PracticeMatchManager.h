#pragma once
// PracticeMatchManager: runs an offline match on the shared board: it listens to the pockets
// and the physics watch, judges each settled shot with the practice rules, returns coins and
// the queen, passes the turn, counts the turn clock down, plays the bot's turns and ends the
// match. What it decides is shown through the match display (White is its first side).
// White always starts; against the bot, Black is the bot.
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "board/BoardVocabulary.h"
#include "match/ShotRecorder.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/SingleInstance.h"
#include "practice/PracticeBotPlanner.h"
#include "practice/PracticeBotSettings.h"
#include "practice/PracticeCarromRules.h"
#include "practice/PracticeLookaheadBot.h"
#include "practice/PracticePlayers.h"

namespace carrom {

class BoardTurnState;
class GameObject;
class MatchDisplay;
class PracticeGameOverUI;
class ReplayControl;
struct MatchSummary;
class Sprite;
class StrikerController;

class PracticeMatchManager : public SingleInstance<PracticeMatchManager> {
public:
    static constexpr float COIN_MIN_SEP = 0.7f;  // a returned piece keeps this far from every other

    Ref<StrikerController> striker;
    Ref<BoardTurnState> turn;   // the board screen's playerTurn and pocket order
    Ref<MatchDisplay> display;  // cards, turn line, banners, clock, striker staging
    std::shared_ptr<Sprite> whiteStrikerSprite, blackStrikerSprite;
    std::string botDisplayName = "Bot";
    std::shared_ptr<Sprite> botAvatar;
    float botThinkSeconds = 1.1f;   // real time before each bot shot, after the striker's entrance
    float botSlideSeconds = 0.45f;  // sliding the striker to the bot's launch point
    float botWindupSeconds = 0.6f;  // the visible pull-back
    Ref<GameObject> queen;
    Ref<PracticeGameOverUI> gameOverPanel;
    Ref<ReplayControl> replay;  // gets each shot's record; a turn passing without a shot cancels it
    Ref<GameObject> exitConfirmPanel;
    float boardWorldSize = 9.14f;
    bool timerEnabled = true;
    float turnTimeSeconds = 30;
    float timeUpHoldSeconds = 1.5f;  // "Time's Up!" stays on the clock before the next turn

    // --- Buttons ---------------------------------------------------------------------------------
    void OnExitClicked();
    void OnExitCancelled();
    void OnExitConfirmed();

    // --- Read-only state -------------------------------------------------------------------------
    bool VsBot() const { return _vsBot; }
    Difficulty Level() const { return _level; }
    // The exit question is open: no input reaches the board, the clock and the bot wait, and a
    // settled shot is judged once it closes.
    bool Paused() const;
    bool IsMatchOver() const { return _matchOver; }
    const std::string& CurrentColor() const { return _currentColor; }
    // The winner's colour once the match has been won or lost; empty after an exit.
    const std::string& Winner() const { return _winner; }
    int PocketedWhite() const { return _pocketedWhite; }
    int PocketedBlack() const { return _pocketedBlack; }
    int TotalWhite() const { return _totalWhite; }
    int TotalBlack() const { return _totalBlack; }
    bool QueenPendingCover() const { return _queenPendingCover; }
    const std::string& QueenPocketedBy() const { return _queenPocketedBy; }
    bool QueenAlreadyCovered() const { return _queenAlreadyCovered; }
    int ShotsPlayed() const { return _shots; }
    // Seconds left on the running turn clock (the turn's full time when none runs).
    float TurnRemaining() const { return _turnRemaining; }
    double MatchSeconds() const;  // game clock, from the start to the end (or now)
    bool BotTurnRunning() const { return _botTurnRunning; }
    // The board's turn flags: the local player may shoot; the striker is being placed.
    bool PlayerTurn() const;
    bool StrikerPositioning() const;
    PracticeBotPlanner* planner() const { return _planner.get(); }
    const std::vector<std::string>& PieceOrder() const { return _order; }
    GameObject* PieceByName(const std::string& id) const;
    std::string ColorOf(const std::string& id) const;

    // A free spot for `piece` (none: any), with the rings' random start angles from `rng`.
    Vector2 FindFreeSpot(const GameObject* piece);
    void SeedRandom(std::uint32_t seed) { _rng.seed(seed); }

    // --- Lifecycle -------------------------------------------------------------------------------
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void BuildPieceMap();
    void RegisterBodies();
    void SetUpPlanner(float skill);
    void FillPlayerDisplays();

    void OnColorPocketed(const PocketEvent& e);
    void OnQueenPocketed(const PocketEvent& e);
    void OnStrikerPocketed();
    void OnBlockedPress();
    void OnSimDone();
    void KeepShotRecord();
    void CancelReplay();
    ShotContext BuildContext() const;
    void ApplyDecision(const ShotDecision& d);
    Task<> StageAfterFoul(bool colorChanged);
    void AnnounceTurn(bool sameShooter);

    void StageStriker(bool fresh);
    void ReturnCoin(std::string_view color);
    void ReturnPiece(GameObject* piece);

    void StartTurnTimer();
    void StopTurnTimer();
    Task<> WatchTimer();
    Task<> TimeOut();
    void SetPaused(bool paused);
    Task<> WaitWhilePaused();
    Task<> WaitRealtimeUnpaused(float seconds);

    void StartBotTurnIfNeeded();
    Task<> BotTurn(int token);
    std::vector<PieceSnapshot> Snapshot() const;

    void EndMatch(const std::string& winnerColor, const std::string& reason);
    MatchSummary Summary(const std::string& reason) const;
    void SetPlayerTurn(bool on);
    void UpdateTurnText();
    void UpdateQueenHighlight();
    void UpdateQueenBadges();
    void UpdateCounts();
    std::string TurnBanner() const;
    void Banner(const std::string& message);

    std::vector<Subscription> _subscriptions;
    bool _vsBot = false;
    Difficulty _level = Difficulty::Hard;
    bool _simDoneWaiting = false;  // a shot settled while paused
    std::unique_ptr<PracticeBotPlanner> _planner;
    std::unique_ptr<PracticeLookaheadBot> _lookahead;  // Master: simulates the planner's best shots
    int _botToken = 0;
    bool _botTurnRunning = false;
    std::map<std::string, std::string> _colorByName;
    std::map<std::string, Ref<GameObject>> _pieceByName;
    std::vector<std::string> _order;  // identifiers in the order they were collected
    int _totalWhite = 0, _totalBlack = 0;
    int _pocketedWhite = 0, _pocketedBlack = 0;
    int _prePocketedWhite = 0, _prePocketedBlack = 0;
    bool _queenPendingCover = false;
    std::string _queenPocketedBy;
    bool _queenAlreadyCovered = false;
    std::string _currentColor{PieceColors::White};
    std::vector<PocketEvent> _events;
    ShotRecorder _recorder;  // the running shot, for the replay
    std::vector<ShotRecorder::Piece> _recorderPieces;
    bool _strikerFoul = false;
    bool _matchOver = false;
    std::string _winner;
    CoroutineId _timerWatch = 0;
    bool _timerRunning = false;
    bool _timedOut = false;
    float _turnRemaining = 30;
    int _shots = 0;
    double _startTime = 0, _endTime = -1;
    std::mt19937 _rng{std::random_device{}()};
};

}  // namespace carrom

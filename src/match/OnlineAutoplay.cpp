/*
 * Plays the local player's online turns from a check made each frame. Update starts one coroutine
 * at a time: PlayShot while the turn is ours, or Finish once the state says the match is over.
 * PlayShot plans in the planner's own orientation, turns the answer back to the real board and
 * acts it out on the striker as gestures. _busy keeps a second shot from starting during the
 * first, and _reported stops all further work by this component.
 */
#include "match/OnlineAutoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "board/BoardVocabulary.h"
#include "board/SceneQuery.h"
#include "board/StrikerController.h"
#include "board/StrikerGesture.h"
#include "match/GameStateManager.h"
#include "match/NetManager.h"
#include "platform/app/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/render/Camera.h"
#include "practice/PracticeBotPlanner.h"

namespace carrom {
namespace {

// Only white and black trade places; another colour, or an empty string, comes back unchanged.
std::string Swap(const std::string& color) {
    if (color == PieceColors::White) return std::string(PieceColors::Black);
    if (color == PieceColors::Black) return std::string(PieceColors::White);
    return color;
}

}  // namespace

OnlineAutoplay* OnlineAutoplay::Install() {
    GameObject* g = GameObject::Create("OnlineAutoplay");
    DontDestroyOnLoad(g);
    return g->AddComponent<OnlineAutoplay>();
}

// An empty winner id means nobody won, so it is tested before the comparison with our own session
// id.
std::string OnlineAutoplay::ResultLine(const CarromState& s, const std::string& me, int shots) {
    const char* result = s.winnerId.empty() ? "voided" : s.winnerId == me ? "won" : "lost";
    return fmt::format("online match: result={} mode={} shots={}", result, s.gameMode, shots);
}

// The server's state has to name us as the current player and the local board has to be ready too,
// neither frozen nor replaying a streamed shot. Without a net manager or a state the answer is
// false.
bool OnlineAutoplay::MyTurn(const GameStateManager& gsm) const {
    const CarromState* s = NetManager::Instance ? NetManager::Instance->LatestState() : nullptr;
    return s && s->phase == "playing" && !s->paused && gsm.PlayerTurn() && gsm.PiecesReady() &&
           s->currentTurn == gsm.MySessionId() && !gsm.Frozen() && !gsm.IsPlayingStreamedShot();
}

void OnlineAutoplay::Update() {
    GameStateManager* gsm = GameStateManager::Instance;
    NetManager* net = NetManager::Instance;
    if (!gsm || !net || _busy || _reported) return;
    if (_gsm.get() != gsm) {
        // A different manager means a different board, so the planner measured on the old one is
        // dropped and PlayShot measures again.
        _gsm = gsm;
        _planner.reset();
    }
    const CarromState* s = net->LatestState();
    if (s && s->phase == "finished" && gsm->PiecesReady()) {
        // Set before the coroutine starts, so later frames return early and the result is reported
        // once.
        _reported = true;
        StartCoroutine(Finish(ResultLine(*s, gsm->MySessionId(), gsm->OwnShotsReported())));
        return;
    }
    if (MyTurn(*gsm) && gsm->StrikerPositioning()) {
        _busy = true;
        StartCoroutine(PlayShot());
    }
}

Task<> OnlineAutoplay::Finish(std::string line) {
    // The last shot's replay and snap first: the final board is then the server's.
    for (int i = 0; i < 300; ++i) {
        // Looked up again each frame because the manager can go away during the wait. The
        // 300-frame cap keeps an unfinished replay from holding the result back forever.
        GameStateManager* gsm = _gsm.get();
        if (!gsm || (!gsm->IsPlayingStreamedShot() && !gsm->Busy())) break;
        co_await NextFrame();
    }
    co_await WaitForSeconds(0.6);
    if (GameStateManager* gsm = _gsm.get()) gsm->LogBoardCheck("final");
    if (report)
        report(line);
    else
        std::printf("%s\n", line.c_str()), std::fflush(stdout);
    Log::Info("{}", "[Autoplay] " + line);
    if (!quitAtEnd) co_return;
    co_await WaitForSecondsRealtime(0.5);
    if (NetManager::Instance) {
        NetManager::Instance->MarkGameOverHandled();
        NetManager::Instance->LeaveRoom();
    }
    co_await WaitForSecondsRealtime(0.3);
    if (Application* app = Application::Instance) app->Quit(0);
}

void OnlineAutoplay::ConfigurePlanner(const StrikerController& striker) {
    _planner = std::make_unique<PracticeBotPlanner>(skill);
    std::vector<Vector2> pockets;
    for (GameObject* p : FindObjectsWithTag(Tags::Pocket)) pockets.push_back(p->transform().position().xy());
    std::optional<float> coinR, strikerR;
    if (GameObject* coin = FindObjectWithTag(Tags::White))
        if (auto* c = coin->GetComponent<CircleCollider2D>()) coinR = c->worldRadius();
    if (auto* c = striker.GetComponent<CircleCollider2D>()) strikerR = c->worldRadius();
    float half = 0;
    // The largest pocket coordinate on either axis, plus 0.32, becomes the planner's last measure:
    // pockets at ±2 give 2.32. Without pockets, half stays 0 and no value is passed.
    for (Vector2 p : pockets) half = std::max({half, std::fabs(p.x), std::fabs(p.y)});
    _planner->SetBoardGeometry(coinR, strikerR, pockets, striker.MaxForceMagnitude(),
                               half > 0 ? std::optional<float>(half + 0.32f) : std::nullopt);
    // Made positive because the planner shoots from the top; Plan turns the board when our
    // baseline is the bottom one.
    _planner->SetStrikerBaseline(std::fabs(striker.BaselineY()));
    _planner->SetSliderReach(striker.SliderMaxValue());
}

// The planner plays black from the top baseline: from the bottom baseline the board is turned
// half a turn, and a white player's colours are swapped.
PlannedShot OnlineAutoplay::Plan(const GameStateManager& gsm, const CarromState& s,
                                 const StrikerController& striker) {
    bool turned = striker.BaselineY() < 0;
    bool swapped = gsm.MyColor() == PieceColors::White;
    std::vector<PieceSnapshot> pieces;
    for (const PieceState& p : s.pieces) {
        GameObject* g = gsm.Piece(p.id);
        if (!g) continue;
        // The position comes from the scene object, not from the state entry, and a piece without
        // an object is left out.
        Vector2 at = g->transform().position().xy();
        std::string color = swapped ? Swap(p.color) : p.color;
        // Half a turn negates both coordinates, so a piece at (1, -2) is planned at (-1, 2). An
        // inactive object stays in the list, marked by the last field.
        pieces.push_back({p.id, turned ? -at : at, color, !g->activeSelf()});
    }
    _planner->SetSnapshot(std::move(pieces));
    std::string holder;
    if (const PlayerState* owner = s.players.Find(s.queenPocketedBy))
        holder = swapped ? Swap(owner->assignedColor) : owner->assignedColor;
    PlannedShot shot = _planner->Plan(BotQueenContext{s.queenPocketed, s.queenPendingCover, holder});
    // The same half turn again leads back to the real board, for the position and the force alike.
    if (turned) shot = {-shot.pos, -shot.force};
    return shot;
}

Task<> OnlineAutoplay::PlayShot() {
    // Clears _busy on every way out, early returns included; left set, it would keep Update from
    // starting another turn.
    struct Done {
        bool& busy;
        ~Done() { busy = false; }
    } done{_busy};
    co_await WaitForSeconds(thinkSeconds);
    GameStateManager* gsm = _gsm.get();
    StrikerController* striker = gsm ? gsm->Striker() : nullptr;
    Camera* camera = Camera::main();
    const CarromState* s = NetManager::Instance ? NetManager::Instance->LatestState() : nullptr;
    // The turn or the board may have changed during the pause, so everything is checked anew and
    // the plan uses the state read after it.
    if (!gsm || !striker || !camera || !s || !MyTurn(*gsm) || !gsm->StrikerPositioning()) co_return;
    if (!_planner) ConfigurePlanner(*striker);
    PlannedShot shot = Plan(*gsm, *s, *striker);

    // Counts 60 frames to the second, with at least 3: 0.5 s gives 30, while 0.04 s gives 2 and is
    // raised to 3.
    const int frames = std::max(3, static_cast<int>(gestureSeconds * 60));
    co_await StrikerGesture::Place(*striker, shot.pos.x, frames);
    gsm = _gsm.get();
    // The slide took several frames, so the turn is checked once more. Giving up here leaves
    // Update free to plan a fresh shot.
    if (!gsm || !MyTurn(*gsm) || !gsm->StrikerPositioning() || striker->blocked()) co_return;
    co_await StrikerGesture::Shoot(*striker, shot.force, frames);
    ++_strikes;
    co_await WaitForSeconds(0.3);
}

}  // namespace carrom

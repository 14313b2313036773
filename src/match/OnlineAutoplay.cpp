#include "match/OnlineAutoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "board/BoardVocabulary.h"
#include "board/SceneQuery.h"
#include "board/StrikerController.h"
#include "match/GameStateManager.h"
#include "match/NetManager.h"
#include "platform/app/Application.h"
#include "platform/app/InputEvent.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "practice/PracticeBotPlanner.h"

namespace carrom {
namespace {

void Push(InputEventType type, Vector2 screen) {
    InputEvent e;
    e.type = type;
    e.x = screen.x;
    e.y = screen.y;
    if (Application* app = Application::Instance) app->PushEvent(e);
}

Vector2 Centre(const RectTransform& rt) {
    UIFrame f = rt.ScreenFrame();
    return f.Rotate(f.rect.center());
}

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

std::string OnlineAutoplay::ResultLine(const CarromState& s, const std::string& me, int shots) {
    const char* result = s.winnerId.empty() ? "voided" : s.winnerId == me ? "won" : "lost";
    return fmt::format("online match: result={} mode={} shots={}", result, s.gameMode, shots);
}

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
        _gsm = gsm;
        _planner.reset();
    }
    const CarromState* s = net->LatestState();
    if (s && s->phase == "finished" && gsm->PiecesReady()) {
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
    for (Vector2 p : pockets) half = std::max({half, std::fabs(p.x), std::fabs(p.y)});
    _planner->SetBoardGeometry(coinR, strikerR, pockets, striker.MaxForceMagnitude(),
                               half > 0 ? std::optional<float>(half + 0.32f) : std::nullopt);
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
        Vector2 at = g->transform().position().xy();
        std::string color = swapped ? Swap(p.color) : p.color;
        pieces.push_back({p.id, turned ? -at : at, color, !g->activeSelf()});
    }
    _planner->SetSnapshot(std::move(pieces));
    std::string holder;
    if (const PlayerState* owner = s.players.Find(s.queenPocketedBy))
        holder = swapped ? Swap(owner->assignedColor) : owner->assignedColor;
    PlannedShot shot = _planner->Plan(BotQueenContext{s.queenPocketed, s.queenPendingCover, holder});
    if (turned) shot = {-shot.pos, -shot.force};
    return shot;
}

Task<> OnlineAutoplay::Drag(Vector2 from, Vector2 to, int steps, bool release) {
    Push(InputEventType::PointerDown, from);
    co_await NextFrame();
    for (int i = 1; i <= steps; ++i) {
        Push(InputEventType::PointerMove, from + (to - from) * (static_cast<float>(i) / steps));
        co_await NextFrame();
    }
    if (release) {
        Push(InputEventType::PointerUp, to);
        co_await NextFrame();
    }
}

Task<> OnlineAutoplay::PlayShot() {
    struct Done {
        bool& busy;
        ~Done() { busy = false; }
    } done{_busy};
    co_await WaitForSeconds(thinkSeconds);
    GameStateManager* gsm = _gsm.get();
    StrikerController* striker = gsm ? gsm->Striker() : nullptr;
    Camera* camera = Camera::main();
    const CarromState* s = NetManager::Instance ? NetManager::Instance->LatestState() : nullptr;
    if (!gsm || !striker || !camera || !s || !MyTurn(*gsm) || !gsm->StrikerPositioning()) co_return;
    if (!_planner) ConfigurePlanner(*striker);
    PlannedShot shot = Plan(*gsm, *s, *striker);

    const int frames = std::max(3, static_cast<int>(gestureSeconds * 60));
    Slider* slider = striker->slider.get();
    RectTransform* knob = slider ? slider->handleRect.get() : nullptr;
    for (int attempt = 0; knob && attempt < 4; ++attempt) {
        float x = std::clamp(
            shot.pos.x + (attempt == 0 ? 0.0f : (attempt % 2 ? 0.35f : -0.35f) * ((attempt + 1) / 2)),
            slider->minValue, slider->maxValue);
        Vector2 grab = Centre(*knob);
        Vector2 target{camera->WorldToScreenPoint({x, striker->BaselineY()}).x, grab.y};
        co_await Drag(grab, target, frames / 2, true);
        co_await NextFrame();
        if (!striker->blocked()) break;
    }
    gsm = _gsm.get();
    if (!gsm || !MyTurn(*gsm) || !gsm->StrikerPositioning() || striker->blocked()) co_return;

    Vector2 at = striker->transform().position().xy();
    Vector2 pull = shot.force / std::max(striker->strikerSpeed, 0.01f);
    if (pull.magnitude() <= striker->cancelZoneRadius + 0.05f)
        pull = pull.normalized() * (striker->cancelZoneRadius + 0.1f);
    Vector2 press = camera->WorldToScreenPoint(at);
    Vector2 finger = camera->WorldToScreenPoint(at - pull);
    co_await Drag(press, finger, frames, true);
    ++_strikes;
    co_await WaitForSeconds(0.3);
}

}  // namespace carrom

// The online match on the real board (BoardLayout's pieces, pockets and striker):
//   BM_ShotRecordTypical   a full-power break recorded step by step; counters: the encoded record's
//                          bytes (budget 4 KB) and the recorder's cost per physics step (budget 2 us)
//   BM_ReplayFrame         one frame of that record played back on the watcher's board, its
//                          sounds left out (budget 50 us)
//   BM_ApplyTurnState      GameStateManager::Apply of one turn's state on the full board (budget 20 us)
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

#include "board/BoardFriction.h"
#include "board/BoardLayout.h"
#include "board/BoardTurnState.h"
#include "board/PhysicsManager.h"
#include "board/StrikerController.h"
#include "match/CarromState.h"
#include "match/GameStateManager.h"
#include "match/ShotPlayer.h"
#include "match/ShotRecorder.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

namespace carrom {
namespace {

// Boards are built on the process-wide engine and driven in steps of 0.02 s. Fresh sets up a board
// and RecordBreak shoots on it while a ShotRecorder samples each step; the resulting record is
// either measured or handed to a ShotPlayer on the same board. The turn-state benchmark builds its
// own scene instead, adding a GameStateManager. Engine, scheduler, clock and
// PhysicsManager::Instance are shared by all of this, so one board is in use at a time and each
// benchmark ends by resetting the engine.
constexpr double kStep = 0.02;

// The scene is registered again on each call because its builder writes into this call's local
// parts. SwitchTo has to run that builder before the pieces are read and registered with the
// physics watch.
BoardParts Fresh() {
    Engine::Get().Reset();
    BoardParts parts;
    SceneManager::Register("BenchBoard", [&parts] { parts = BoardLayout::Build(); });
    Engine::Get().SwitchTo("BenchBoard");
    for (GameObject* g : parts.pieces) parts.physics->RegisterPiece(g->GetComponent<Rigidbody2D>());
    parts.physics->RegisterStriker(parts.striker->body());
    // One frame lets the components start before a shot is played.
    Engine::Get().Frame(kStep);
    return parts;
}

// Advances the simulation without the per-frame logic of the other objects. Friction acts before
// the world step, and fixed waits resume after it while inFixedStep is still set. The flag drops
// before the ordinary scheduler tick; the physics watch depends on these waits to notice that the
// shot is over.
void Step() {
    Time::inFixedStep = true;
    Time::fixedTime += kStep;
    PhysicsManager::Instance->GetComponent<BoardFriction>()->FixedUpdate();
    PhysicsWorld::Get().Step(static_cast<float>(kStep));
    Scheduler::Get().ResumeFixedWaits();
    Time::inFixedStep = false;
    Scheduler::Get().Tick(kStep);
}

// tickSeconds adds up the time inside ShotRecorder::Tick alone, and ticks is the number of calls
// it is averaged over.
struct Recorded {
    ShotReplayData record;
    double tickSeconds = 0;
    int ticks = 0;
};

// The break, recorded as the shooter's controller does.
Recorded RecordBreak(BoardParts& parts) {
    std::vector<std::string> ids;
    // All names are stored before any address is taken below: a later push_back could move the
    // strings and leave the recorder's pointers dangling.
    for (GameObject* g : parts.pieces) ids.push_back(g->name());
    std::vector<ShotRecorder::Piece> pieces;
    for (size_t i = 0; i < parts.pieces.size(); ++i)
        pieces.push_back({&ids[i], parts.pieces[i], parts.pieces[i]->GetComponent<Rigidbody2D>()});
    // Only dynamic bodies respond to being hit, so this has to come before the impulse.
    for (GameObject* g : parts.pieces) g->GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Dynamic);
    ShotRecorder recorder;
    recorder.Begin();
    parts.striker->body()->AddForce({0, BoardValues::MaxForce}, ForceMode2D::Impulse);
    parts.physics->StartWatching();
    Recorded out;
    // The cap ends a shot that never settles after 1000 steps, which is 20 simulated seconds.
    for (int steps = 0; parts.physics->IsSimulating() && steps < 1000; ++steps) {
        Step();
        // The clock starts after the physics step, so the sum holds the recorder's cost and none
        // of the simulation's.
        auto t0 = std::chrono::steady_clock::now();
        recorder.Tick(pieces, &parts.striker->transform(), parts.striker->body(), false,
                      static_cast<float>(kStep));
        out.tickSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++out.ticks;
    }
    out.record = *recorder.EndAndBuild(pieces, &parts.striker->transform());
    return out;
}

// The manual time covers the whole recorded break but not the building of the board. The counters
// are computed after the loop and describe the last iteration's record.
void BM_ShotRecordTypical(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Recorded r;
    for (auto _ : state) {
        BoardParts parts = Fresh();
        auto start = std::chrono::steady_clock::now();
        r = RecordBreak(parts);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["record_bytes"] = static_cast<double>(r.record.ToPayload().Encode().size());
    state.counters["moving_pieces"] = static_cast<double>(r.record.pieceIds.size());
    state.counters["duration_s"] = r.record.duration;
    // Average per step in microseconds: 0.0003 s over 200 ticks gives 1.5. The max avoids dividing
    // by zero when no step ran.
    state.counters["tick_us"] = r.tickSeconds / std::max(1, r.ticks) * 1e6;
    Engine::Get().Reset();
}

// The break is simulated once, before the loop, so iterations measure playback only.
void BM_ReplayFrame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    BoardParts parts = Fresh();
    ShotReplayData record = RecordBreak(parts).record;
    // Sounds are the audio module's: without frames the null backend's voices would only pile up.
    record.st.clear(), record.snd.clear(), record.sspd.clear();
    // The break has scattered the pieces, so the board is reset before its playback starts.
    BoardLayout::ResetPieces(parts);
    std::unordered_map<std::string, GameObject*> byId;
    for (GameObject* g : parts.pieces) byId[g->name()] = g;
    ShotPlayer player;
    ShotPlayer::Host host;
    // Finds pieces by object name, the same ids RecordBreak stored; an unknown id gives null.
    host.piece = [&](const std::string& id) {
        auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second;
    };
    const float frame = 1.0f / 60;
    for (auto _ : state) {
        // A finished playback starts over inside the timed loop, so its Begin is part of the
        // average. A 4 s record would restart about every 240 iterations.
        if (!player.IsActive()) player.Begin(record, host);
        benchmark::DoNotOptimize(player.Render(frame, parts.striker->gameObject()));
    }
    Engine::Get().Reset();
}

// Takes piece positions from the live board and fixes everything else, so two states built from an
// unchanged board differ only in whose turn it is.
CarromState TurnState(const BoardParts& parts, const std::string& turn) {
    CarromState s;
    PlayerState me, them;
    me.id = "me", me.team = 0, me.assignedColor = "white", me.colorAssigned = true;
    them.id = "them", them.team = 1, them.assignedColor = "black", them.colorAssigned = true;
    s.players.Set("me", me);
    s.players.Set("them", them);
    for (GameObject* g : parts.pieces) {
        PieceState p;
        p.id = g->name();
        Vector3 at = g->transform().position();
        p.x = at.x, p.y = at.y;
        s.pieces.push_back(p);
    }
    s.phase = "playing";
    s.currentTurn = turn;
    s.colorsAssigned = true;
    return s;
}

void BM_ApplyTurnState(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Engine::Get().Reset();
    BoardParts parts;
    GameStateManager* gsm = nullptr;
    SceneManager::Register("BenchMatch", [&] {
        parts = BoardLayout::Build();
        GameObject* g = GameObject::Create("GameStateManager");
        gsm = g->AddComponent<GameStateManager>();
        // The references are set inside the scene builder, before the first frame runs.
        gsm->playerStriker = parts.striker;
        gsm->turnState = parts.turn;
    });
    Engine::Get().SwitchTo("BenchMatch");
    Engine::Get().Frame(kStep);
    CarromState mine = TurnState(parts, "me"), theirs = TurnState(parts, "them");
    // Starting from "mine" makes the first applied state, "theirs", a real change of turn.
    gsm->Init("me", mine);
    Engine::Get().Frame(kStep);
    bool flip = false;
    // Each state hands the turn over; the frames between them (untimed) run what it started.
    for (auto _ : state) {
        // flip toggles before it is read: theirs, mine, theirs and so on, so no state is applied
        // twice running.
        const CarromState& next = (flip = !flip) ? theirs : mine;
        auto start = std::chrono::steady_clock::now();
        gsm->Apply(next);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        for (int i = 0; i < 3; ++i) Engine::Get().Frame(kStep);
    }
    Engine::Get().Reset();
}

BENCHMARK(BM_ShotRecordTypical)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReplayFrame)->Unit(benchmark::kMicrosecond);
// The count is fixed because the three untimed frames per iteration don't show in the manual time
// by which the library would otherwise choose it.
BENCHMARK(BM_ApplyTurnState)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
}  // namespace carrom

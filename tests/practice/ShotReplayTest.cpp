// The last shot replayed on demand on the practice board: played over copies at both speeds,
// the pocket order listed, and the real board bit for bit as it was, no body moved meanwhile.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "board/StrikerController.h"
#include "match/ReplayControl.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "practice/PracticeSceneFixture.h"

namespace carrom::test {
namespace {

// Everything of one body's object that a replay could disturb, compared bit for bit.
struct BodyState {
    std::string name;
    bool active = false;
    Vector3 position;
    float eulerZ = 0;
    Vector2 scale, bodyPosition, velocity;
    float angularVelocity = 0;
    RigidbodyType2D type = RigidbodyType2D::Dynamic;
    bool collidersEnabled = false;
    // Holds one entry for each sprite renderer found on the object and its children, so the length
    // can differ from object to object.
    std::vector<Color> colors;

    // Floats are compared through their bytes. Unlike ==, this tells 0.0 from -0.0 and takes a NaN
    // as equal to the same NaN. The colour counts are compared before the last memcmp, which would
    // otherwise read past the end of a shorter vector.
    bool operator==(const BodyState& o) const {
        auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
        return name == o.name && active == o.active && same(position, o.position) && same(eulerZ, o.eulerZ) &&
               same(scale, o.scale) && same(bodyPosition, o.bodyPosition) && same(velocity, o.velocity) &&
               same(angularVelocity, o.angularVelocity) && type == o.type &&
               collidersEnabled == o.collidersEnabled && colors.size() == o.colors.size() &&
               std::memcmp(colors.data(), o.colors.data(), colors.size() * sizeof(Color)) == 0;
    }
};

// Names the objects whose state differs, for the failure message.
std::string Differences(const std::vector<BodyState>& a, const std::vector<BodyState>& b) {
    std::string out;
    // Entries are paired by index, which works because both lists come from Board() and so hold
    // the same objects in the same order. An empty result means that no pair differs.
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (!(a[i] == b[i])) out += " " + a[i].name;
    return out;
}

class ShotReplay : public PracticeScreen {
protected:
    // Opens the scene without the bot, so no bot shot can start while a replay is being watched.
    void SetUp() override {
        Open(false);
        // A turn that runs out closes an open replay, as the new-turn test shows, so the clock is
        // off while several runs are played through. That test switches it back on.
        match->timerEnabled = false;
        replay = ReplayControl::Instance;
        ASSERT_NE(replay, nullptr);
    }

    // Lists the pieces in match order with the striker last. Inactive pieces are not filtered out,
    // so an object keeps its index from one snapshot to the next.
    std::vector<GameObject*> Bodies() const {
        std::vector<GameObject*> out;
        for (const std::string& id : match->PieceOrder()) out.push_back(Piece(id));
        out.push_back(Striker()->gameObject());
        return out;
    }
    std::vector<BodyState> Board() const {
        std::vector<BodyState> out;
        for (GameObject* g : Bodies()) {
            BodyState s;
            s.name = g->name();
            s.active = g->activeSelf();
            s.position = g->transform().position();
            s.eulerZ = g->transform().eulerZ();
            s.scale = g->transform().localScale();
            // The body is recorded besides the transform, because a replay could disturb one and
            // leave the other as it was.
            auto* rb = g->GetComponent<Rigidbody2D>();
            s.bodyPosition = rb->position();
            s.velocity = rb->velocity();
            s.angularVelocity = rb->angularVelocity();
            s.type = rb->bodyType();
            s.collidersEnabled = g->GetComponent<Collider2D>()->enabled();
            for (SpriteRenderer* r : g->GetComponentsInChildren<SpriteRenderer>(true))
                s.colors.push_back(r->color);
            out.push_back(s);
        }
        return out;
    }
    // What the Box2D bodies say, every step of a replay.
    std::vector<Vector2> BodyPositions() const {
        std::vector<Vector2> out;
        for (GameObject* g : Bodies()) out.push_back(g->GetComponent<Rigidbody2D>()->position());
        return out;
    }

    // Clicks through the real pointer routing, at the centre of the element's frame on the screen.
    // Press and release each get a frame of their own, so the UI sees two separate events. An
    // unknown path fails the test and returns before any press.
    void ClickOn(const std::string& path) {
        GameObject* g = app->Find(path);
        ASSERT_NE(g, nullptr) << path;
        UIFrame f = g->GetComponent<RectTransform>()->ScreenFrame();
        Vector2 p = f.Rotate(f.rect.center());
        app->PointerDown(p.x, p.y);
        app->Step();
        app->PointerUp(p.x, p.y);
        app->Step();
    }
    // A full-power shot straight up the board through the pointer, until it is judged and the
    // next turn's striker stands still.
    void PlayAShot() {
        // Works for the first shot of a match only, since the wait below looks for a shot count of
        // exactly 1.
        ASSERT_TRUE(app->StepUntil([&] { return match->StrikerPositioning(); }, 2));
        Vector2 at = Striker()->transform().position().xy();
        PointerDownAt(at);
        app->Step();
        // The pull reaches its full length in four equal moves: the offsets are (0.01, -0.75),
        // (0.02, -1.5), (0.03, -2.25) and (0.04, -3). The pointer goes down the board and the
        // striker is shot the opposite way.
        for (int i = 1; i <= 4; ++i) {
            PointerMoveTo(at + Vector2{0.04f, -3.0f} * (i / 4.0f));
            app->Step();
        }
        PointerUpAt(at + Vector2{0.04f, -3.0f});
        app->Step();
        ASSERT_TRUE(app->StepUntil([&] { return match->ShotsPlayed() == 1; }, 10));
        app->StepSeconds(2);  // the striker's entrance and the last falls end
    }
    std::string Title() const { return replay->titleText->text; }
    // Steps until the replay has played to its end; the game seconds it took.
    double PlayToEnd(const std::vector<Vector2>& bodies, bool& bodyMoved, bool& copiesMoved) {
        // Needs an open replay, whose copies hang under this root. The two flags are only ever set
        // here, so the caller passes them in as false.
        GameObject* copies = app->Find(ReplayControl::BoardRootName);
        EXPECT_NE(copies, nullptr);
        std::vector<Vector3> start;
        for (auto& c : copies->children()) start.push_back(c->transform().position());
        double t = 0;
        // The cap of 30 game seconds ends the loop if the replay never stops; the caller's check
        // of the time taken then fails.
        while (replay->IsPlaying() && t < 30) {
            app->Step();
            t += app->frameTime;
            if (BodyPositions() != bodies) bodyMoved = true;
            // The copies are also read after the step that ends the replay, so they must outlive
            // its end and keep their order under the root. They go away when the replay is closed.
            for (size_t i = 0; i < start.size(); ++i)
                if (copies->children()[i]->transform().position() != start[i]) copiesMoved = true;
        }
        return t;
    }

    ReplayControl* replay = nullptr;
};

// Plays one real shot, waits for full rest, takes a snapshot, then runs the replay four times and
// compares the board with that snapshot after each run and once more after closing.
TEST_F(ShotReplay, PlaysTheShotTwiceAtBothSpeedsAndLeavesTheBoardBitEqual) {
    EXPECT_FALSE(app->Find("HUD/ReplayButton")->GetComponent<Button>()->IsInteractable())
        << "nothing to replay before the first shot";
    PlayAShot();
    ASSERT_TRUE(replay->HasShot());
    const float duration = replay->KeptShot()->duration;
    ASSERT_GT(duration, 0.5f);
    // Spinning pieces turn on by themselves: compare a board at full rest.
    ASSERT_TRUE(app->StepUntil(
        [&] {
            // Only active objects have to be at rest. Both speeds must be exactly zero, because
            // the later comparison has no tolerance.
            for (GameObject* g : Bodies())
                if (auto* rb = g->GetComponent<Rigidbody2D>();
                    g->activeSelf() && (rb->velocity() != Vector2{} || rb->angularVelocity() != 0))
                    return false;
            return true;
        },
        15));
    const std::vector<BodyState> before = Board();
    const std::vector<Vector2> bodies = BodyPositions();
    const int shots = match->ShotsPlayed(), white = match->PocketedWhite(), black = match->PocketedBlack();

    ClickOn("HUD/ReplayButton");
    ASSERT_TRUE(replay->IsOpen());
    EXPECT_FALSE(app->Find("HUD/ReplayButton")->activeSelf());
    struct Run {
        const char* button;
        float speed;
        const char* title;
    };
    // The first run has no button, since opening the replay already starts it at normal speed. The
    // others press a speed button after the previous run has ended, which also shows that such a
    // press starts the shot again from its beginning.
    const Run runs[] = {{nullptr, 1, "Replay · normal speed"},
                        {"HUD/ShotReplay/Card/Half", 0.5f, "Replay · half speed"},
                        {"HUD/ShotReplay/Card/Normal", 1, "Replay · normal speed"},
                        {"HUD/ShotReplay/Card/Half", 0.5f, "Replay · half speed"}};
    for (const Run& run : runs) {
        SCOPED_TRACE(run.title);
        if (run.button) ClickOn(run.button);
        ASSERT_TRUE(replay->IsPlaying());
        EXPECT_EQ(Title(), run.title);
        bool bodyMoved = false, copiesMoved = false;
        double took = PlayToEnd(bodies, bodyMoved, copiesMoved);
        EXPECT_FALSE(bodyMoved) << "no physics body moves during a replay";
        EXPECT_TRUE(copiesMoved) << "the copies play the shot";
        // A shot of 3 s should take 3 s at speed 1 and 3 / 0.5 = 6 s at half speed, within 0.1 s
        // either way.
        EXPECT_NEAR(took, duration / run.speed, 0.1);
        EXPECT_EQ(Title(), "Replay · end of the shot");
        EXPECT_EQ(Differences(Board(), before), "");
    }
    ClickOn("HUD/ShotReplay/Card/Close");
    app->Step();
    EXPECT_FALSE(replay->IsOpen());
    EXPECT_EQ(app->Find(ReplayControl::BoardRootName), nullptr) << "the copies are gone";
    EXPECT_EQ(Differences(Board(), before), "") << "the board is bit for bit what it was";
    // A replayed shot must not be counted or scored again.
    EXPECT_EQ(match->ShotsPlayed(), shots);
    EXPECT_EQ(match->PocketedWhite(), white);
    EXPECT_EQ(match->PocketedBlack(), black);
}

TEST_F(ShotReplay, ListsThePocketOrderOfTheShot) {
    // With the other pieces gone, nothing can stand in the way of the two falls or add a third
    // one.
    ClearBoardBut({"piece_0", "piece_1"});
    // White has 1.23 * 1.414 = 1.74 units to go at speed 6, about 0.29 s without friction; the
    // queen has 1.43 * 1.414 = 2.02 units at speed 5, about 0.40 s. That gap fixes the order of
    // the falls.
    Send(Piece("piece_1"), {2.6f, 2.6f}, {3.83f, 3.83f}, 6);    // white, the nearer fall
    Send(Piece("piece_0"), {-2.4f, 2.4f}, {-3.83f, 3.83f}, 5);  // then the queen
    // No striker is launched here: the pieces already have their speed when the watch starts.
    ASSERT_TRUE(PlayShotUntilSettled());
    ASSERT_TRUE(replay->HasShot());
    // Checks the order the rules logged first, so that a wrong replay text cannot be blamed on the
    // shot itself. The piece logged as red is the one the replay lists as the queen.
    bool judged = false;
    for (const LogLine& l : app->log().Lines())
        judged = judged || l.text.find("Shot events: [white, red]") != std::string::npos;
    ASSERT_TRUE(judged) << "the rules saw both falls in this order";
    app->StepSeconds(1);
    ClickOn("HUD/ReplayButton");
    EXPECT_EQ(replay->pocketText->text, "Pocketed: White, Queen");
}

TEST_F(ShotReplay, ANewTurnCancelsTheReplayAndTheStrikerTakesNoPressMeanwhile) {
    match->timerEnabled = true;
    // Set before the shot, so that the turn following it is already a short one.
    match->turnTimeSeconds = 4;
    PlayAShot();
    const std::vector<Vector2> bodies = BodyPositions();
    ClickOn("HUD/ReplayButton");
    ClickOn("HUD/ShotReplay/Card/Half");
    ASSERT_TRUE(replay->IsPlaying());

    // A press on the striker meets the replay's panel, not the striker.
    Vector2 at = Striker()->transform().position().xy();
    // This is the same kind of press, pull and release that launches the striker in PlayAShot, so
    // only the open panel keeps it from becoming a shot.
    PointerDownAt(at);
    app->Step();
    PointerMoveTo(at + Vector2{0, -2});
    app->Step();
    PointerUpAt(at + Vector2{0, -2});
    app->Step(3);
    EXPECT_FALSE(PhysicsManager::Instance->IsSimulating());
    EXPECT_EQ(BodyPositions(), bodies);

    // The limit of 8 s is twice the turn time, so the turn must end by itself while the replay is
    // open.
    const std::string mover = match->CurrentColor();
    ASSERT_TRUE(app->StepUntil([&] { return match->CurrentColor() != mover; }, 8)) << "the turn runs out";
    EXPECT_FALSE(replay->IsOpen());
    EXPECT_FALSE(replay->IsPlaying());
    app->Step();
    EXPECT_EQ(app->Find(ReplayControl::BoardRootName), nullptr);
    EXPECT_TRUE(replay->HasShot()) << "the shot can still be replayed";
}

// Sends the same key twice: the first press is used up by the open replay, and the second, with
// nothing left to close, brings up the exit question.
TEST_F(ShotReplay, TheBackKeyClosesAnOpenReplayBeforeItAsksToLeave) {
    PlayAShot();
    ClickOn("HUD/ReplayButton");
    ASSERT_TRUE(replay->IsPlaying());
    app->Key(KeyCode::Escape);
    app->Step(2);
    EXPECT_FALSE(replay->IsOpen());
    EXPECT_EQ(app->Find(ReplayControl::BoardRootName), nullptr);
    EXPECT_FALSE(match->exitConfirmPanel->activeSelf()) << "the first back only closes the replay";
    app->Key(KeyCode::Escape);
    app->Step();
    EXPECT_TRUE(match->exitConfirmPanel->activeSelf());
}

}  // namespace
}  // namespace carrom::test

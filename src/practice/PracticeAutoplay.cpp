/*
 * Plays practice matches unattended by checking the match manager on each update and starting one
 * coroutine at a time. When the mover may place the striker, a shot is planned in the planner's
 * view of the board and carried out as slider and pull gestures; when the match is over, the
 * result is reported once and the play-again button is clicked, or the program quits. _busy keeps
 * the two from overlapping: it is set before a coroutine starts and cleared at its end, except
 * when quitting. The planner is rebuilt for each new match manager.
 */
#include "practice/PracticeAutoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <fmt/format.h>

#include "board/BoardVocabulary.h"
#include "board/SceneQuery.h"
#include "board/StrikerController.h"
#include "board/StrikerGesture.h"
#include "platform/app/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "practice/PracticeGameOverUI.h"
#include "practice/PracticeMatchManager.h"

namespace carrom {
namespace {

// Leaves values other than White and Black as they are, so red and an empty "pocketed by" pass
// through the change of view.
std::string Mirror(const std::string& color) {
    if (color == PieceColors::White) return std::string(PieceColors::Black);
    if (color == PieceColors::Black) return std::string(PieceColors::White);
    return color;
}

// The rectangle is given before the frame's rotation, so its centre is rotated to get the point
// the pointer must hit.
Vector2 Centre(const RectTransform& rt) {
    UIFrame f = rt.ScreenFrame();
    return f.Rotate(f.rect.center());
}

}  // namespace

// The match is exact and case-sensitive: "Master" parses, "master" gives nullopt, and the caller
// decides what to do then.
std::optional<AutoplayStyle> ParseAutoplayStyle(const std::string& name) {
    const std::pair<const char*, AutoplayStyle> styles[] = {
        {"Careful", AutoplayStyle::Careful}, {"Easy", AutoplayStyle::Easy},
        {"Medium", AutoplayStyle::Medium},   {"Hard", AutoplayStyle::Hard},
        {"Expert", AutoplayStyle::Expert},   {"Master", AutoplayStyle::Master},
        {"Weak", AutoplayStyle::Weak}};
    for (auto [n, style] : styles)
        if (name == n) return style;
    return std::nullopt;
}

// Style, skill and timings can still be set through the returned pointer, because the planner is
// built only at the first shot of a match.
PracticeAutoplay* PracticeAutoplay::Install(bool vsBot, Difficulty level, int matches) {
    GameObject* g = GameObject::Create("PracticeAutoplay");
    DontDestroyOnLoad(g);
    auto* a = g->AddComponent<PracticeAutoplay>();
    a->vsBot = vsBot;
    a->level = level;
    a->matches = matches;
    return a;
}

// Example: "match 3: winner=none shots=41 simulated=92.5s".
std::string PracticeAutoplay::ResultLine(int number, const PracticeMatchManager& match) {
    std::string winner = match.Winner().empty() ? "none" : match.Winner();
    return fmt::format("match {}: winner={} shots={} simulated={:.1f}s", number, winner, match.ShotsPlayed(),
                       match.MatchSeconds());
}

// Against the bot only White's turns are played here; in self-play both colours are.
bool PracticeAutoplay::MyTurn(const PracticeMatchManager& m) const {
    if (!m.PlayerTurn() || m.IsMatchOver() || m.BotTurnRunning()) return false;
    return m.CurrentColor() == PieceColors::White || !m.VsBot();
}

void PracticeAutoplay::Update() {
    PracticeMatchManager* m = PracticeMatchManager::Instance;
    if (!m || _busy) return;
    // Another manager means another match, so the planner is dropped and PlayShot measures the
    // board again.
    if (_match.get() != m) {
        _match = m;
        _planner.reset();
    }
    if (m->IsMatchOver()) {
        // The finished manager stays current until it is replaced; _reported keeps later updates
        // from counting it again.
        if (_reported.get() == m) return;
        _reported = m;
        ++_played;
        std::string line = ResultLine(_played, *m);
        // The default branch flushes so that each line appears at once even when output goes to a
        // pipe.
        if (report)
            report(line);
        else
            std::printf("%s\n", line.c_str()), std::fflush(stdout);
        _busy = true;
        // With matches at 3 the third result passes true; with 0 it is never true and play goes
        // on.
        StartCoroutine(NextMatch(matches > 0 && _played >= matches));
        return;
    }
    if (MyTurn(*m) && m->StrikerPositioning()) {
        _busy = true;
        StartCoroutine(PlayShot());
    }
}

Task<> PracticeAutoplay::NextMatch(bool last) {
    co_await WaitForSeconds(ResultSeconds);
    if (last) {
        // Returning with _busy still set keeps Update from starting anything while the program
        // ends.
        if (Application* app = Application::Instance) app->Quit(0);
        co_return;
    }
    // Fetched after the wait, since the match or its panel may have gone in the meantime.
    PracticeMatchManager* m = _match.get();
    PracticeGameOverUI* ui = m ? m->gameOverPanel.get() : nullptr;
    // Set before the click so that the opponent and level are in place when the button is pressed.
    PracticeBotSettings::Set(vsBot, level);
    if (ui && ui->playAgainButton) {
        RectTransform* rt = ui->playAgainButton->GetComponent<RectTransform>();
        if (rt) EventSystem::Get().Click(Centre(*rt));
    }
    co_await WaitForSeconds(0.5);
    _busy = false;
}

// The level styles take the bot's own skill for that level; Careful and Weak fall through to the
// skill field.
float PracticeAutoplay::PlannerSkill() const {
    switch (style) {
        case AutoplayStyle::Easy:
            return PracticeBotSettings::SkillFor(Difficulty::Easy);
        case AutoplayStyle::Medium:
            return PracticeBotSettings::SkillFor(Difficulty::Medium);
        case AutoplayStyle::Hard:
            return PracticeBotSettings::SkillFor(Difficulty::Hard);
        case AutoplayStyle::Expert:
            return PracticeBotSettings::SkillFor(Difficulty::Expert);
        case AutoplayStyle::Master:
            return PracticeBotSettings::SkillFor(Difficulty::Master);
        default:
            return skill;
    }
}

void PracticeAutoplay::ConfigurePlanner(const StrikerController& striker) {
    _planner = std::make_unique<PracticeBotPlanner>(PlannerSkill());
    // Built on the planner just made, so the two must be renewed together.
    _lookahead = style == AutoplayStyle::Master ? std::make_unique<PracticeLookaheadBot>(*_planner) : nullptr;
    std::vector<Vector2> pockets;
    for (GameObject* p : FindObjectsWithTag(Tags::Pocket)) pockets.push_back(p->transform().position().xy());
    std::optional<float> coinR, strikerR;
    if (GameObject* coin = FindObjectWithTag(Tags::White))
        if (auto* c = coin->GetComponent<CircleCollider2D>()) coinR = c->worldRadius();
    if (auto* c = striker.GetComponent<CircleCollider2D>()) strikerR = c->worldRadius();
    float half = 0;
    for (Vector2 p : pockets) half = std::max({half, std::fabs(p.x), std::fabs(p.y)});
    // The half-size is the outermost pocket coordinate plus 0.32: pockets at 4.0 give 4.32. With
    // no pockets found nothing is passed and the planner makes its own estimate.
    _planner->SetBoardGeometry(coinR, strikerR, pockets, striker.MaxForceMagnitude(),
                               half > 0 ? std::optional<float>(half + 0.32f) : std::nullopt);
    _planner->SetStrikerBaseline(std::fabs(striker.BaselineY()));
    _planner->SetSliderReach(striker.SliderMaxValue());
}

// Seen from the mover's side: the planner always plays black from the top baseline, so White's
// view is the board turned half a turn with the colours swapped.
PlannedShot PracticeAutoplay::Plan(const PracticeMatchManager& m, bool mirrored) {
    std::vector<PieceSnapshot> pieces;
    for (const std::string& id : m.PieceOrder()) {
        GameObject* g = m.PieceByName(id);
        if (!g) continue;
        Vector2 p = g->transform().position().xy();
        std::string color = m.ColorOf(id);
        // An inactive object counts as pocketed.
        pieces.push_back({id, mirrored ? -p : p, mirrored ? Mirror(color) : color, !g->activeSelf()});
    }
    _planner->SetSnapshot(std::move(pieces));
    BotQueenContext queen{m.QueenAlreadyCovered(), m.QueenPendingCover(),
                          mirrored ? Mirror(m.QueenPocketedBy()) : m.QueenPocketedBy()};
    PlannedShot shot;
    if (style == AutoplayStyle::Weak) {
        shot = WeakShot(queen);
    } else if (_lookahead) {
        LookaheadMatch lm{queen, m.TotalWhite(), m.TotalBlack(), m.PocketedWhite(), m.PocketedBlack()};
        // The totals and the pocketed counts must both change sides, or the lookahead would weigh
        // the other player's progress as its own.
        if (mirrored) {
            std::swap(lm.totalWhite, lm.totalBlack);
            std::swap(lm.pocketedWhite, lm.pocketedBlack);
        }
        shot = _lookahead->Plan(lm);
    } else {
        shot = _planner->Plan(queen);
    }
    // Turns the result back: a launch at (1, 3) with force (0, -20) becomes (-1, -3) with force
    // (0, 20).
    if (mirrored) shot = {-shot.pos, -shot.force};
    return shot;
}

// Seen as the planner sees the board (own coins black, shooting down from the top baseline):
// the own coin nearest the baseline, hit straight on from the closest free launch point at
// a middling power. It never looks for a pocket.
PlannedShot PracticeAutoplay::WeakShot(const BotQueenContext& queen) const {
    const float baseline = _planner->strikerBaseline(), reach = _planner->sliderReach();
    const PieceSnapshot* target = nullptr;
    float nearest = std::numeric_limits<float>::infinity();
    for (const PieceSnapshot& p : _planner->Snapshot()) {
        bool own =
            p.color == PracticeBotPlanner::BotColor || (p.color == PieceColors::Red && !queen.queenPocketed);
        // A coin nearly level with the baseline would need an almost sideways shot.
        if (p.pocketed || !own || std::fabs(p.pos.y - baseline) < 0.4f) continue;
        // Measured from the nearest point the slider can reach: with a reach of 2, a coin at x = 3
        // is measured from x = 2.
        float d = Vector2::Distance(p.pos, {std::clamp(p.pos.x, -reach, reach), baseline});
        if (d < nearest) nearest = d, target = &p;
    }
    Vector2 goal = target ? target->pos : Vector2{0, 0};
    // With no target the shot goes at the middle of the board, and with no free launch point it
    // starts from x = 0.
    float x = _planner->ClearLaunchX(std::clamp(goal.x, -reach, reach), baseline, reach).value_or(0);
    Vector2 from{x, baseline};
    Vector2 dir = (goal - from).normalized();
    // A normalised direction is about 1 long unless launch point and goal coincide, so a short one
    // means there was no direction to take.
    if (dir.magnitude() < 0.5f) dir = {0, -1};
    return {from, dir * (0.6f * _planner->MaxImpulse())};
}

Task<> PracticeAutoplay::PlayShot() {
    // The frame may outlive the autoplayer (its coroutines end after it at shutdown).
    struct Done {
        Ref<PracticeAutoplay> self;
        // Clearing the flag in a destructor covers each early co_return below as well as the
        // normal end.
        ~Done() {
            if (self) self->_busy = false;
        }
    } done{this};
    co_await WaitForSeconds(thinkSeconds);
    PracticeMatchManager* m = _match.get();
    StrikerController* striker = m ? m->striker.get() : nullptr;
    Camera* camera = Camera::main();
    // The turn, the striker or the whole match may have changed during the wait, so they are
    // looked up and checked again.
    if (!m || !striker || !camera || !MyTurn(*m) || !m->StrikerPositioning()) co_return;
    if (!_planner) ConfigurePlanner(*striker);
    bool white = m->CurrentColor() == PieceColors::White;
    PlannedShot shot = Plan(*m, white);

    // Slide the knob under the launch point; press, pull back against the shot and let go.
    const int frames = std::max(3, static_cast<int>(gestureSeconds * 60));
    co_await StrikerGesture::Place(*striker, shot.pos.x, frames);
    // Moving the knob took several frames, so the state is checked once more; giving up here lets
    // a later update plan afresh.
    if (!MyTurn(*m) || !m->StrikerPositioning() || striker->blocked()) co_return;
    co_await StrikerGesture::Shoot(*striker, shot.force, frames);
    // Holds _busy a moment longer, giving the match time to take up the shot before another can be
    // asked for.
    co_await WaitForSeconds(0.15);
}

}  // namespace carrom

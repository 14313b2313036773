#pragma once
// The "PracticeScene" screen in a headless application (no pixels, real physics and UI
// routing), with shortcuts into the match it runs.
#include <gtest/gtest.h>

#include <memory>

#include "board/BoardTestScene.h"
#include "board/PhysicsManager.h"
#include "match/EventBannerUI.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody2D.h"
#include "practice/PracticeBotSettings.h"
#include "practice/PracticeMatchManager.h"
#include "practice/PracticeScene.h"

namespace carrom::test {

class PracticeScreen : public ::testing::Test {
protected:
    void Open(bool vsBot, Difficulty level = Difficulty::Medium) {
        ResetMatchLinks();
        AudioBackend::SetCurrent(&audio);
        app = std::make_unique<HeadlessApp>(
            [](Application& a) { InstallPresentation(a, PresentationOptions{true}); });
        RegisterPracticeScene();
        PracticeBotSettings::Set(vsBot, level);
        app->Load(PracticeSceneName);
        app->Step(2);
        match = PracticeMatchManager::Instance;
        ASSERT_NE(match, nullptr);
        match->SeedRandom(7);
    }
    void TearDown() override {
        app.reset();
        ResetMatchLinks();
        AudioBackend::SetCurrent(nullptr);
        PracticeBotSettings::Set(false, Difficulty::Hard);
    }

    GameObject* Piece(const std::string& id) const { return match->PieceByName(id); }
    StrikerController* Striker() const { return match->striker.get(); }
    // Off the board without a trace, as if it had never been in the way.
    void Remove(const std::string& id) { Piece(id)->SetActive(false); }
    // Every piece but `keep` leaves the board.
    void ClearBoardBut(std::initializer_list<std::string> keep) {
        for (const std::string& id : match->PieceOrder())
            if (std::find(keep.begin(), keep.end(), id) == keep.end()) Remove(id);
    }
    void Send(GameObject* g, Vector2 from, Vector2 to, float speed) {
        g->transform().SetPosition(from);
        g->GetComponent<Rigidbody2D>()->SetVelocity((to - from).normalized() * speed);
    }
    // A shot as the launch starts it: the turn is taken and the watch runs until it reports.
    bool PlayShotUntilSettled(double cap = 8) {
        match->turn->playerTurn = false;
        int before = match->ShotsPlayed();
        PhysicsManager::Instance->StartWatching();
        return app->StepUntil([&] { return match->ShotsPlayed() > before; }, cap);
    }
    Vector2 ToScreen(Vector2 world) const { return Camera::main()->WorldToScreenPoint(world); }
    void PointerDownAt(Vector2 world) {
        Vector2 s = ToScreen(world);
        app->PointerDown(s.x, s.y);
    }
    void PointerMoveTo(Vector2 world) {
        Vector2 s = ToScreen(world);
        app->PointerMove(s.x, s.y);
    }
    void PointerUpAt(Vector2 world) {
        Vector2 s = ToScreen(world);
        app->PointerUp(s.x, s.y);
    }
    static constexpr std::string_view kBanner = "[Practice] Banner: ";
    std::vector<std::string> BannerLog() const {
        std::vector<std::string> out;
        for (const LogLine& l : app->log().Lines())
            if (l.text.rfind(kBanner, 0) == 0) out.push_back(l.text.substr(kBanner.size()));
        return out;
    }

    TempStorage storage;
    NullAudioBackend audio;
    std::unique_ptr<HeadlessApp> app;
    PracticeMatchManager* match = nullptr;
};

}  // namespace carrom::test

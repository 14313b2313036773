// What the online board's HUD shows around drops and timers, on the real board screen driven by
// scripted room states and messages through the net manager: where the banners and the chat
// bubbles sit, the clock when a turn runs out, and the watcher's slider knob.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/StrikerController.h"
#include "match/CarromState.h"
#include "match/ChatBubbleUI.h"
#include "match/EventBannerUI.h"
#include "match/GameStateManager.h"
#include "match/MatchDisplay.h"
#include "match/NetManager.h"
#include "match/ReconnectLoop.h"
#include "match/ScriptedRoomFixture.h"
#include "match/TimerScript.h"
#include "platform/core/GameObject.h"
#include "platform/net/MsgPack.h"
#include "platform/render/Camera.h"
#include "platform/render/Rect.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace carrom {
namespace {

class OnlineBoardHudTest : public test::ScriptedRoomTest {
protected:
    // The scripted state with the local player on `myTeam`.
    CarromState State(const std::string& turn, int myTeam = 0) {
        CarromState s = ScriptedRoomTest::State(turn);
        s.players.Find(kMe)->team = myTeam;
        s.players.Find(kThem)->team = 1 - myTeam;
        s.turnTimeLimit = 30;
        return s;
    }
    Rect ScreenRect(GameObject* g) { return g->GetComponent<RectTransform>()->screenRect(); }
    Rect ScreenRect(const std::string& path) {
        GameObject* g = app->Find(path);
        EXPECT_NE(g, nullptr) << path;
        return g ? ScreenRect(g) : Rect{};
    }
    static bool Overlap(const Rect& a, const Rect& b) {
        Rect r = Rect::Intersect(a, b);
        return r.width > 0 && r.height > 0;
    }
    // Whether `r` reaches into the circle inscribed in `box`.
    static bool OverlapsCircle(const Rect& r, const Rect& box) {
        Vector2 c = box.center();
        float radius = std::min(box.width, box.height) / 2;
        float dx = c.x - std::clamp(c.x, r.x, r.x + r.width), dy = c.y - std::clamp(c.y, r.y, r.y + r.height);
        return dx * dx + dy * dy < radius * radius;
    }
    std::string Clock() { return gsm->display->clock->timerText->text; }
};

// Whatever the banner says (a turn, the player's own reconnection, the opponent's countdown) it
// hides none of the turn line, the queen's line and the cards; and with both chat bubbles up,
// beside their avatars, neither lies under the banner nor over the turn line, the queen's line, an
// avatar with its clock ring, a count or a queen badge.
TEST_F(OnlineBoardHudTest, BannersAndChatBubblesLeaveWhatThePlayersReadClear) {
    struct Row {
        const char* name;
        std::function<void()> raise;
        std::string shown;
    };
    EventBannerUI* banner = EventBannerUI::Instance;
    ASSERT_NE(banner, nullptr);
    std::vector<Row> rows = {
        {"a turn banner", [&] { banner->Show("Time's Up! Opponent's Turn"); }, "Time's Up! Opponent's Turn"},
        {"the own reconnection",
         [&] {
             gsm->LockInputForReconnect();
             banner->ShowPersistent(ReconnectingText);
             banner->UpdatePersistentText(ReconnectingCountdownText(26));
         },
         "Connection lost — reconnecting… (26s)"},
        {"the opponent's countdown",
         [&] { Message("opponent_disconnected", MsgPackMap().Set("seconds", 30)); },
         "Opponent disconnected — waiting 30s…"},
    };
    Start(State(kMe));
    app->StepSeconds(5);  // the opening banners have had their turn
    std::vector<std::string> underBanner = {"HUD/TurnText", "HUD/QueenStatus", "HUD/MyCard",
                                            "HUD/OpponentCard"};
    std::vector<std::string> underBubbles = {"HUD/TurnText", "HUD/QueenStatus", "HUD/TimerScript"};
    for (const char* card : {"HUD/MyCard/", "HUD/OpponentCard/"})
        for (const char* part : {"Avatar", "ColorSwatch", "Score", "QueenBadge"})
            underBubbles.push_back(std::string(card) + part);
    // The clock's rings round the avatars are round: a bubble may pass a corner of their box.
    std::vector<std::string> rings = {"HUD/MyCard/Avatar/MyAvatarFill",
                                      "HUD/OpponentCard/Avatar/OppAvatarFill"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.raise();
        // A scripted room has no session of this client: the local bubble is shown as its echo would.
        app->Find("HUD/MyBubble")->GetComponent<ChatBubbleUI>()->Show("Well played!", nullptr);
        Message("chat_message", MsgPackMap().Set("bySessionId", kThem).Set("id", "txt_good_shot"));
        app->StepSeconds(0.5);  // the pop-in has ended
        ASSERT_EQ(banner->ShownText(), row.shown);
        Rect b = ScreenRect(banner->root.get());
        ASSERT_GT(b.width * b.height, 0);
        for (const std::string& path : underBanner) EXPECT_FALSE(Overlap(b, ScreenRect(path))) << path;
        for (const char* path : {"HUD/MyBubble", "HUD/OpponentBubble"}) {
            SCOPED_TRACE(path);
            auto* bubble = app->Find(path)->GetComponent<ChatBubbleUI>();
            ASSERT_TRUE(bubble->Visible());
            Rect r = ScreenRect(bubble->root.get());
            EXPECT_FALSE(Overlap(r, b)) << "under the banner";
            for (const std::string& other : underBubbles)
                EXPECT_FALSE(Overlap(r, ScreenRect(other))) << other;
            for (const std::string& ring : rings) EXPECT_FALSE(OverlapsCircle(r, ScreenRect(ring))) << ring;
        }
        banner->EndPersistent("", 0);
        gsm->OnSelfReconnected();
        gsm->OnOpponentReconnected();
        app->StepSeconds(2);
    }
}

// The banner is one line: every text of a dropped line fits it whole at its smallest size.
TEST_F(OnlineBoardHudTest, EveryDropBannerFitsTheBannersLine) {
    Text* line = EventBannerUI::Instance->messageText.get();
    ASSERT_NE(line, nullptr);
    Rect box = ScreenRect(line->gameObject());
    float scale = box.height / line->GetComponent<RectTransform>()->RectSize().y;
    Font* font = Font::Get(line->fontStyle, static_cast<int>(std::lround(line->minFontSize * scale)));
    if (!font) GTEST_SKIP() << "no fonts to measure with";
    for (const std::string& text :
         {std::string(ReconnectingText), ReconnectingCountdownText(28), std::string("Reconnected!"),
          std::string("Match ended — you were disconnected too long"),
          std::string("Opponent disconnected — waiting 30s…"),
          std::string("Opponent didn't return — ending match…"),
          std::string("Opponent disconnected — waiting for them to reconnect…"),
          std::string("Opponent reconnected!")})
        EXPECT_LE(font->Measure(text), box.width) << text;
}

// The server passes a run-out turn on at once; the clock still says so a moment before it shows
// the next turn's seconds, whoever ran out.
TEST_F(OnlineBoardHudTest, ARunOutTurnShowsTimesUpOnTheClockBeforeTheNextTurnsSeconds) {
    struct Row {
        const char* timedOut;
        const char* next;
        const char* banner;
    };
    for (Row row : {Row{kMe, kThem, "Time's Up! Opponent's Turn"}, Row{kThem, kMe, "Time's Up! Your Turn"}}) {
        SCOPED_TRACE(row.timedOut);
        Start(State(row.timedOut));
        ASSERT_NE(Clock(), "Time's Up!");
        Message("turn_timeout", MsgPackMap().Set("sessionId", row.timedOut));
        EXPECT_EQ(Clock(), "Time's Up!");
        CarromState next = State(row.next);
        next.turnTimeRemaining = 30;
        net->DeliverState(next);
        app->StepSeconds(1);
        EXPECT_EQ(Clock(), "Time's Up!") << "the next turn's clock came at once";
        app->StepSeconds(2);
        next.turnTimeRemaining = 27;
        net->DeliverState(next);
        app->StepSeconds(0.5);
        EXPECT_EQ(Clock(), "27") << "the clock follows the server again";
        EXPECT_TRUE(gsm->display->clock->isTimerRunning);
        const auto& asked = gsm->BannersRequested();
        EXPECT_NE(std::find(asked.begin(), asked.end(), row.banner), asked.end());
    }
}

// On the opponent's turn the watcher's slider stays on screen; its knob stands under the
// opponent's striker as shown, for either side of the board.
TEST_F(OnlineBoardHudTest, TheWatchersKnobStandsUnderTheOpponentsStriker) {
    for (int team : {0, 1}) {
        SCOPED_TRACE("watching from team " + std::to_string(team));
        Start(State(kMe, team));
        app->StepSeconds(1);
        // The watcher's own shot leaves the slider up; the turn passes.
        net->DeliverState(State(kThem, team));
        app->StepSeconds(3);
        StrikerController* striker = gsm->Striker();
        ASSERT_NE(striker, nullptr);
        Slider* slider = striker->slider.get();
        ASSERT_TRUE(slider && slider->gameObject()->activeInHierarchy()) << "no slider to look at";
        GameObject* ghost = striker->opponentVisual.get();
        Camera* camera = Camera::main();
        ASSERT_TRUE(ghost && camera);
        float width = camera->pixelsPerUnit() * 10;  // about the board's width on screen
        for (float x : {1.8f, -2.2f, 0.6f}) {
            SCOPED_TRACE(x);
            Message("opponent_striker_pos", MsgPackMap().Set("x", x).Set("y", -striker->BaselineY()));
            app->StepSeconds(1);
            ASSERT_TRUE(ghost->activeInHierarchy());
            ASSERT_NEAR(ghost->transform().position().x, x, 0.05f);
            float ghostX = camera->WorldToScreenPoint(ghost->transform().position().xy()).x;
            float knobX = slider->handleRect->screenRect().center().x;
            EXPECT_NEAR(knobX, ghostX, 0.02f * width);
        }
        gsm->Init(kMe, State(kMe, team));
        app->StepSeconds(2);
    }
}

}  // namespace
}  // namespace carrom

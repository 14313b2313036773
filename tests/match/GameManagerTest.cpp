// The end of an online match on the real board screen, driven by scripted room states and
// messages through the net manager: the banner and panel once, the badges and the count-up,
// the voided dialog, every path of the rematch negotiation, the new search after a bot match.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "match/CarromState.h"
#include "match/EventBannerUI.h"
#include "match/GameManager.h"
#include "match/GameStateManager.h"
#include "match/MainScene.h"
#include "match/NetManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/net/MsgPack.h"
#include "platform/ui/Button.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/HeadlessApp.h"

namespace carrom {
namespace {

// Used both as the key of a player in the state's map and as the id the match reports, so the
// winner, the leaver and the sender of an offer are matched against these two values.
constexpr const char* kMe = "me_sid";
constexpr const char* kThem = "them_sid";
// Ends in a slash because every use appends an element's name to it. The two dialogs outside this
// card are addressed by their full path.
const std::string P = "HUD/GameOver/Card/";

class GameManagerTest : public ::testing::Test {
protected:
    // The order matters: the scenes are registered before one is loaded, and the net manager
    // exists before the board scene opens. Tests that loop over cases call this again by hand,
    // after resetting `app`.
    void SetUp() override {
        app = std::make_unique<test::HeadlessApp>(
            [](Application& a) { InstallPresentation(a, {.nullRenderer = true}); });
        RegisterMainScene();
        // Tests check only the name of the scene reached, so each destination needs no more than
        // one placeholder object.
        for (const char* other : {"MainMenu", "MatchmakingScene", "Loading"})
            SceneManager::Register(other, [] { GameObject::Create("Placeholder"); });
        net = &NetManager::Ensure();
        app->Load(MainSceneName);
        app->Step(2);
        ASSERT_NE(GameStateManager::Instance, nullptr);
        ASSERT_NE(GameManager::Instance, nullptr);
    }
    void TearDown() override { app.reset(); }

    // The levels are halves on purpose: 2.5 shows as 2 and 3.5 as 4 when halves round to even,
    // while rounding halves up would give 3 and 4. The turn is always mine, whatever the phase.
    CarromState State(const std::string& phase, bool bot = false) {
        CarromState s;
        PlayerState me, them;
        me.id = kMe, me.username = "Me", me.level = 2.5;
        them.id = kThem, them.username = "Them", them.level = 3.5, them.isBot = bot;
        s.players.Set(kMe, me);
        s.players.Set(kThem, them);
        s.phase = phase;
        s.currentTurn = kMe;
        s.matchType = bot ? "BOT_1V1" : "REAL_1V1";
        return s;
    }
    // The match ends: `winner` wins `reward`; the panel is up once `shown`.
    void Finish(const std::string& winner, double reward, bool bot = false, const std::string& leftBy = "",
                bool shown = true) {
        // A playing state comes first, so the finish arrives as a change of phase. Init is called
        // directly with kMe, because there is no room here to supply the player's own seat.
        CarromState playing = State("playing", bot);
        net->DeliverState(playing);
        GameStateManager::Instance->Init(kMe, playing);
        app->StepSeconds(0.5);
        CarromState end = State("finished", bot);
        end.winnerId = winner;
        end.reward = reward;
        end.leftBySessionId = leftBy;
        net->DeliverState(end);
        net->DeliverState(end);  // a repeated patch changes nothing
        // Just past the three seconds or so for which the banner holds the panel back. With
        // `shown` false the clock stays at the moment of the finish, for tests that look at or act
        // in that interval.
        if (shown) app->StepSeconds(3.1);
    }
    // The payload is encoded and parsed back, so the handler reads decoded values rather than the
    // ones the test built. The step then lets the screen react before the caller checks it.
    void Message(const std::string& type, const MsgPackMap& payload = {}) {
        net->DeliverMessage(type, *MsgPackValue::Parse(payload.Encode()));
        app->Step();
    }
    std::string TextAt(const std::string& path) {
        GameObject* g = app->Find(path);
        Text* t = g ? g->GetComponent<Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    // False for a missing object as well as for one hidden by itself or through a parent. Hiding a
    // group's root therefore makes everything under it inactive here.
    bool Active(const std::string& path) {
        GameObject* g = app->Find(path);
        return g && g->activeInHierarchy();
    }
    // A hidden button fails the test instead of being pressed. ASSERT_TRUE returns from this
    // helper only, so the calling test carries on after the failure.
    void Press(const std::string& path) {
        GameObject* g = app->Find(path);
        ASSERT_TRUE(g && g->activeInHierarchy()) << path;
        g->GetComponent<Button>()->Press();
        app->Step();
    }

    std::unique_ptr<test::HeadlessApp> app;
    NetManager* net = nullptr;
};

TEST_F(GameManagerTest, AWinShowsTheBannerOnceThenThePanelWithTheBadgeAndTheCountedReward) {
    Finish(kMe, 180, false, "", false);
    // The finished state was delivered twice, so a count of one shows that the repeat did not end
    // the match again.
    EXPECT_EQ(app->log().Count("[GameManager] game over: won"), 1u);
    EXPECT_FALSE(Active(P + "Result")) << "the panel waits for the banner";
    app->StepSeconds(3.05);
    ASSERT_TRUE(Active(P + "Result"));
    EXPECT_EQ(TextAt(P + "Result"), "You Won!");
    EXPECT_TRUE(Active(P + "Me/WinnerBadge"));
    EXPECT_FALSE(Active(P + "Opponent/WinnerBadge"));
    EXPECT_EQ(TextAt(P + "Me/Level"), "Lv 2") << "halves round to even";
    EXPECT_EQ(TextAt(P + "Opponent/Level"), "Lv 4");
    EXPECT_EQ(TextAt(P + "RewardLabel"), "Reward");
    EXPECT_TRUE(Active(P + "RewardIcon"));
    // The panel has only just opened, so the amount is still on its way to 180. The text must
    // already be a number, as stoi throws on anything else.
    const int midway = std::stoi(TextAt(P + "RewardAmount"));
    EXPECT_LT(midway, 180) << "counting up";
    app->StepSeconds(1.3);
    EXPECT_EQ(TextAt(P + "RewardAmount"), "180");
    // The coin and the counted amount sit centred together in the card.
    auto* card = app->Find("HUD/GameOver/Card")->GetComponent<RectTransform>();
    auto* coin = app->Find(P + "RewardIcon")->GetComponent<RectTransform>();
    auto* amount = app->Find(P + "RewardAmount")->GetComponent<RectTransform>();
    // Screen units per layout unit. PreferredSize is in layout units, so it is scaled before being
    // added to a screen position: a label 200 wide drawn 300 wide gives 1.5, and text 60 wide then
    // ends 90 from the label's left edge.
    const float scale = amount->screenRect().width / amount->sizeDelta.x;
    const float right = amount->screenRect().x + amount->GetComponent<Text>()->PreferredSize().x * scale;
    // The middle between the coin's left edge and the end of the digits, not the end of the
    // label's box, has to match the card's centre within one unit.
    EXPECT_NEAR((coin->screenRect().x + right) / 2, card->screenRect().center().x, 1.0f);
    EXPECT_TRUE(Active(P + "Rematch/RequestButton"));
}

TEST_F(GameManagerTest, ThePanelOpensWithNoBannerOverItsTitle) {
    Finish(kMe, 180, false, "", false);
    ASSERT_NE(EventBannerUI::Instance, nullptr);
    EventBannerUI::Instance->Show("Queen covered!");  // queued behind the result banner
    app->StepSeconds(3.05);
    ASSERT_TRUE(Active(P + "Result"));
    // Long enough for the queued banner to have come up if the opening panel had not kept it away.
    app->StepSeconds(0.5);
    EXPECT_FALSE(EventBannerUI::Instance->IsShowing()) << EventBannerUI::Instance->ShownText();
}

TEST_F(GameManagerTest, ALossMissesTheRewardAndTheOpponentWearsTheBadge) {
    Finish(kThem, 180);
    EXPECT_EQ(TextAt(P + "Result"), "Opponent Won!");
    EXPECT_EQ(TextAt(P + "RewardLabel"), "Reward Missed");
    EXPECT_TRUE(Active(P + "Opponent/WinnerBadge"));
    EXPECT_FALSE(Active(P + "Me/WinnerBadge"));
}

TEST_F(GameManagerTest, AFreeRoomShowsNoRewardRowAtAll) {
    Finish(kMe, 0);
    EXPECT_EQ(TextAt(P + "RewardLabel"), "");
    EXPECT_EQ(TextAt(P + "RewardAmount"), "");
    EXPECT_FALSE(Active(P + "RewardIcon")) << "no coin beside an empty amount";
}

// Without a room the net manager knows no seat of its own: the avatars wait out their 10 s.
TEST_F(GameManagerTest, TheInMatchAvatarsWaitForBothPlayersAtMostTenSeconds) {
    // Init is not called here. The two checks fall at about 9.5 s and 10.5 s, on either side of
    // the limit.
    net->DeliverState(State("playing"));
    app->StepSeconds(9.5);
    EXPECT_FALSE(GameManager::Instance->avatarsShown());
    app->StepSeconds(1);
    EXPECT_TRUE(GameManager::Instance->avatarsShown());
}

TEST_F(GameManagerTest, AVoidedMatchShowsTheDialogAndNoBanner) {
    // An empty winner is what sets this apart from a forfeit: ThePlayerWhoLeftGetsNoRematch has
    // the same leaver but names a winner, and gets the normal panel.
    Finish("", 0, false, kMe, false);
    EXPECT_TRUE(Active("HUD/MatchCancelled"));
    EXPECT_EQ(TextAt("HUD/MatchCancelled/Card/Message"),
              "The match was cancelled before it really started, so your entry fee was refunded.");
    EXPECT_FALSE(app->log().Contains("[GameManager] game over"));
    // Waits past the time when a normal finish would open its panel, to show that it is not merely
    // late.
    app->StepSeconds(3.1);
    EXPECT_FALSE(Active(P + "Result"));
    Press("HUD/MatchCancelled/Card/OK");
    ASSERT_TRUE(app->StepUntil([] { return SceneManager::ActiveSceneName() == "MainMenu"; }, 5));
}

TEST_F(GameManagerTest, CrossedRequestsAcceptTheOfferAutomatically) {
    Finish(kMe, 180);
    Press(P + "Rematch/RequestButton");
    EXPECT_EQ(TextAt(P + "Rematch/Waiting/Text"), "Waiting for opponent…");
    // My own request is already pending, so their offer counts as agreement and no Accept press is
    // needed.
    Message("rematch_offered", MsgPackMap().Set("fromSessionId", kThem).Set("entryFee", 100));
    EXPECT_TRUE(Active(P + "Rematch/Waiting"));
    EXPECT_FALSE(Active(P + "Rematch/Offer"));
    EXPECT_EQ(TextAt(P + "Rematch/Waiting/Text"), "Starting rematch…");
}

TEST_F(GameManagerTest, AnOfferBeforeThePanelWaitsForItAndNamesTheFee) {
    const std::pair<int, const char*> cases[] = {{100, "Rematch?  Entry: 100"}, {0, "Rematch?"}};
    for (auto [fee, text] : cases) {
        // Resetting first destroys the old app before SetUp builds the next. Assignment alone
        // would construct the new one while the old was still alive.
        app.reset();
        SetUp();
        Finish(kThem, 180, false, "", false);
        // Arrives while the banner still holds the panel back, so the offer has to be kept and
        // shown in place of the request button when the panel opens.
        Message("rematch_offered", MsgPackMap().Set("fromSessionId", kThem).Set("entryFee", fee));
        EXPECT_FALSE(Active(P + "Rematch/Offer"));
        app->StepSeconds(3.1);
        EXPECT_TRUE(Active(P + "Rematch/Offer"));
        EXPECT_FALSE(Active(P + "Rematch/RequestButton"));
        EXPECT_EQ(TextAt(P + "Rematch/Offer/Text"), text);
        Press(P + "Rematch/Offer/Accept");
        EXPECT_EQ(TextAt(P + "Rematch/Waiting/Text"), "Starting rematch…");
    }
}

TEST_F(GameManagerTest, AnEndedNegotiationSaysWhyAndReturnsToTheMenu) {
    const std::pair<const char*, const char*> cases[] = {{"declined", "Opponent declined"},
                                                         {"expired", "Rematch offer expired"},
                                                         {"no_offer", "No rematch offer"},
                                                         {"opponent_gone", "Opponent left"},
                                                         {"bot_match", "Rematch unavailable"}};
    // Expiry and refusal have message types of their own; the other three share
    // "rematch_unavailable" and are told apart by the reason alone.
    for (auto [reason, text] : cases) {
        app.reset();
        SetUp();
        Finish(kMe, 180);
        Press(P + "Rematch/RequestButton");
        if (std::string(reason) == "expired")
            Message("rematch_expired");
        else if (std::string(reason) == "declined")
            Message("rematch_declined", MsgPackMap().Set("reason", reason));
        else
            Message("rematch_unavailable", MsgPackMap().Set("reason", reason));
        EXPECT_EQ(TextAt(P + "RematchStatus"), text) << reason;
        // The status stays readable for at least 1.4 s, and the menu must follow within one second
        // more.
        app->StepSeconds(1.4);
        EXPECT_EQ(SceneManager::ActiveSceneName(), MainSceneName) << reason;
        ASSERT_TRUE(app->StepUntil([] { return SceneManager::ActiveSceneName() == "MainMenu"; }, 1))
            << reason;
    }
}

TEST_F(GameManagerTest, NoAnswerWithinThirteenSecondsTimesOut) {
    Finish(kMe, 180);
    Press(P + "Rematch/RequestButton");
    // 12.9 s and then 13.1 s bracket the limit, counted from the press.
    app->StepSeconds(12.9);
    EXPECT_EQ(TextAt(P + "RematchStatus"), "");
    app->StepSeconds(0.2);
    EXPECT_EQ(TextAt(P + "RematchStatus"), "Rematch timed out");
    ASSERT_TRUE(app->StepUntil([] { return SceneManager::ActiveSceneName() == "MainMenu"; }, 2));
}

TEST_F(GameManagerTest, DeclineExitsAndAfterABotMatchOrAForfeitRematchSearchesAgain) {
    Finish(kThem, 180);
    Message("rematch_offered", MsgPackMap().Set("fromSessionId", kThem).Set("entryFee", 0));
    Press(P + "Rematch/Offer/Decline");
    ASSERT_TRUE(app->StepUntil([] { return SceneManager::ActiveSceneName() == "MainMenu"; }, 2));

    // The first pass is a win over a bot, the second a win over a real player who left. Neither
    // has an opponent to ask, so the same button leads to the matchmaking scene instead of sending
    // a request and waiting.
    for (bool bot : {true, false}) {
        app.reset();
        SetUp();
        Finish(kMe, 180, bot, bot ? "" : kThem);
        EXPECT_TRUE(GameManager::Instance->rematchIsMatchmaking());
        Press(P + "Rematch/RequestButton");
        ASSERT_TRUE(app->StepUntil([] { return SceneManager::ActiveSceneName() == "MatchmakingScene"; }, 2))
            << (bot ? "bot" : "forfeit");
    }
}

TEST_F(GameManagerTest, ThePlayerWhoLeftGetsNoRematch) {
    Finish(kThem, 180, false, kMe);
    EXPECT_TRUE(Active(P + "Result"));
    // The root of the rematch group is checked, so the request button, the offer and the waiting
    // line are all covered at once.
    EXPECT_FALSE(Active(P + "Rematch"));
}

}  // namespace
}  // namespace carrom

// The add-friend search through its field against a scripted server: one search 0.35 s after
// the last keystroke, the keep-typing text below two characters, and a slow answer overtaken by
// newer typing dropped.
#include <gtest/gtest.h>

#include <thread>

#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "social/AddFriendPanel.h"
#include "social/FriendsManager.h"
#include "social/FriendsScreens.h"
#include "social/FriendsUI.h"
#include "social/SocialTestApp.h"

namespace carrom::test {
namespace {

class AddFriendPanelTest : public ScriptedSignInTest {
protected:
    // The friends answers are scripted before the sign-in and the panel's opening, so that a fetch
    // made by either finds a route. ClearRequests comes last, so the tests count from zero
    // whatever the set-up itself sent.
    void SetUp() override {
        ScriptedSignInTest::SetUp();
        FriendsManager::Ensure();
        server.Json("GET", "/friends", 200, R"({"friendCode":"K7Q2"})");
        server.Json("GET", "/friends/requests", 200, "{}");
        ASSERT_NO_FATAL_FAILURE(SignIn(R"({"username":"me"})"));
        auto* canvas = UIFactory::CreateCanvas("TestCanvas");
        friendsUI = BuildFriendsPanel(canvas->gameObject());
        panel = friendsUI->addFriendPanel.get();
        panel->Open();
        search = panel->searchField.get();
        server.ClearRequests();
    }

    // Names of the rows a player would see. Rows already marked for destruction can still be among
    // the children, so they are left out; otherwise old results would be counted with the new
    // ones.
    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        for (auto& child : panel->resultsContainer->children())
            if (!child->IsDestroyPending() && child->activeSelf()) out.push_back(child->name());
        return out;
    }
    size_t Searches() { return server.RequestsTo("GET", "/friends/search").size(); }

    FriendsUI* friendsUI = nullptr;
    AddFriendPanel* panel = nullptr;
    InputField* search = nullptr;
};

TEST_F(AddFriendPanelTest, OneSearchRunsAfterTheLastKeystrokeAndShortTextAsksForMore) {
    server.Json("GET", "/friends/search", 200,
                R"({"results":[{"id":"u2","username":"amir","relationship":"friends"}]})");
    search->SetText("a");
    EXPECT_EQ(panel->emptyStateText->text, "Keep typing (min 2 characters)");
    // Two spaces have the length but still get the text, so blank characters do not count towards
    // the minimum.
    search->SetText("  ");
    EXPECT_EQ(panel->emptyStateText->text, "Keep typing (min 2 characters)");
    // At the check 0.5 s have passed since "am" but only 0.3 s since "ami". A timer that was not
    // restarted by the second keystroke would have fired at 0.35 s and sent a search already.
    search->SetText("am");
    app->StepSeconds(0.2);
    search->SetText("ami");
    app->StepSeconds(0.3);
    EXPECT_EQ(Searches(), 0u) << "0.35 s after the last keystroke, not before";
    ASSERT_TRUE(StepUntil([&] { return Rows().size() == 1; }));
    EXPECT_EQ(Searches(), 1u);
    // With a single request in all, this also shows that "am" was not sent.
    EXPECT_EQ(server.RequestsTo("GET", "/friends/search")[0].query, "q=ami");
    EXPECT_FALSE(panel->emptyState->activeSelf());

    server.Json("GET", "/friends/search", 400, R"({"error":"Search text is too long"})");
    search->SetText("amirrrr");
    // The empty state was hidden by the result above, so its return marks the arrival of the
    // refusal, which also takes the old row away.
    ASSERT_TRUE(StepUntil([&] { return panel->emptyState->activeSelf(); }));
    EXPECT_EQ(panel->emptyStateText->text, "Search text is too long");
    EXPECT_TRUE(Rows().empty());
}

TEST_F(AddFriendPanelTest, ASlowAnswerOvertakenByNewerTypingIsDropped) {
    TestHttpResponse slow = TestHttpResponse::Json(200, R"({"results":[{"id":"u1","username":"slowpoke"}]})");
    slow.delaySeconds = 1.0;
    // The answers are given out in order of request: "sl" gets the one held back for a second,
    // "fr" the immediate one.
    server.Answer("GET", "/friends/search",
                  {slow, TestHttpResponse::Json(200, R"({"results":[{"id":"u2","username":"fresh"}]})")});
    search->SetText("sl");
    // The first search must have reached the server before the text changes. Typing sooner would
    // only restart the delay, and there would be no answer to overtake.
    ASSERT_TRUE(StepUntil([&] { return Searches() == 1; }));
    search->SetText("fr");
    ASSERT_TRUE(StepUntil([&] { return Searches() == 2 && Rows().size() == 1; }));
    EXPECT_EQ(Rows(), std::vector<std::string>{"fresh"});
    // The slow answer comes in after: nothing changes.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    // The 1.5 s outlast the slow answer's 1 s delay, so it arrives while frames still run; the
    // result of StepUntil is not needed.
    StepUntil([&] { return std::chrono::steady_clock::now() > end; });
    EXPECT_EQ(Rows(), std::vector<std::string>{"fresh"});
    EXPECT_FALSE(panel->searchingIndicator->activeSelf());
}

}  // namespace
}  // namespace carrom::test

// Room cards: what a card shows and whether it opens, for wallets and ratings at the edges of
// the catalogue's gates; the abort texts of the matchmaking screen.
#include <gtest/gtest.h>

#include "account/RoomCatalogue.h"
#include "match/MatchmakingUI.h"
#include "match/RoomCard.h"

namespace carrom {
namespace {

// A paid coin room whose fee and rating gate vary by test; a gate of 0 keeps the rating out of the
// way. The reward stays 1800 whatever the fee.
RoomDto Paid(std::int32_t fee, std::int32_t minElo = 0) {
    RoomDto r;
    r.code = "BRONZE";
    r.name = "Bronze Table";
    r.paid = true;
    r.entryFee = fee;
    r.reward = 1800;
    r.houseCutPercent = 10;
    r.currency = "COINS";
    r.minElo = minElo;
    r.gameMode = "CLASSIC";
    return r;
}

// A room, the player's wallet and rating, and the card expected for them. An open card has an
// empty reason.
struct LockCase {
    const char* what;
    RoomDto room;
    std::int32_t coins, gems, elo;
    bool open;
    const char* reason;
};

// The rows stand on both sides of each gate: meeting the fee or the rating exactly opens the room,
// and one short locks it. When both gates fail, the rating's reason is the one shown.
TEST(RoomCardLook, LocksOnCoinsThenRating) {
    // The currency selects which balance is compared with the fee. With a fee of 10, 9 gems stay
    // locked despite 5000 coins, and the text still speaks of coins.
    RoomDto gems = Paid(10);
    gems.currency = "GEMS";
    RoomDto free;
    free.code = "FREE";
    free.entryFee = 500;  // ignored: a free room never asks for coins
    const LockCase cases[] = {
        {"exact coins", Paid(100), 100, 0, 1000, true, ""},
        {"one coin short", Paid(101), 100, 0, 1000, false, "Not enough coins"},
        {"rating one short, coins enough", Paid(100, 1100), 500, 0, 1099, false, "Requires ELO 1100"},
        {"rating exact", Paid(100, 1100), 500, 0, 1100, true, ""},
        {"both short: the rating is named", Paid(900, 1300), 10, 0, 1000, false, "Requires ELO 1300"},
        {"gems room counts gems, not coins", gems, 5000, 9, 1000, false, "Not enough coins"},
        {"gems room with gems", gems, 0, 10, 1000, true, ""},
        {"free room with no coins", free, 0, 0, 1000, true, ""},
    };
    for (const LockCase& c : cases) {
        RoomCardLook look = RoomCardLook::For(&c.room, c.coins, c.gems, c.elo);
        EXPECT_EQ(look.affordable, c.open) << c.what;
        EXPECT_EQ(look.lockedReason, c.reason) << c.what;
    }
    // A card may be asked for without a room; it then gets a reason of its own.
    EXPECT_EQ(RoomCardLook::For(nullptr, 100, 0, 1000).lockedReason, "Unavailable");
}

// The wallet is empty and the rating too low for the first room, yet its texts are complete: a
// locked card still tells what the room costs and pays.
TEST(RoomCardLook, TextsOfPaidFreeAndPointsRooms) {
    RoomDto paid = Paid(1000, 1100);
    // A fractional cut keeps its decimal, while the whole 10 set below prints without one.
    paid.houseCutPercent = 7.5f;
    RoomCardLook p = RoomCardLook::For(&paid, 0, 0, 1000);
    EXPECT_EQ(p.name, "Bronze Table");
    EXPECT_EQ(p.entryFee, "Entry Fee: 1,000 Coins");
    EXPECT_EQ(p.reward, "1,800 Coins");
    EXPECT_EQ(p.minElo, "ELO 1100+");
    EXPECT_EQ(p.houseCut, "7.5% house cut");
    EXPECT_FALSE(p.showTarget);

    paid.houseCutPercent = 10;
    EXPECT_EQ(RoomCardLook::For(&paid, 0, 0, 1000).houseCut, "10% house cut");

    // Only the name is set, so the free look rests on the defaults of RoomDto: a dash for the
    // reward, and empty texts for the cut and the rating.
    RoomDto free;
    free.name = "Practice Table";
    RoomCardLook f = RoomCardLook::For(&free, 0, 0, 1000);
    EXPECT_EQ(f.entryFee, "FREE");
    EXPECT_EQ(f.reward, "—");
    EXPECT_EQ(f.houseCut, "");
    EXPECT_EQ(f.minElo, "");

    // The target line depends on the game mode: the CLASSIC room above hides it, and POINTS shows
    // it.
    RoomDto points = Paid(250);
    points.gameMode = "POINTS";
    points.targetScore = 120;
    RoomCardLook t = RoomCardLook::For(&points, 0, 0, 1000);
    EXPECT_TRUE(t.showTarget);
    EXPECT_EQ(t.targetScore, "First to 120");
}

// Reasons without a text of their own, such as "timeout", share "Match cancelled". A new reason
// ends up there too unless it is given a text.
TEST(MatchmakingAbortText, EveryReason) {
    const std::pair<const char*, const char*> cases[] = {
        {"elo_too_low", "Your ELO is too low for this room"},
        {"insufficient_funds", "Not enough coins for this room"},
        {"opponent_unavailable", "Your opponent couldn't connect — please search again"},
        {"duplicate_player", "Match error — please try again"},
        {"server_error", "Server error — please try again"},
        {"room_unavailable", "This room is no longer available"},
        {"already_in_room", "You're already in a match — try again"},
        {"join_failed", "Couldn't join — please try again"},
        {"timeout", "Match cancelled"},
        {"already_in_match", "Match cancelled"},
    };
    for (auto [reason, text] : cases)
        EXPECT_EQ(MatchmakingUI::AbortText(reason, std::nullopt), text) << reason;
    // A maintenance message passed along is shown as it stands. An empty one counts as none and
    // gives the stock text, so the player never sees a blank notice.
    EXPECT_EQ(MatchmakingUI::AbortText("maintenance", std::string("Back at 6")), "Back at 6");
    EXPECT_EQ(MatchmakingUI::AbortText("maintenance", std::string()),
              "The game is temporarily under maintenance. Please try again shortly.");
}

// Ties go to the even neighbour, so 2.5 gives 2 where std::round would give 3.
TEST(MatchmakingRounding, HalvesGoToEven) {
    EXPECT_EQ(MatchmakingUI::RoundEven(2.5), 2);
    EXPECT_EQ(MatchmakingUI::RoundEven(3.5), 4);
    EXPECT_EQ(MatchmakingUI::RoundEven(3.4), 3);
    // The ease is pinned at its ends and its middle only; the curve between them may change
    // without failing here.
    EXPECT_FLOAT_EQ(MatchmakingUI::EaseInOut(0), 0);
    EXPECT_FLOAT_EQ(MatchmakingUI::EaseInOut(1), 1);
    EXPECT_FLOAT_EQ(MatchmakingUI::EaseInOut(0.5f), 0.5f);
}

}  // namespace
}  // namespace carrom

// The friends screens' rules in tables: sort orders and medals, the requests badge, the
// challenge countdown's text and fees.
#include <gtest/gtest.h>

#include "social/ChallengeCountdown.h"
#include "social/ChallengeInvitePopup.h"
#include "social/ChallengeStakePicker.h"
#include "social/FriendsUI.h"

namespace carrom::test {
namespace {

// Sets only the fields the sort and the expected text need; the rest keep their defaults.
FriendDto Friend(std::string id, std::string name, int elo) {
    FriendDto f;
    f.id = std::move(id);
    f.username = std::move(name);
    f.elo = elo;
    return f;
}

// Joins the names with commas, so that a wrong order shows as one readable string.
std::string Order(const std::vector<FriendsUI::Entry>& sorted) {
    std::string out;
    for (auto& e : sorted) out += (out.empty() ? "" : ",") + e.info->username;
    return out;
}

TEST(FriendsRules, SortModesOrderTheFriends) {
    const std::vector<FriendDto> friends = {Friend("1", "dave", 1500), Friend("2", "Bob", 1100),
                                            Friend("3", "amir", 1800), Friend("4", "carl", 1300),
                                            Friend("5", "eve", 1300),  Friend("6", "Ann", 900)};
    // "dave" has no entry on purpose: the lookup below gives him "offline".
    const std::map<std::string, std::string> status = {
        {"2", "in_game"}, {"4", "online"}, {"5", "online"}, {"6", "in_game"}, {"3", "away"}};
    auto statusFor = [&](const std::string& id) {
        auto it = status.find(id);
        return it == status.end() ? std::string("offline") : it->second;
    };
    // In the first row Bob (1100) and Ann (900) are in a game and lead despite low ratings. carl
    // and eve are both online at 1300 and keep their input order, which needs a stable sort.
    // "away" ranks no higher than "offline", so amir (1800) and dave (1500) are ordered by rating
    // alone. The name order ignores case: by plain character codes "Ann" and "Bob" would come
    // before "amir".
    struct Case {
        FriendsUI::SortMode mode;
        std::string expected;
    } cases[] = {
        // In a game first, then online, then anything else; equal statuses by rating, ties kept in order.
        {FriendsUI::SortMode::OnlineFirst, "Bob,Ann,carl,eve,amir,dave"},
        {FriendsUI::SortMode::NameAZ, "amir,Ann,Bob,carl,dave,eve"},
        {FriendsUI::SortMode::HighestElo, "amir,dave,carl,eve,Bob,Ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        EXPECT_EQ(Order(FriendsUI::Sorted(friends, c.mode, statusFor)), c.expected);
    }
    // Without presence everybody is offline: the order is by rating.
    EXPECT_EQ(Order(FriendsUI::Sorted(friends, FriendsUI::SortMode::OnlineFirst, {})),
              "amir,dave,carl,eve,Bob,Ann");
}

TEST(FriendsRules, TheRequestsBadgeCountsToNinetyNine) {
    // 99 is the last count shown in full and 100 the first to be capped, so the pair fixes the
    // limit exactly.
    const std::pair<int, const char*> cases[] = {{1, "1"}, {99, "99"}, {100, "99+"}, {150, "99+"}};
    for (auto [count, text] : cases) EXPECT_EQ(FriendsUI::BadgeText(count), text) << count;
}

TEST(FriendsRules, CountdownTextRoundsUpAndStopsAtZero) {
    // Rounding up keeps "0s" for when no time is left: 0.01 still reads "1s", and 23.99 reads
    // "24s" while an exact 23.0 stays "23s". Negative time, as when the server's end comes late,
    // is held at zero.
    const std::pair<double, const char*> cases[] = {{24, "24s"},  {23.99, "24s"}, {23.0, "23s"},
                                                    {0.01, "1s"}, {0, "0s"},      {-3, "0s"}};
    for (auto [left, text] : cases) EXPECT_EQ(ChallengeCountdown::Format(left), text) << left;
}

TEST(FriendsRules, StakesAndInvitationsNameTheirFee) {
    // Neither `paid` nor a fee is set, so the defaults must read as free.
    RoomDto free;
    free.name = "Practice Table";
    // Each room is a copy of the one before with a few fields changed, so `gems` is paid because
    // `coins` is. The currency left at its default reads as coins.
    RoomDto coins = free;
    coins.paid = true;
    coins.entryFee = 2500;
    RoomDto gems = coins;
    gems.entryFee = 10;
    gems.currency = "GEMS";
    EXPECT_EQ(ChallengeStakeOptionRow::FeeText(free), "Free");
    // The fee is grouped by thousands, 2500 giving "2,500".
    EXPECT_EQ(ChallengeStakeOptionRow::FeeText(coins), "2,500 coins");
    EXPECT_EQ(ChallengeStakeOptionRow::FeeText(gems), "10 gems");

    ChallengeInvite invite;
    invite.fromUsername = "amir";
    invite.roomName = "Gem Arena";
    invite.entryFee = 10;
    invite.currency = "GEMS";
    EXPECT_EQ(ChallengeInvitePopup::MessageFor(invite), "amir challenged you to Gem Arena (10 gems)");
    // A fee of zero reads as "Free" even though the currency is still set to gems.
    invite.entryFee = 0;
    EXPECT_EQ(ChallengeInvitePopup::MessageFor(invite), "amir challenged you to Gem Arena (Free)");
}

}  // namespace
}  // namespace carrom::test

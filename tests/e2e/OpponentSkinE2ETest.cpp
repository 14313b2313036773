// The striker skin in an online match between two real clients: each board dresses the
// opponent's striker in the skin that player equipped, read from the match room's state.
#include <thread>

#include "e2e/AppProcess.h"

namespace carrom::test {
namespace {

class OpponentSkinE2E : public AppE2E {
protected:
    // The picture the object shows once it is `want`, else the last one seen.
    static std::string WaitSprite(AppProcess& app, const std::string& path, const std::string& want,
                                  double seconds) {
        std::string sprite;
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (sprite != want && std::chrono::steady_clock::now() < end) {
            sprite = app.Get(path).value("sprite", "");
            if (sprite != want) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return sprite;
    }
};

TEST_F(OpponentSkinE2E, EachBoardShowsTheOpponentsEquippedSkin) {
    StartServer({{"MATCHMAKING_BOT_WAIT_MS", "600000"}});
    Account dresser = Register("dresser"), plain = Register("plain");
    for (const char* verb : {"purchase", "equip"}) {
        ServerReply r =
            server->Request("POST", std::string("/strikers/ocean/") + verb, "{}", Bearer(dresser));
        ASSERT_EQ(r.status, 200) << verb << ": " << r.body;
    }
    SaveSession(dresser, dir / dresser.username);
    SaveSession(plain, dir / plain.username);
    AppProcess& a = Launch(dresser.username, {"--autoplay", "--online", "FREE"});
    AppProcess& b = Launch(plain.username, {"--autoplay", "--online", "FREE"});
    ASSERT_TRUE(Ok(a.WaitActive("BoardRoot/Striker", 120))) << a.Log();
    ASSERT_TRUE(Ok(b.WaitActive("BoardRoot", 120))) << b.Log();

    // The plain player's board: the opponent's striker wears ocean.
    EXPECT_EQ(WaitSprite(b, "BoardRoot/OpponentStriker", "striker_ocean", 60), "striker_ocean")
        << b.Get("BoardRoot/OpponentStriker").dump();
    // The dresser's board: the opponent has nothing equipped and shows the classic skin.
    EXPECT_EQ(WaitSprite(a, "BoardRoot/OpponentStriker", "striker_classic", 60), "striker_classic")
        << a.Get("BoardRoot/OpponentStriker").dump();
}

}  // namespace
}  // namespace carrom::test

// The striker's first entrance of an online match comes in from the slider's knob under the
// baseline: the knob row is still hidden, and was never placed, when the first turn is staged.
#include <gtest/gtest.h>

#include "ScriptedRoomFixture.h"
#include "board/StrikerController.h"
#include "platform/render/SpriteRenderer.h"

namespace carrom::test {
namespace {

class StrikerEntranceOnline : public ScriptedRoomTest {};

TEST_F(StrikerEntranceOnline, TheFirstTurnsStrikerNeverShowsAboveItsBaseline) {
    CarromState s = State(kMe);
    net->DeliverState(s);
    gsm->Init(kMe, s);
    StrikerController* striker = FindComponentInScene<StrikerController>();
    ASSERT_NE(striker, nullptr);
    auto* skin = striker->GetComponent<SpriteRenderer>();
    int entering = 0;
    float highest = -1e9f, alphaThere = 0;
    for (int i = 0; i < 90; ++i) {
        app->Step(1);
        if (!striker->gameObject()->activeInHierarchy() || !striker->entering()) continue;
        ++entering;
        float y = striker->transform().position().y;
        if (y > highest) highest = y, alphaThere = skin->color.a;
    }
    ASSERT_GT(entering, 5) << "the first turn starts with the striker entering";
    const float baseline = striker->BaselineY();  // team 0: below the board's centre
    ASSERT_LT(baseline, 0);
    EXPECT_LE(highest, baseline + 1e-3f) << "the entering striker is drawn at y " << highest << " (alpha "
                                         << alphaThere << "), between its baseline and the board's centre";
    EXPECT_NEAR(striker->transform().position().y, baseline, 1e-4f);
}

}  // namespace
}  // namespace carrom::test

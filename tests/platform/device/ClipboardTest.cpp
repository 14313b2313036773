/*
 * Follows one clipboard through three phases: before SDL video starts, while it runs, and after it
 * stops. The order matters, because the first assertion needs video to be off and the later ones
 * rely on text set earlier.
 */
#include "platform/device/Clipboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace carrom {
namespace {

TEST(ClipboardTest, RoundTripsWithoutVideoThenThroughSdl) {
    ASSERT_FALSE(Clipboard::UsesSystem());
    EXPECT_TRUE(Clipboard::SetText("ABC123"));
    EXPECT_TRUE(Clipboard::HasText());
    EXPECT_EQ(Clipboard::GetText(), "ABC123");

    // The final 0 keeps a video driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_TRUE(Clipboard::UsesSystem());
    const std::string text = "Use my referral code ABC123. ₹ 🎯";
    EXPECT_TRUE(Clipboard::SetText(text));
    EXPECT_EQ(Clipboard::GetText(), text);
    EXPECT_TRUE(Clipboard::HasText());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);

    EXPECT_FALSE(Clipboard::UsesSystem());
    EXPECT_EQ(Clipboard::GetText(), text);  // still there after the window went away
    Clipboard::SetText("");
    EXPECT_FALSE(Clipboard::HasText());
}

}  // namespace
}  // namespace carrom

// Test entry point: gives every test program the same environment whether it is run by
// CTest or by hand (source root for fixtures, SDL without a display or sound device).
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("CARROM_SOURCE_ROOT", CARROM_SOURCE_ROOT_DIR, 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

/*
 * Turns a rating into a tier name and colour by testing floors from the highest down: 1300 gives
 * Expert, 1299 gives Advanced.
 */
#include "account/PlayerTier.h"

namespace carrom {

PlayerTierInfo PlayerTier::For(std::int32_t elo) {
    if (elo >= 1900) return {"Legend", {1.0f, 0.75f, 0.15f, 1}};
    if (elo >= 1600) return {"Master", {0.8f, 0.55f, 1.0f, 1}};
    if (elo >= 1300) return {"Expert", {0.3f, 0.65f, 1.0f, 1}};
    if (elo >= 1000) return {"Advanced", {0.35f, 0.85f, 0.45f, 1}};
    return {"Beginner", {0.75f, 0.75f, 0.75f, 1}};
}

}  // namespace carrom

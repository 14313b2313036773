/*
 * Classifies a contact by the tags of its two objects and passes the matching sound, with the
 * impact speed, to GameAudio. Slow contacts, pockets and tag pairs without a sound drop out first.
 * When both sides carry this component, their instance ids decide which one plays.
 */
#include "board/CollisionSoundManager.h"

#include <optional>

#include "board/BoardVocabulary.h"
#include "board/GameAudio.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"

namespace carrom {
namespace {

std::optional<GameAudio::Sound> SoundFor(std::string_view a, std::string_view b) {
    auto striker = [](std::string_view t) { return t == Tags::Striker; };
    auto board = [](std::string_view t) { return t == Tags::Board; };
    if ((striker(a) && board(b)) || (board(a) && striker(b))) return GameAudio::Sound::StrikerHitEdge;
    if ((IsPieceTag(a) && board(b)) || (board(a) && IsPieceTag(b))) return GameAudio::Sound::CoinHitEdge;
    auto piece = [&](std::string_view t) { return striker(t) || IsPieceTag(t); };
    if (piece(a) && piece(b)) return GameAudio::Sound::CoinHitCoin;
    return std::nullopt;
}

}  // namespace

void CollisionSoundManager::OnCollisionEnter2D(const Collision2D& collision) {
    float impactSpeed = collision.relativeVelocity.magnitude();
    if (impactSpeed < minImpactSpeed || !collision.gameObject) return;
    const std::string& own = gameObject()->tag;
    const std::string& other = collision.gameObject->tag;
    if (own == Tags::Pocket || other == Tags::Pocket) return;
    auto sound = SoundFor(own, other);
    if (!sound) return;
    // Without this test a contact reported to both bodies would sound twice. With ids 12 and 40,
    // the side with 40 returns and 12 plays; without a peer there is nothing to compare and the
    // sound plays.
    if (auto* peer = collision.gameObject->GetComponentInParent<CollisionSoundManager>())
        if (peer != this && peer->gameObject()->GetInstanceID() < gameObject()->GetInstanceID()) return;
    GameAudio::PlayHit(*sound, impactSpeed);
}

}  // namespace carrom

#pragma once
// OpponentStrikerView: the ghost striker that follows the opponent's live position and aim
// during their turn, with the same ring, power circle, arrow and dotted line they see. It has
// no physics of its own.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "board/AimVisuals.h"
#include "board/Curve.h"
#include "board/PlacementRing.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Color.h"

namespace carrom {

class Collider2D;
class Sprite;
class SpriteRenderer;

class OpponentStrikerView : public Component, public AimVisuals {
public:
    static constexpr float DRAG_MOVE_SPEED = 0.25f;  // world units/s of motion that counts as dragging
    static constexpr float DRAG_MIN_HOLD = 0.05f;    // seconds the drag sound outlasts the motion

    float lerpSpeed = 10;  // higher is snappier
    Ref<GameObject> positionRing;
    float highlightRotateSpeed = 90;
    float blockCheckRadius = 0.35f;
    std::uint32_t pieceLayers = ~0u;
    std::vector<std::string> pieceTags{"White", "Black", "Queen"};
    BlockedStyle blockedStyle = BlockedStyle::Tint;
    Color blockedTint{1, 0, 0, 1};
    Color clearTint{1, 1, 1, 1};
    std::shared_ptr<Sprite> blockedSprite;
    float blockedStrikerOpacity = 0.4f;
    std::vector<Ref<SpriteRenderer>> bodySprites;  // empty: every sprite but the aim parts
    Ref<GameObject> striker;                       // hidden whenever the ghost shows
    float transitionDuration = 0.4f;
    Curve transitionEase = Curve::EaseInOut();

    void SetTargetPosition(Vector2 worldPos);
    void BeginPositioning(Vector2 worldPos);
    void SetAim(Vector2 worldPos, Vector2 dir, bool aiming);
    void Enter(Vector2 knobWorld, Vector2 baseline);
    void Park(Vector2 knobWorld);
    void Clear();
    void ApplySkin(const std::shared_ptr<Sprite>& sprite);
    void ApplyContentFlip(bool flipped);

    bool aiming() const { return _aiming; }
    bool hasTarget() const { return _hasTarget; }
    bool dragSoundPlaying() const { return _dragPlaying; }
    bool blocked() const { return _blocked; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Glide {
        bool active = false;
        Vector2 from, to;
        float t = 0, dur = 0.4f;
        bool out = false;
    };
    void Cache();
    std::vector<SpriteRenderer*> BodySprites();
    // The ring and the aim parts; with `withArrowAndLine` false, only the ring and the circle.
    bool IsAssistPart(const GameObject* g, bool withArrowAndLine) const;
    void SetBodyOpacity(float alpha);
    void SetDrag(bool on);
    void UpdateRing(float dt, bool positioning);
    void AdvanceGlide(float dt);

    bool _aiming = false;
    Vector2 _target;
    bool _hasTarget = false;
    bool _dragPlaying = false;
    double _dragHoldUntil = 0;
    Vector2 _previous;
    bool _hasPrevious = false;
    bool _blocked = false;
    Glide _glide;
    PlacementRing _ring;
    bool _cached = false;
    std::array<Collider2D*, 16> _overlaps{};
};

}  // namespace carrom

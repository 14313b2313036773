#include "board/BoardLayout.h"

#include "board/BoardFriction.h"

#include <cmath>
#include <numbers>

#include "art/ArtNames.h"
#include "art/SoundLibrary.h"
#include "board/AimLineDots.h"
#include "board/BoardScript.h"
#include "board/BoardSliderFit.h"
#include "board/BoardTurnState.h"
#include "board/BoardVocabulary.h"
#include "board/CameraScript.h"
#include "board/CollisionSoundManager.h"
#include "board/GameAudio.h"
#include "board/OpponentStrikerView.h"
#include "board/PhysicsManager.h"
#include "board/PieceDecal.h"
#include "board/PieceMarkSettings.h"
#include "board/PocketAnimator.h"
#include "board/QueenHighlight.h"
#include "board/StrikerController.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/ArtSprites.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIFactory.h"

// Chosen values (BoardValues in the header), tuned on autoplayed matches at every level:
// - Geometry follows the board art: cushions' inner faces at ±4.15, pockets at (±3.83, ±3.83)
//   with a 0.42 hole, coins 0.31, striker 0.45, baselines at ±3.05, the striker's reach ±2.7.
// - A pocket trigger of radius 0.12 takes a coin once its centre is over the hole (within 0.43
//   of the pocket centre), and the striker likewise: its trigger contact comes at 0.57, then
//   the pocket follows it until its centre is within 0.43 or it rolls away. A piece grazing the
//   rim stays out.
// - Density 1, friction 0.2; restitution 0.8 between pieces (lively clicks) and 0.7 off the
//   cushions. Linear and angular damping 0.7 plus a sliding friction of 2.5 units/s^2
//   (BoardFriction): fast pieces carry across the board, slow ones stop instead of creeping.
//   A straight full-power break settles in about 2.2 s; shots average 2.3 s, none reach the cap.
// - Impulse 10 per unit of pull, capped at 30 at a 3-unit pull, where the power circle and the
//   aim line are full: a pull just outside the 0.5 cancel zone is a soft 5, so the whole range
//   of the gesture means something. Full power sends the striker at about 47 units/s; it is a
//   bullet, so it never passes through a coin.
// - The block check looks the striker's own radius (0.45) around it: no spot that overlaps a
//   piece can be taken.

namespace carrom {
namespace {

using namespace BoardValues;

// Draw order, back to front.
enum Sorting {
    kBoardOrder = 0,
    kShadowOrder = 1,
    kPieceOrder = 2,
    kGlossOrder = 3,
    kRingOrder = 4,
    kStrikerShadowOrder = 5,
    kAimOrder = 6,
    kStrikerOrder = 7,
    kArrowOrder = 8,
};

constexpr float kShadowArtRadius = 0.5f;  // the shadow sprite's radius
constexpr Vector2 kShadowOffset{0.035f, -0.05f};

SpriteRenderer* AddSprite(GameObject* g, const char* art, int order, Color color = Color::White()) {
    auto* r = g->AddComponent<SpriteRenderer>();
    r->sprite = ArtSprites::Get(art);
    r->sortingOrder = order;
    r->color = color;
    return r;
}

// A child showing `art` scaled so its width is `worldWidth`.
GameObject* ArtChild(GameObject* parent, const std::string& name, const char* art, float worldWidth,
                     int order, Color color = Color::White()) {
    GameObject* g = GameObject::Create(name, parent);
    SpriteRenderer* r = AddSprite(g, art, order, color);
    float w = r->sprite ? r->sprite->worldSize().x : worldWidth;
    float s = w > 0 ? worldWidth / w : 1.0f;
    g->transform().SetLocalScale({s, s});
    return g;
}

void AddDecals(PieceDecal* decals, GameObject* piece, float radius) {
    GameObject* shadow = GameObject::Create("Shadow", piece);
    AddSprite(shadow, art::PieceShadow, kShadowOrder);
    float k = radius / kShadowArtRadius * 1.12f;
    shadow->transform().SetLocalScale({k, k});
    decals->Add(shadow, kShadowOffset);
    GameObject* gloss = GameObject::Create("Gloss", piece);
    AddSprite(gloss, art::PieceGloss, kGlossOrder);
    decals->Add(gloss, {});
}

void Material(Collider2D* c, float density, float friction, float restitution) {
    c->SetDensity(density);
    c->SetFriction(friction);
    c->SetRestitution(restitution);
}

GameObject* MakeCamera(BoardParts& parts) {
    GameObject* g = GameObject::Create("Main Camera", parts.root);
    g->tag = "MainCamera";
    parts.camera = g->AddComponent<Camera>();
    parts.camera->backgroundColor = Color::Hex(0x10131c);
    return g;
}

void MakeBoard(BoardParts& parts) {
    GameObject* board = GameObject::Create("Board", parts.root);
    board->tag = std::string(Tags::Board);
    parts.board = board;
    parts.boardSprite = AddSprite(board, art::Board, kBoardOrder);
    // The board's measured collider: the playing surface, on a layer that touches nothing.
    board->layer = PlayAreaLayer;
    auto* area = board->AddComponent<BoxCollider2D>();
    area->SetTrigger(true);
    area->SetSize({2 * CushionInner, 2 * CushionInner});
    const float mid = CushionInner + CushionThickness / 2, length = 2 * (CushionInner + CushionThickness);
    const Vector2 centres[] = {{0, -mid}, {0, mid}, {-mid, 0}, {mid, 0}};
    const Vector2 sizes[] = {{length, CushionThickness},
                             {length, CushionThickness},
                             {CushionThickness, length},
                             {CushionThickness, length}};
    for (int i = 0; i < 4; ++i) {
        GameObject* c = GameObject::Create("Cushion" + std::to_string(i), board);
        c->tag = std::string(Tags::Board);
        c->transform().SetPosition(centres[i]);
        auto* box = c->AddComponent<BoxCollider2D>();
        box->SetSize(sizes[i]);
        Material(box, 1, CushionFriction, CushionRestitution);
    }
}

void MakePockets(BoardParts& parts) {
    auto centres = BoardLayout::PocketCentres();
    for (int i = 0; i < 4; ++i) {
        GameObject* p = GameObject::Create("Pocket" + std::to_string(i), parts.root);
        p->tag = std::string(Tags::Pocket);
        p->transform().SetPosition(centres[i]);
        auto* trigger = p->AddComponent<CircleCollider2D>();
        trigger->SetRadius(PocketTriggerRadius);
        trigger->SetTrigger(true);
        auto* detector = p->AddComponent<BoardScript>();
        detector->turn = parts.turn;
        detector->strikerCaptureDistance = PocketTriggerRadius + CoinRadius;
        parts.pockets[i] = p;
    }
}

Rigidbody2D* AddBody(GameObject* g, float radius, float density, bool bullet) {
    auto* rb = g->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->SetLinearDamping(LinearDamping);
    rb->SetAngularDamping(AngularDamping);
    rb->SetBullet(bullet);
    auto* circle = g->AddComponent<CircleCollider2D>();
    circle->SetRadius(radius);
    Material(circle, density, PieceFriction, PieceRestitution);
    g->AddComponent<CollisionSoundManager>();
    return rb;
}

void MakePieces(BoardParts& parts, PieceDecal* decals) {
    auto spots = BoardLayout::OpeningFormation();
    for (int i = 0; i < kPieceCount; ++i) {
        std::string color = BoardLayout::OpeningColor(i);
        GameObject* g = GameObject::Create(PieceId(i), parts.root);
        g->SetActive(false);
        g->tag = std::string(TagForColor(color));
        g->transform().SetPosition(spots[i]);
        AddSprite(g, art::PieceSprite(color, PieceMarkSettings::On()), kPieceOrder);
        AddDecals(decals, g, CoinRadius);
        AddBody(g, CoinRadius, PieceDensity, false);
        g->AddComponent<PocketAnimator>();
        g->SetActive(true);
        parts.pieces.push_back(g);
    }
    parts.queen = parts.pieces[0];
}

// The power circle, ring, arrow and dotted line a striker (or its ghost) shows.
struct AimParts {
    GameObject* ring;
    GameObject* powerCircle;
    GameObject* arrow;
    AimLineDots* line;
    GameObject* forceField;
};

AimParts MakeAimParts(GameObject* owner) {
    AimParts a{};
    a.ring = GameObject::Create("PositionRing", owner);
    AddSprite(a.ring, art::StrikerRing, kRingOrder);
    a.ring->SetActive(false);

    a.powerCircle = GameObject::Create("PowerCircle", owner);
    // At scale 1 the circle's ring has radius 0.5, the striker's powerCircleBaseRadius.
    ArtChild(a.powerCircle, "Art", art::UiPowerCircle, 2 * 0.5f * 128 / 122.0f, kAimOrder,
             Color{1, 1, 1, 0.85f});
    a.powerCircle->SetActive(false);

    a.arrow = GameObject::Create("AimArrow", owner);
    auto* arrow = a.arrow->AddComponent<SpriteRenderer>();
    if (auto art = ArtSprites::Get(art::UiArrow)) {
        // Tail at the striker: the pivot sits at the bottom of the art.
        arrow->sprite = Sprite::Create(art->texture(), art->rect(), {0.5f, 0}, art->pixelsPerUnit());
        arrow->sprite->name = art->name;
    }
    arrow->sortingOrder = kArrowOrder;
    arrow->color = Color{1, 1, 1, 0.95f};
    a.arrow->SetActive(false);

    GameObject* line = GameObject::Create("AimLine", owner);
    a.line = line->AddComponent<AimLineDots>();
    a.line->dotSprite = ArtSprites::Get(art::UiAimDot);
    a.line->dotSortingOrder = kAimOrder;
    a.line->dotColor = Color{1, 1, 1, 1};
    a.line->dotBaseScale = 1.0f;
    a.line->clipHalfSize = CushionInner;

    a.forceField =
        ArtChild(line, "ForceField", art::UiGlowRing, 1.6f, kAimOrder, Color::Hex(0xffc85a, 0.45f));
    a.forceField->SetActive(false);
    return a;
}

void MakeSlider(BoardParts& parts) {
    Canvas* canvas = UIFactory::CreateCanvas("BoardCanvas", 0);
    GameObject* container =
        UIFactory::CreateRect(canvas->gameObject(), "SliderContainer", {900, 110})->gameObject();
    Slider* slider =
        UIFactory::CreateSlider(container, "StrikerSlider", -SliderReach, SliderReach, 0, {900, 110});
    slider->GetComponent<RectTransform>()->Stretch();
    auto* fit = container->AddComponent<BoardSliderFit>();
    fit->worldMinX = -SliderReach;
    fit->worldMaxX = SliderReach;
    fit->worldY = -(BoardSize / 2) - 0.7f;
    parts.sliderContainer = container;
    parts.slider = slider;
}

void MakeStriker(BoardParts& parts, PieceDecal* decals) {
    GameObject* g = GameObject::Create("Striker", parts.root);
    g->SetActive(false);
    g->tag = std::string(Tags::Striker);
    g->transform().SetPosition({0, -BaselineY, 0});
    SpriteRenderer* skin = AddSprite(g, art::StrikerFallback, kStrikerOrder);
    AddBody(g, StrikerRadius, StrikerDensity, true);
    AimParts aim = MakeAimParts(g);

    GameObject* shadow = GameObject::Create("StrikerShadow", parts.root);
    AddSprite(shadow, art::PieceShadow, kStrikerShadowOrder);
    float k = StrikerRadius / kShadowArtRadius * 1.12f;
    shadow->transform().SetLocalScale({k, k});
    decals->Add(shadow, kShadowOffset * 1.3f, skin);

    auto* c = g->AddComponent<StrikerController>();
    c->turn = parts.turn;
    c->slider = parts.slider;
    c->boardSprite = parts.boardSprite;
    c->positionHighlight = aim.ring;
    c->blockCheckRadius = StrikerRadius;
    c->strikerSpeed = StrikerSpeed;
    c->maxForceMagnitude = MaxForce;
    c->strikerForceField = aim.forceField;
    c->powerCircle = aim.powerCircle;
    c->aimArrow = aim.arrow;
    c->aimArrowThickness = 0.34f;
    c->aimArrowSpriteOffset = 0;  // the art points straight up
    c->aimLine = aim.line;
    parts.striker = c;
    parts.ghost = nullptr;
}

void MakeGhost(BoardParts& parts) {
    GameObject* g = GameObject::Create("OpponentStriker", parts.root);
    g->SetActive(false);
    AddSprite(g, art::StrikerFallback, kStrikerOrder, Color{1, 1, 1, 1});
    AimParts aim = MakeAimParts(g);
    auto* view = g->AddComponent<OpponentStrikerView>();
    view->powerCircle = aim.powerCircle;
    view->aimArrow = aim.arrow;
    view->aimArrowThickness = 0.34f;
    view->aimArrowSpriteOffset = 0;
    view->aimLine = aim.line;
    view->positionRing = aim.ring;
    view->blockCheckRadius = StrikerRadius;
    view->striker = parts.striker->gameObject();
    parts.ghost = g;
    parts.striker->opponentVisual = g;
}

void MakeQueenRing(BoardParts& parts) {
    GameObject* g = GameObject::Create("QueenHighlight", parts.root);
    AddSprite(g, art::QueenHighlight, kRingOrder);
    parts.queenRing = g->AddComponent<QueenHighlight>();
    parts.queenRing->SetFollowTarget(parts.queen);
    g->transform().SetPosition(parts.queen->transform().position());
    g->SetActive(false);
}

void MakeAudio(BoardParts& parts) {
    GameObject* g = GameObject::Create("GameAudio", parts.root);
    auto* audio = g->AddComponent<GameAudio>();
    const SoundLibrary& lib = SoundLibrary::Get();
    using S = GameAudio::Sound;
    struct Entry {
        S sound;
        const char* clip;
        float volume;
        bool scaled;
    } entries[] = {
        {S::MyTurn, sound::MyTurn, 0.7f, false},
        {S::OpponentTurn, sound::OpponentTurn, 0.6f, false},
        {S::CoinHitCoin, sound::CoinHitCoin, 0.9f, true},
        {S::CoinHitEdge, sound::CoinHitEdge, 0.8f, true},
        {S::StrikerHitEdge, sound::StrikerHitEdge, 0.8f, true},
        {S::Foul, sound::Foul, 0.8f, false},
        {S::Pot, sound::Pot, 0.9f, false},
        {S::QueenCovered, sound::QueenCovered, 0.9f, false},
        {S::Win, sound::Win, 0.9f, false},
        {S::Lose, sound::Lose, 0.9f, false},
    };
    for (const Entry& e : entries) audio->clips.push_back({e.sound, lib.Find(e.clip), e.volume, e.scaled});
    audio->strikerDragLoop = lib.Find(sound::StrikerDragLoop);
    audio->strikerMovingClip = lib.Find(sound::StrikerMoving);
    parts.audio = audio;
}

}  // namespace

std::vector<Vector2> BoardLayout::OpeningFormation() {
    // Computed in double so touching coins touch to float precision; turned a quarter so a
    // white arm of the "Y" points at each player's side.
    std::vector<Vector2> at{{0, 0}};
    const double d = 2.0 * CoinRadius, pi = std::numbers::pi;
    auto polar = [&](double r, double degrees) {
        double a = (degrees + 90) * pi / 180;
        return Vector2(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
    };
    for (int i = 0; i < 6; ++i) at.push_back(polar(d, 60.0 * i));
    for (int i = 0; i < 6; ++i) {
        at.push_back(polar(2 * d, 60.0 * i));
        at.push_back(polar(std::sqrt(3.0) * d, 60.0 * i + 30));
    }
    return at;
}

// Inner ring alternates; the outer ring continues the white arms (0, 120, 240 degrees) and
// fills between them so each colour has nine.
std::string BoardLayout::OpeningColor(int piece) {
    if (piece == 0) return std::string(PieceColors::Red);
    bool white;
    if (piece <= 6) {
        white = (piece - 1) % 2 == 0;
    } else {
        int k = piece - 7;  // 0..11: corner at 60*(k/2), between at 60*(k/2)+30
        int sector = k / 2;
        white = k % 2 == 0 ? sector % 2 == 0 : sector % 2 == 1;
    }
    return std::string(white ? PieceColors::White : PieceColors::Black);
}

std::array<Vector2, 4> BoardLayout::PocketCentres() {
    const float c = PocketCentre;
    return {Vector2{-c, -c}, Vector2{c, -c}, Vector2{-c, c}, Vector2{c, c}};
}

void BoardLayout::ResetPieces(const BoardParts& parts) {
    auto spots = OpeningFormation();
    for (size_t i = 0; i < parts.pieces.size() && i < spots.size(); ++i) {
        GameObject* g = parts.pieces[i];
        g->SetActive(true);
        g->transform().SetPosition(spots[i]);
        g->transform().SetEulerZ(0);
        if (auto* rb = g->GetComponent<Rigidbody2D>()) {
            rb->SetBodyType(RigidbodyType2D::Dynamic);
            rb->SetVelocity({});
            rb->SetAngularVelocity(0);
        }
    }
}

BoardParts BoardLayout::Build() {
    BoardParts parts;
    parts.root = GameObject::Create("BoardRoot");
    parts.turn = parts.root->AddComponent<BoardTurnState>();
    for (int layer = 0; layer < PhysicsWorld::kLayerCount; ++layer)
        PhysicsWorld::Get().IgnoreLayerCollision(PlayAreaLayer, layer, true);

    GameObject* camera = MakeCamera(parts);
    MakeBoard(parts);
    MakePockets(parts);
    auto* decals = GameObject::Create("Decals", parts.root)->AddComponent<PieceDecal>();
    MakePieces(parts, decals);
    MakeSlider(parts);
    MakeStriker(parts, decals);
    MakeGhost(parts);
    MakeQueenRing(parts);
    MakeAudio(parts);

    parts.cameraScript = camera->AddComponent<CameraScript>();
    parts.cameraScript->boardSprite = parts.boardSprite;
    parts.cameraScript->turn = parts.turn;
    GameObject* physics = GameObject::Create("PhysicsManager", parts.root);
    parts.physics = physics->AddComponent<PhysicsManager>();
    parts.friction = physics->AddComponent<BoardFriction>();
    parts.friction->deceleration = SlidingFriction;
    for (GameObject* g : parts.pieces) parts.friction->Add(g->GetComponent<Rigidbody2D>());
    parts.friction->Add(parts.striker->GetComponent<Rigidbody2D>());
    parts.striker->gameObject()->SetActive(true);
    return parts;
}

}  // namespace carrom

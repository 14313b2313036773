#pragma once
// BoardLayout: builds the board content practice and online matches share: the camera, the
// board art with its cushions and play area, the four pocket triggers, the 19 pieces in the
// opening formation, the striker with its aim visuals, the opponent's ghost striker, the
// striker slider under the board, the queen ring, the physics watch and the game audio, and
// the screen's turn state that the striker, the pockets and the camera share.
#include <array>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace carrom {

class BoardFriction;
class BoardTurnState;
class Camera;
class CameraScript;
class GameAudio;
class GameObject;
class PhysicsManager;
class QueenHighlight;
class Rigidbody2D;
class Slider;
class SpriteRenderer;
class StrikerController;

// The board's geometry and physics, world units (one unit is one Box2D metre).
namespace BoardValues {
inline constexpr float BoardSize = 9.14f;     // the board sprite, frame included
inline constexpr float CushionInner = 4.15f;  // inner faces of the cushions
inline constexpr float CushionThickness = 0.3f;
inline constexpr float PocketCentre = 3.83f;     // pockets at (±3.83, ±3.83)
inline constexpr float PocketArtRadius = 0.42f;  // the hole drawn on the board
inline constexpr float PocketTriggerRadius = 0.12f;
inline constexpr float CoinRadius = 0.31f;
inline constexpr float StrikerRadius = 0.45f;
inline constexpr float BaselineY = 3.05f;
inline constexpr float SliderReach = 2.7f;
inline constexpr float PieceDensity = 1;
inline constexpr float StrikerDensity = 1;
inline constexpr float PieceFriction = 0.2f;
inline constexpr float PieceRestitution = 0.8f;
inline constexpr float CushionFriction = 0.2f;
inline constexpr float CushionRestitution = 0.7f;
inline constexpr float LinearDamping = 0.7f;
inline constexpr float AngularDamping = 0.7f;
inline constexpr float SlidingFriction = 2.5f;  // constant deceleration, units/s^2
inline constexpr float StrikerSpeed = 10;       // impulse per world unit of pull
inline constexpr float MaxForce = 30;           // impulse cap
inline constexpr int PlayAreaLayer = 31;        // the board's measuring collider touches nothing
}  // namespace BoardValues

struct BoardParts {
    GameObject* root = nullptr;
    BoardTurnState* turn = nullptr;  // on the root: whose turn, the pocket order, the view's team
    Camera* camera = nullptr;
    CameraScript* cameraScript = nullptr;
    GameObject* board = nullptr;
    SpriteRenderer* boardSprite = nullptr;
    std::array<GameObject*, 4> pockets{};
    std::vector<GameObject*> pieces;  // "piece_0" (the queen) to "piece_18"
    GameObject* queen = nullptr;
    StrikerController* striker = nullptr;
    GameObject* ghost = nullptr;
    GameObject* sliderContainer = nullptr;
    Slider* slider = nullptr;
    QueenHighlight* queenRing = nullptr;
    PhysicsManager* physics = nullptr;
    GameAudio* audio = nullptr;
    BoardFriction* friction = nullptr;
};

class BoardLayout {
public:
    // Builds everything in the screen being built; the striker waits on team 0's baseline.
    static BoardParts Build();

    // Queen at the centre, six touching it, twelve around those: the pieces' positions and
    // colours ("red", "white", "black") by piece number.
    static std::vector<Vector2> OpeningFormation();
    static std::string OpeningColor(int piece);
    // Puts every piece back on its opening spot, at rest and active.
    static void ResetPieces(const BoardParts& parts);
    static std::array<Vector2, 4> PocketCentres();
};

}  // namespace carrom

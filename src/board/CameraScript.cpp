/*
 * Fits the board to the window's width and turns the view for the current team. SetTeam stores the
 * team in the shared turn state, then rotates the camera, flips the board sprite and refits.
 * Update refits only when the window, team, offsets or padding differ from what the last Fit
 * recorded.
 */
#include "board/CameraScript.h"

#include <algorithm>
#include <cmath>

#include "board/BoardTurnState.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"

namespace carrom {
namespace {

// The tolerance is absolute up to magnitude 1 and relative above it.
bool Near(float a, float b) {
    return std::fabs(a - b) <= 1e-5f * std::max({1.0f, std::fabs(a), std::fabs(b)});
}

float TeamRotation(bool flipped) {
    return flipped ? 180.0f : 0.0f;
}

}  // namespace

void CameraScript::Awake() {
    ClaimInstance(false);
}

bool CameraScript::IsFlipped() const {
    BoardTurnState* state = turn.get();
    return state && state->IsFlipped();
}

int CameraScript::Team() const {
    BoardTurnState* state = turn.get();
    return state ? state->CurrentTeam : -1;
}

void CameraScript::SetTeam(int team) {
    if (BoardTurnState* state = turn.get()) state->CurrentTeam = team;
    if (Camera* camera = Camera::main()) ApplyRotation(*camera, true);
    ApplyContentFlip(boardSprite.get(), IsFlipped());
    Fit();
}

void CameraScript::ApplyContentFlip(SpriteRenderer* sprite, bool flipped) {
    if (!sprite) return;
    bool enabled = !Instance || Instance->contentFlipEnabled;
    // Flipping both axes equals a half turn, which cancels the camera's rotation and keeps the
    // board art upright.
    sprite->flipX = sprite->flipY = flipped && enabled;
}

void CameraScript::ApplyRotation(Camera& camera, bool force) {
    float want = TeamRotation(IsFlipped());
    // Compare as orientations, so 180 and -180 match.
    float have = camera.transform().eulerZ();
    // The half angle makes full turns match: 180 against -180 gives cos(-180°) = -1, whose
    // absolute value passes, while 180 against 0 gives 0 and rotates.
    float dot = std::cos((want - have) * kDeg2Rad / 2);
    if (force || std::fabs(dot) <= 0.999999f) camera.transform().SetEulerZ(want);
}

void CameraScript::Fit() {
    Camera* camera = Camera::main();
    SpriteRenderer* board = boardSprite.get();
    if (!camera || !board) return;
    ApplyRotation(*camera, false);
    _lastWidth = Screen::width;
    _lastHeight = Screen::height;
    _lastOffset1 = player1YOffset;
    _lastOffset2 = player2YOffset;
    _lastPadding = widthPadding;
    _lastTeam = Team();

    Bounds b = board->bounds();
    float aspect = static_cast<float>(Screen::width) / std::max(1, Screen::height);
    // The orthographic size is half the visible height, so the width is divided by twice the
    // aspect. A board 9.14 wide with no padding at aspect 0.5 gives 9.14, which shows 9.14 units
    // across.
    camera->orthographicSize = b.size.x * (1 + 2 * widthPadding) / (2 * aspect);
    Vector3 p = camera->transform().position();
    camera->transform().SetPosition({b.center.x, IsFlipped() ? player2YOffset : player1YOffset, p.z});
}

void CameraScript::Update() {
    if (Screen::width != _lastWidth || Screen::height != _lastHeight || Team() != _lastTeam ||
        !Near(player1YOffset, _lastOffset1) || !Near(player2YOffset, _lastOffset2) ||
        !Near(widthPadding, _lastPadding))
        Fit();
}

}  // namespace carrom

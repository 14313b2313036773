#pragma once
// ReplayControl: the last shot of this board played again on demand, at normal or half speed,
// with its pocket order listed. The replay runs on copies of the board and its pieces drawn over
// the real ones, so no piece or body of the match moves: when the replay ends, is closed or a
// new turn cancels it, the board is exactly as it was.
//
// A match controller hands it each shot's record (`Keep`) and cancels it when a new turn
// begins (`Cancel`); a shot starting on this board, or the controller's `boardBusy`, cancels it
// too. Objects: the HUD's "ReplayButton" and "ShotReplay" panel (it takes the pointer off the
// board while open), the copies under the world root "ShotReplayBoard".
//
// Index: settings · interface · looks of the pieces · the copies · the panel.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "match/ShotPlayer.h"
#include "match/ShotReplayData.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/SingleInstance.h"
#include "platform/render/Color.h"

namespace carrom {

class Button;
class GameObject;
class Sprite;
class SpriteRenderer;
class StrikerController;
class Text;
struct BoardParts;

class ReplayControl : public SingleInstance<ReplayControl> {
public:
    static constexpr float NormalSpeed = 1;
    static constexpr float HalfSpeed = 0.5f;
    static constexpr int SortingOffset = 20;  // the copies draw above everything on the board
    static constexpr const char* BoardRootName = "ShotReplayBoard";

    // --- Settings ----------------------------------------------------------------------------------
    std::vector<Ref<GameObject>> pieces;  // the board's pieces, named by their identifiers
    Ref<StrikerController> striker;
    Ref<SpriteRenderer> boardSprite;
    Ref<Button> replayButton;  // plays the kept shot at normal speed
    Ref<GameObject> panel;     // shown while a replay is open
    Ref<Text> titleText, pocketText;
    Ref<Button> normalButton, halfButton, closeButton;
    std::function<bool()> boardBusy;  // true while no replay may run (a received shot playing)

    // Builds the button and the panel on the HUD canvas `hud`, bound to `board`.
    static ReplayControl* Create(GameObject* hud, const BoardParts& board);

    // --- Interface ---------------------------------------------------------------------------------
    // The shot just played (or received) on this board. Pieces the record does not move are
    // shown where they stand now.
    void Keep(const ShotReplayData& record);
    bool HasShot() const { return _kept.has_value(); }
    const ShotReplayData* KeptShot() const { return _kept ? &*_kept : nullptr; }
    // (Re)starts the kept shot at `speed` and opens the panel; nothing without a shot or while
    // the board is busy.
    void Play(float speed);
    // Ends a running replay and closes the panel; the kept shot stays for the next time.
    void Cancel();
    bool IsOpen() const;
    bool IsPlaying() const { return _player.IsActive(); }
    float Speed() const { return _speed; }
    // "Pocketed: White, Queen, Striker" in the order they fell, or "Pocketed: nothing".
    std::string PocketOrderText() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // One sprite of a piece, relative to the piece's centre.
    struct Look {
        std::shared_ptr<Sprite> sprite;
        Color color;
        int order = 0;
        Vector2 offset, scale{1, 1};
        float rotation = 0;
    };
    struct PieceView {
        std::string id, tag;
        std::vector<Look> looks;
        bool onBoard = false;  // when the shot was kept
        Vector2 at;
    };
    static std::vector<Look> LooksOf(GameObject* g, bool withChildren);
    void RefreshLooks();
    PieceView* ViewOf(const std::string& id);

    bool Busy() const;
    void BuildCopies();
    GameObject* CopyOf(GameObject* parent, const std::string& name, const std::vector<Look>& looks,
                       Vector2 at);
    GameObject* Copy(const std::string& id) const;
    void DropCopies();
    void Fall(GameObject* copy, Vector2 at);
    void ShowPanel();

    std::optional<ShotReplayData> _kept;
    std::vector<PieceView> _views;
    std::vector<Look> _strikerLooks;
    ShotPlayer _player;
    float _speed = NormalSpeed;
    bool _shotRunning = false;  // the physics watch ran at the last frame
    Ref<GameObject> _copies;
    Ref<GameObject> _strikerCopy;
};

}  // namespace carrom

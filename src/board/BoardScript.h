#pragma once
// BoardScript: the pocket detector, one on each pocket trigger (its position is the pocket's
// centre). It records the shot's pocket order on the board's turn state and raises the pocket
// events, each naming the piece and its colour.
#include <string>

#include "board/BoardVocabulary.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace carrom {

class BoardTurnState;
class Text;

class BoardScript : public Component {
public:
    static constexpr float MessageSeconds = 2;

    Ref<BoardTurnState> turn;  // the screen's pocket order and striker flags
    // The striker falls once its centre is this close to the pocket's (world units), as a
    // coin's does when its edge meets the trigger; a striker only grazing the rim stays out.
    float strikerCaptureDistance = 0.43f;

    static Event<const PocketEvent&>& OnColorPocketedLocal();  // a white or black coin
    static Event<const PocketEvent&>& OnQueenPocketedLocal();
    static Event<>& OnStrikerPocketedLocal();

    void Awake() override;
    void OnTriggerEnter2D(Collider2D* other) override;
    bool WantsUpdate() const override { return false; }

private:
    void FindUpdatesText();
    void CaptureStriker(GameObject* striker, BoardTurnState& state);
    Task<> FollowStriker(Ref<GameObject> striker);
    void ShowMessage(const std::string& message);
    Task<> HideLater();

    Ref<Text> _updatesText;
    bool _followingStriker = false;
};

}  // namespace carrom

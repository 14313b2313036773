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

    static Event<const PocketEvent&>& OnColorPocketedLocal();  // a white or black coin
    static Event<const PocketEvent&>& OnQueenPocketedLocal();
    static Event<>& OnStrikerPocketedLocal();

    void Awake() override;
    void OnTriggerEnter2D(Collider2D* other) override;
    bool WantsUpdate() const override { return false; }

private:
    void FindUpdatesText();
    void ShowMessage(const std::string& message);
    Task<> HideLater();

    Ref<Text> _updatesText;
};

}  // namespace carrom

#include "board/BoardScript.h"

#include "board/BoardTurnState.h"
#include "board/GameAudio.h"
#include "board/MatchLinks.h"
#include "board/PocketAnimator.h"
#include "board/SceneQuery.h"
#include "board/StrikerController.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/ui/Text.h"

namespace carrom {

Event<const PocketEvent&>& BoardScript::OnColorPocketedLocal() {
    static Event<const PocketEvent&> e;
    return e;
}
Event<const PocketEvent&>& BoardScript::OnQueenPocketedLocal() {
    static Event<const PocketEvent&> e;
    return e;
}
Event<>& BoardScript::OnStrikerPocketedLocal() {
    static Event<> e;
    return e;
}

void BoardScript::Awake() {
    FindUpdatesText();
}

// Looked up again on each message: the status line may be built after the pockets.
void BoardScript::FindUpdatesText() {
    if (_updatesText) return;
    if (GameObject* g = FindObjectByName("UpdatesText")) _updatesText = g->GetComponent<Text>();
}

void BoardScript::OnTriggerEnter2D(Collider2D* other) {
    if (!other || !other->gameObject()) return;
    GameObject* piece = other->gameObject();
    const std::string tag = piece->tag;
    const Vector2 centre = transform().position().xy();
    BoardMatchController* match = BoardMatchController::Instance;
    BoardTurnState* state = turn.get();
    if (!state) return;
    std::string message;

    if (IsPieceTag(tag)) {
        if (state->InPocketOrder(piece->name())) return;
        GameAudio::Play(GameAudio::Sound::Pot);
        state->pocketOrder.push_back(piece->name());
        if (auto* anim = piece->GetComponent<PocketAnimator>())
            anim->Pocket(centre);
        else
            piece->SetActive(false);
        const PocketEvent pocketed{piece->name(), std::string(ColorForTag(tag))};
        if (tag == Tags::Queen) {
            if (match) match->PreviewQueenPocketed();
            OnQueenPocketedLocal().Raise(pocketed);
            message = "Queen pocketed!";
        } else {
            if (match) match->PreviewPocketByColor(tag);
            OnColorPocketedLocal().Raise(pocketed);
            message = tag + " coin pocketed!";
        }
    } else if (tag == Tags::Striker) {
        // Sliding along the baseline over a pocket's edge is no foul.
        if (state->isPositioning) return;
        state->strikerPocketedThisTurn = true;
        if (auto* striker = piece->GetComponentInParent<StrikerController>()) striker->HidePocketed(centre);
        if (match) match->PreviewStrikerFoul();
        OnStrikerPocketedLocal().Raise();
        message = "Foul! Striker pocketed.";
    } else {
        return;
    }
    ShowMessage(message);
}

void BoardScript::ShowMessage(const std::string& message) {
    FindUpdatesText();
    Text* text = _updatesText.get();
    if (!text) return;
    text->text = message;
    text->gameObject()->SetActive(true);
    StartCoroutine(HideLater());
}

Task<> BoardScript::HideLater() {
    co_await WaitForSeconds(MessageSeconds);
    if (Text* text = _updatesText.get()) text->gameObject()->SetActive(false);
}

}  // namespace carrom

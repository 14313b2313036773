#include "board/BoardScript.h"

#include <algorithm>

#include "board/BoardVocabulary.h"
#include "board/GameAudio.h"
#include "board/MatchLinks.h"
#include "board/PocketAnimator.h"
#include "board/SceneQuery.h"
#include "board/StrikerController.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/ui/Text.h"

namespace carrom {

Event<const std::string&>& BoardScript::OnColorPocketedLocal() {
    static Event<const std::string&> e;
    return e;
}
Event<>& BoardScript::OnQueenPocketedLocal() {
    static Event<> e;
    return e;
}
Event<>& BoardScript::OnStrikerPocketedLocal() {
    static Event<> e;
    return e;
}

bool BoardScript::InPocketOrder(const std::string& id) {
    return std::find(pocketOrder.begin(), pocketOrder.end(), id) != pocketOrder.end();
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
    std::string message;

    if (IsPieceTag(tag)) {
        if (InPocketOrder(piece->name())) return;
        GameAudio::Play(GameAudio::Sound::Pot);
        pocketOrder.push_back(piece->name());
        if (auto* anim = piece->GetComponent<PocketAnimator>())
            anim->Pocket(centre);
        else
            piece->SetActive(false);
        if (tag == Tags::Queen) {
            if (match) match->PreviewQueenPocketed();
            OnQueenPocketedLocal().Raise();
            message = "Queen pocketed!";
        } else {
            if (match) match->PreviewPocketByColor(tag);
            OnColorPocketedLocal().Raise(tag);
            message = tag + " coin pocketed!";
        }
    } else if (tag == Tags::Striker) {
        // Sliding along the baseline over a pocket's edge is no foul.
        if (StrikerController::isPositioning) return;
        strikerPocketedThisTurn = true;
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

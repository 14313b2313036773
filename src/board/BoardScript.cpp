/*
 * Decides what a pocket takes when a collider enters its trigger. Coins and the queen are taken on
 * contact: entered in the shared pocket order, animated or deactivated, then reported to the match
 * controller, if there is one, and through the static events. The striker is taken only once its
 * centre is within the capture distance, so a rim contact starts a coroutine that watches it, and
 * both routes end in CaptureStriker. Without a turn state the trigger ignores everything.
 */
#include "board/BoardScript.h"

#include "board/BoardTurnState.h"
#include "board/GameAudio.h"
#include "board/MatchLinks.h"
#include "board/PocketAnimator.h"
#include "board/SceneQuery.h"
#include "board/StrikerController.h"
#include "platform/core/GameObject.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/ui/Text.h"

namespace carrom {

// One event serves all the pockets and outlives the board screen, so a listener hears of a coin
// whichever trigger took it.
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
        // A piece already in this shot's order is ignored, so touching a trigger again gives no
        // second sound, event or entry. The order has to be cleared between shots, or a piece put
        // back on the board could not be pocketed again.
        if (state->InPocketOrder(piece->name())) return;
        GameAudio::Play(GameAudio::Sound::Pot);
        state->pocketOrder.push_back(piece->name());
        if (auto* anim = piece->GetComponent<PocketAnimator>())
            anim->Pocket(centre);
        else
            piece->SetActive(false);
        // Built after the identifier joins the order, so listeners already find the piece there.
        // The colour comes from the tag: "Queen" is reported as "red".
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
        // With the default distance of 0.43, a striker centre 0.40 away falls at once, while one
        // 0.50 away is followed. The flag keeps this pocket to one follower at a time.
        if (Vector2::Distance(piece->transform().position().xy(), centre) > strikerCaptureDistance) {
            if (!_followingStriker) StartCoroutine(FollowStriker(piece));
            return;
        }
        CaptureStriker(piece, *state);
        return;
    } else {
        return;
    }
    ShowMessage(message);
}

void BoardScript::CaptureStriker(GameObject* piece, BoardTurnState& state) {
    // Set before the match controller and the event are called, so both can already read the foul
    // from the turn state.
    state.strikerPocketedThisTurn = true;
    if (auto* striker = piece->GetComponentInParent<StrikerController>())
        striker->HidePocketed(transform().position().xy());
    if (BoardMatchController* match = BoardMatchController::Instance) match->PreviewStrikerFoul();
    OnStrikerPocketedLocal().Raise();
    ShowMessage("Foul! Striker pocketed.");
}

// The striker touched the trigger with its rim: it falls only if it rolls on over the hole,
// checked after each physics step until it leaves the trigger's reach.
Task<> BoardScript::FollowStriker(Ref<GameObject> striker) {
    _followingStriker = true;
    // The frame may outlive the pocket (its coroutines end after it when the screen goes).
    struct Done {
        Ref<BoardScript> self;
        // Runs on every co_return and also when the frame is destroyed early, so the flag cannot
        // stay set and block the next follow.
        ~Done() {
            if (self) self->_followingStriker = false;
        }
    } done{this};
    const Vector2 centre = transform().position().xy();
    // This estimate serves only when either circle collider is missing. With a trigger radius of
    // 0.12 and a striker radius of 0.45, the measured reach is 0.12 + 0.45 + 0.02 = 0.59; the
    // small margin keeps a striker at first contact from being dropped.
    float reach = strikerCaptureDistance + 0.3f;  // the trigger's and the striker's radii together
    if (auto* own = GetComponent<CircleCollider2D>(); own && striker)
        if (auto* theirs = striker->GetComponent<CircleCollider2D>())
            reach = own->worldRadius() + theirs->worldRadius() + 0.02f;
    while (true) {
        co_await WaitForFixedUpdate();
        // Striker and turn state are fetched anew after each wait, since either may have gone
        // meanwhile. The start of placement also ends the follow, so moving the striker by hand is
        // no foul.
        GameObject* g = striker.get();
        BoardTurnState* state = turn.get();
        if (!g || !g->activeInHierarchy() || !state || state->isPositioning) co_return;
        auto* controller = g->GetComponentInParent<StrikerController>();
        if (controller && controller->HiddenAfterPocket()) co_return;
        float d = Vector2::Distance(g->transform().position().xy(), centre);
        if (d <= strikerCaptureDistance) {
            CaptureStriker(g, *state);
            co_return;
        }
        // Between the two distances the loop goes on, even for a striker resting on the rim.
        if (d > reach) co_return;
    }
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

#include "practice/PracticeHud.h"

#include "board/BoardVocabulary.h"
#include "platform/core/GameObject.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIStyle.h"
#include "practice/PracticeMatchManager.h"

namespace carrom {
namespace {
void Mark(Image* card, bool active) {
    if (!card) return;
    card->outlineWidth = active ? 6 : 2;
    card->outlineColor = active ? UIStyle::Accent : Color{1, 1, 1, 0.08f};
}
}  // namespace

void PracticeHud::OnEnable() {
    _back = BackKey::onBack().Subscribe([] {
        PracticeMatchManager* match = PracticeMatchManager::Instance;
        if (!match || match->IsMatchOver()) return;
        GameObject* panel = match->exitConfirmPanel.get();
        if (panel && panel->activeSelf())
            match->OnExitCancelled();
        else
            match->OnExitClicked();
    });
}

void PracticeHud::OnDisable() {
    _back.Reset();
}

void PracticeHud::Update() {
    PracticeMatchManager* match = PracticeMatchManager::Instance;
    int now = !match || match->IsMatchOver() ? 2 : match->CurrentColor() == PieceColors::White ? 0 : 1;
    if (now == _shown) return;
    _shown = now;
    Mark(whiteCard.get(), now == 0);
    Mark(blackCard.get(), now == 1);
}

}  // namespace carrom

/*
 * Shows and hides one child object, `root`, by a count of busy periods. Ensure makes a canvas that
 * carries the component when there is no instance yet; Awake claims the single instance, builds
 * the dim layer, spinner and label under `root`, and starts hidden. Show, Hide and ForceHide
 * change the count and go through SetShown. The component's own object is left active, so only the
 * child disappears.
 */
#include "shell/LoadingOverlay.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"
#include "shell/PersistentCanvas.h"
#include "shell/ShellArt.h"
#include "shell/UISpinner.h"

namespace carrom {

LoadingOverlay* LoadingOverlay::Ensure() {
    if (Instance) return Instance;
    Canvas* canvas = UIFactory::CreateCanvas("LoadingOverlay", kSortingOrder);
    canvas->gameObject()->AddComponent<PersistentCanvas>();
    return canvas->gameObject()->AddComponent<LoadingOverlay>();
}

void LoadingOverlay::Awake() {
    if (!ClaimInstance()) return;
    Build();
    _count = 0;
    SetShown(false);
}

void LoadingOverlay::OnDestroy() {
    ReleaseInstance();
}

void LoadingOverlay::Build() {
    auto* dim = UIFactory::CreateRect(gameObject(), "Overlay");
    dim->Stretch();
    dim->gameObject()->AddComponent<Image>()->color = Color{0, 0, 0, 0.55f};  // takes every press
    root = dim->gameObject();
    Image* spinner = ShellArt::Spinner(root.get(), "Spinner", {0, 60}, 150);
    spinner->gameObject()->AddComponent<UISpinner>();
    statusText = UIKit::Label(root.get(), "Status", "Please wait...", 44, {0, -80}, {900, 70},
                              TextAnchor::MiddleCenter, UIStyle::TextPrimary);
}

void LoadingOverlay::Show(std::optional<std::string> message) {
    ++_count;
    if (message && statusText) statusText->text = *message;
    SetShown(true);
}

// The count stops at zero, so a Hide without a Show cannot cancel a later one. After two Shows,
// the first Hide leaves 1 and the overlay stays; the second brings 0 and hides it.
void LoadingOverlay::Hide() {
    _count = std::max(_count - 1, 0);
    if (_count == 0) SetShown(false);
}

void LoadingOverlay::ForceHide() {
    _count = 0;
    SetShown(false);
}

bool LoadingOverlay::isShown() const {
    return root ? root->activeSelf() : gameObject()->activeSelf();
}

void LoadingOverlay::SetShown(bool shown) {
    if (!root) {
        Log::Warning("[LoadingOverlay] No overlay root is configured; visibility left as it is");
        return;
    }
    root->SetActive(shown);
}

}  // namespace carrom

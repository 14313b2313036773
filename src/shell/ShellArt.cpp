/*
 * Builds shared pictures from sprites looked up by name, placing them under the caller's parent
 * object. Nothing here animates; the ring keeps the angle it is given until something else turns
 * it.
 */
#include "shell/ShellArt.h"

#include "art/ArtNames.h"
#include "platform/ui/ArtSprites.h"
#include "platform/ui/UIKit.h"

namespace carrom::ShellArt {

std::shared_ptr<Sprite> Get(const char* name) {
    return ArtSprites::Get(name);
}

Image* Spinner(GameObject* parent, const std::string& name, Vector2 at, float size) {
    Image* ring = UIKit::Picture(parent, name, Get(art::UiTimerRing), at, {size, size});
    ring->type = ImageType::Filled;
    ring->fillMethod = FillMethod::Radial360;
    ring->fillAmount = 0.75f;
    ring->color = UIStyle::Accent;
    return ring;
}

void Backdrop(GameObject* canvas) {
    Image* cloth = UIFactory::CreateImage(canvas, "Backdrop", Get(art::UiBackground), {1080, 1920});
    // The cloth may distort: Stretch below fits it to the canvas whatever the screen's shape.
    cloth->preserveAspect = false;
    cloth->raycastTarget = false;
    cloth->GetComponent<RectTransform>()->Stretch();
    auto* wash = UIFactory::CreateRect(canvas, "Wash");
    wash->Stretch();
    Image* w = wash->gameObject()->AddComponent<Image>();
    w->color = Color{0.04f, 0.06f, 0.14f, 0.55f};
    w->gradient = true;
    w->gradientColor = Color{0.02f, 0.03f, 0.08f, 0.85f};
    // Neither layer takes presses, so they reach other elements.
    w->raycastTarget = false;
}

}  // namespace carrom::ShellArt

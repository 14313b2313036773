#include "platform/ui/Presentation.h"

#include <cmath>
#include <memory>

#include "platform/app/Application.h"
#include "platform/app/AutomationDriver.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GalleryPathPromptUI.h"

namespace carrom {
namespace {

// The object whose collider under `p` is the best target for the pointer: solid
// colliders before triggers (a pocket must not steal the striker's press), then the
// one whose object is centred closest to the point.
GameObject* ColliderUnder(Vector2 p) {
    Collider2D* hits[16];
    std::size_t n = Physics2D::OverlapPoint(p, hits);
    Collider2D* best = nullptr;
    float bestDistance = 0;
    for (std::size_t i = 0; i < n; ++i) {
        Collider2D* c = hits[i];
        if (!c->isActiveAndEnabled()) continue;
        float d = Vector2::Distance(c->transform().position().xy(), p);
        bool better = !best || (best->isTrigger() && !c->isTrigger()) ||
                      (best->isTrigger() == c->isTrigger() && d < bestDistance);
        if (better) {
            best = c;
            bestDistance = d;
        }
    }
    return best ? best->gameObject() : nullptr;
}

}  // namespace

void InstallPresentation(Application& app, const PresentationOptions& options) {
    EventSystem& events = EventSystem::Get();
    events.Reset();
    events.worldTargetQuery = ColliderUnder;

    std::unique_ptr<RenderBackend> backend;
    if (options.nullRenderer) backend = std::make_unique<NullRenderBackend>();
    auto render = std::make_unique<RenderModule>(std::move(backend));
    render->overlays.push_back([](Painter& painter) {
        for (Canvas* canvas : Canvas::Ordered()) canvas->Draw(painter);
    });
    app.AddModule(std::move(render));

    auto previous = std::move(app.onInputEvents);
    app.onInputEvents = [previous](std::vector<InputEvent>& frameEvents) {
        EventSystem::Get().Process(frameEvents);
        if (previous) previous(frameEvents);
    };

    if (!app.options().automationPath.empty())
        app.AddModule(std::make_unique<AutomationDriver>(app.options().automationPath));

    // Where no desktop file chooser runs, pictures are picked by typing a path.
    GalleryPathPromptUI::Install();
}

}  // namespace carrom

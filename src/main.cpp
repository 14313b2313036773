// The carrom program: parses the command line, installs the platform modules that this
// build has, registers the screens and runs the main loop.
#include <cstdio>

#include "platform/app/Application.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/WidgetGalleryScene.h"

using namespace carrom;

namespace {

void RegisterScreens() {
    // An empty first screen until the boot screen exists.
    SceneManager::Register("Blank", [] { GameObject::Create("Root"); });
    RegisterWidgetGallery();
}

}  // namespace

int main(int argc, char** argv) {
    AppOptions options;
    if (auto error = AppOptions::Parse(argc, argv, options)) {
        std::fprintf(stderr, "carrom: %s\n", error->c_str());
        std::fprintf(stderr,
                     "usage: carrom [--headless] [--scene NAME] [--seconds S] [--virtual-time] [--automation PATH]\n");
        return 2;
    }
    Application app(options);
    // Window, drawing, UI input and, with --automation, the automation driver.
    InstallPresentation(app);
    // Sound; headless runs record plays without a device.
    app.AddModule(std::make_unique<AudioModule>(options.headless ? AudioModule::Kind::Null : AudioModule::Kind::Auto));
    RegisterScreens();
    if (!app.Init()) return 1;

    std::string first = options.scene.empty() ? "Blank" : options.scene;
    if (!SceneManager::IsRegistered(first)) {
        std::fprintf(stderr, "carrom: no screen named \"%s\"\n", first.c_str());
        return 2;
    }
    Engine::Get().SwitchTo(first);
    int code = app.Run();
    Settings::Save();
    return code;
}

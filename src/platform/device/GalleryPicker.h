#pragma once
// GalleryPicker: lets the player choose one picture file. On the desktop it runs the
// installed file chooser (zenity, else kdialog) as a separate process and polls it each
// frame; without one (or without a display) it asks the in-app path prompt that the UI
// registers. Also loads a chosen picture with its longest side limited.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Scheduler.h"
#include "platform/core/Task.h"
#include "platform/device/ChildProcess.h"
#include "platform/media/DecodedImage.h"

namespace carrom {

using PickResult = std::optional<std::string>;  // a file path, or none when cancelled

// The in-app fallback: a prompt where the player types a path. The UI implements it.
class GalleryPathPrompt {
public:
    virtual ~GalleryPathPrompt() = default;
    // Shows the prompt; `done` is called once, on the main thread, with the typed path or none.
    virtual void Ask(const std::string& title, const std::string& mimeFilter,
                     std::function<void(PickResult)> done) = 0;
};

enum class ChooserKind { Zenity, KDialog };

class GalleryPicker {
public:
    static GalleryPicker& Get();
    GalleryPicker() = default;
    ~GalleryPicker();

    // Completes on the main thread with the chosen path or none. One pick at a time: a
    // second request while one is open completes with none at once.
    Future<PickResult> Pick(const std::string& title, const std::string& mimeFilter);
    bool busy() const { return _busy; }

    // Reads an image file and scales it so neither side exceeds `maxDimension` (aspect kept,
    // never enlarged); none when the file cannot be read or decoded.
    static std::optional<DecodedImage> LoadImage(const std::filesystem::path& path, int maxDimension);

    // Not owned; nullptr removes it.
    void SetPathPrompt(GalleryPathPrompt* prompt) { _prompt = prompt; }
    // Uses this chooser program instead of looking for one (tests). Empty `program` means
    // "no chooser": the in-app prompt is used.
    void SetChooser(std::string program, ChooserKind kind);
    void ClearChooserOverride() { _override.reset(); }

    // The chooser's command line for a pick (exposed for tests).
    static std::vector<std::string> ChooserArgs(const std::string& program, ChooserKind kind,
                                                const std::string& title, const std::string& mimeFilter);

private:
    struct Chooser {
        std::string program;
        ChooserKind kind;
    };
    std::optional<Chooser> FindChooser() const;
    void Finish(PickResult result);
    void PollChooser();

    std::optional<std::optional<Chooser>> _override;
    GalleryPathPrompt* _prompt = nullptr;
    bool _busy = false;
    std::optional<ChildProcess> _child;
    PumpId _pump = 0;
    Promise<PickResult> _promise;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace carrom

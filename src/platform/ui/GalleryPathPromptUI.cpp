/*
 * Asks the player for a file path in a modal panel and hands the answer to a callback. A forwarder
 * registered with the picker looks the panel up on each request, so the panel may be destroyed and
 * built again in between. `_done` holds the waiting callback and doubles as the open flag. Open
 * and Cancel both finish through Close, which hides the panel before it answers.
 */
#include "platform/ui/GalleryPathPromptUI.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/UIStyle.h"

namespace carrom {
namespace {

constexpr float kPanelWidth = 960;
// 960 - 100 = 860 units, shared by the field, the status line and the button row so that they line
// up.
constexpr float kInner = kPanelWidth - 100;

// Registered with the picker for the whole run; the panel itself is made on first use so
// it exists in whichever screen asks, and again after the engine was reset.
class SharedPathPrompt final : public GalleryPathPrompt {
public:
    void Ask(const std::string& title, const std::string& mimeFilter,
             std::function<void(PickResult)> done) override {
        GalleryPathPromptUI::Get()->Ask(title, mimeFilter, std::move(done));
    }
};

}  // namespace

void GalleryPathPromptUI::Install() {
    // Static, so the pointer given to the picker stays valid for the rest of the run.
    static SharedPathPrompt shared;
    GalleryPicker::Get().SetPathPrompt(&shared);
}

GalleryPathPromptUI* GalleryPathPromptUI::Get() {
    // Awake sets `_instance` and OnDestroy clears it; a call after the panel was destroyed
    // therefore builds a new one.
    if (_instance) return _instance;
    Canvas* canvas = UIFactory::CreateCanvas("GalleryPathPrompt", kSortingOrder);
    DontDestroyOnLoad(canvas->gameObject());
    return canvas->gameObject()->AddComponent<GalleryPathPromptUI>();
}

std::string GalleryPathPromptUI::HintFor(const std::string& mimeFilter) {
    std::string types;
    if (mimeFilter == "image/png")
        types = "a PNG picture";
    else if (mimeFilter == "image/jpeg")
        types = "a JPEG picture";
    else if (mimeFilter.rfind("image/", 0) == 0)
        types = "a PNG, JPEG, GIF or BMP picture";
    else if (mimeFilter.empty())
        types = "a file";
    else
        types = "a file of type " + mimeFilter;
    return "Type the full path of " + types;
}

void GalleryPathPromptUI::Awake() {
    // A second component leaves the first one registered, though it still builds a panel of its
    // own.
    if (!_instance) _instance = this;
    Build();
}

void GalleryPathPromptUI::Build() {
    // The modal's dimmed layer takes every press outside the panel.
    UIKit::Modal modal = UIKit::ModalPanel(gameObject(), "Blocker", kPanelWidth);
    _blocker = modal.root;
    GameObject* p = modal.panel;
    titleText = modal.title;
    hintText = modal.message;
    modal.message->GetComponent<RectTransform>()->sizeDelta.y = 60;

    InputField* field = UIFactory::CreateInputField(p, "Path", "/home/you/Pictures/photo.jpg",
                                                    ContentType::Standard, {kInner, UIStyle::FieldHeight});
    pathField = field;
    // Editing the path removes the message left by a failed Open.
    field->onValueChanged.Listen([this](const std::string&) {
        if (errorText) errorText->text.clear();
    });
    field->onSubmit.Listen([this](const std::string&) { Open(); });

    // A status line: laid out even when empty, so the buttons do not jump.
    Text* error = UIKit::StatusLine(p, "Error", "", kInner);
    UIKit::SetStatus(error, "", UIKit::Tone::Error);
    errorText = error;

    GameObject* row =
        UIKit::ButtonRow(p, "Buttons", kInner, 40, UIStyle::ButtonHeight, TextAnchor::MiddleRight);
    Button* cancel = UIFactory::CreateButton(row, "Cancel", "Cancel", ButtonStyle::Ghost, {300, 120});
    Button* open = UIFactory::CreateButton(row, "Open", "Open", ButtonStyle::Primary, {300, 120});
    cancel->onClick.Listen([this] { Cancel(); });
    open->onClick.Listen([this] { Open(); });
    cancelButton = cancel;
    openButton = open;
}

// Without a callback nothing happens. While a request is open, a new one is answered with no
// result at once and the first stays untouched.
void GalleryPathPromptUI::Ask(const std::string& title, const std::string& mimeFilter,
                              std::function<void(PickResult)> done) {
    if (!done) return;
    if (isOpen()) {
        Log::Warning("[UI] A path prompt is already open");
        done(std::nullopt);
        return;
    }
    // From here on `isOpen()` is true, which Open and Cancel require.
    _done = std::move(done);
    if (titleText) titleText->text = title;
    if (hintText) hintText->text = HintFor(mimeFilter);
    if (errorText) errorText->text.clear();
    if (pathField) pathField->SetTextWithoutNotify("");
    if (_blocker) _blocker->SetActive(true);
    _back = BackKey::Layer([this] { Cancel(); });
    // Ready for typing at once; a focused screen field gives up the keyboard.
    if (pathField) pathField->ActivateInputField();
}

// An empty path is ignored and a wrong one shows a message; in both cases the panel stays open for
// another try.
void GalleryPathPromptUI::Open() {
    if (!isOpen() || !pathField) return;
    const std::string path = pathField->text();
    if (path.empty()) return;
    std::error_code ec;
    // The `error_code` overload returns false where the other would throw, such as for an
    // unreadable folder. Directories are refused as well.
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (errorText) errorText->text = "No such file";
        return;
    }
    Close(path);
}

void GalleryPathPromptUI::Cancel() {
    if (isOpen()) Close(std::nullopt);
}

// Call only while a request is open: `done` is called unchecked, and an empty `std::function`
// throws.
void GalleryPathPromptUI::Close(PickResult result) {
    _back.Reset();
    if (pathField) {
        pathField->DeactivateInputField();
        pathField->SetTextWithoutNotify("");
    }
    if (_blocker) _blocker->SetActive(false);
    // Taken out first: the answer may ask again.
    auto done = std::exchange(_done, nullptr);
    // Stays last: the callback may call Ask again, and any clean-up after it would undo the newly
    // opened request.
    done(std::move(result));
}

void GalleryPathPromptUI::OnDestroy() {
    // Cleared before the answer is given, so a callback that asks again through Get() builds a new
    // panel instead of using this dying one.
    if (_instance == this) _instance = nullptr;
    _back.Reset();
    // The panel is going away with this object: only the answer is left to give.
    if (auto done = std::exchange(_done, nullptr)) done(std::nullopt);
}

}  // namespace carrom

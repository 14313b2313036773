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
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIStyle.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace carrom {
namespace {

constexpr float kPanelWidth = 960;
constexpr float kInner = 860;
constexpr Color kErrorColor = Color::Hex(0xff6b6b);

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
    static SharedPathPrompt shared;
    GalleryPicker::Get().SetPathPrompt(&shared);
}

GalleryPathPromptUI* GalleryPathPromptUI::Get() {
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
    if (!_instance) _instance = this;
    Build();
}

void GalleryPathPromptUI::Build() {
    // The blocker dims the screen and takes every press outside the panel.
    auto* blockerRt = UIFactory::CreateRect(gameObject(), "Blocker");
    blockerRt->Stretch();
    blockerRt->gameObject()->AddComponent<Image>()->color = Color{0, 0, 0, 0.6f};
    _blocker = blockerRt->gameObject();

    Image* panel = UIFactory::CreatePanel(_blocker.get(), "Panel", UIStyle::Panel, 44);
    panel->GetComponent<RectTransform>()->sizeDelta = {kPanelWidth, 0};
    GameObject* p = panel->gameObject();
    auto* layout = p->AddComponent<VerticalLayoutGroup>();
    layout->padding = {50, 50, 44, 50};
    layout->spacing = 26;
    layout->fitContentHeight = true;

    Text* title = UIFactory::CreateText(p, "Title", "", 48, TextAnchor::MiddleLeft, UIStyle::Accent);
    title->fontStyle = FontStyle::Bold;
    title->GetComponent<RectTransform>()->sizeDelta = {kInner, 70};
    titleText = title;

    Text* hint = UIFactory::CreateText(p, "Hint", "", 36, TextAnchor::MiddleLeft, UIStyle::TextSecondary);
    hint->GetComponent<RectTransform>()->sizeDelta = {kInner, 60};
    hintText = hint;

    InputField* field = UIFactory::CreateInputField(p, "Path", "/home/you/Pictures/photo.jpg",
                                                    ContentType::Standard, {kInner, UIStyle::FieldHeight});
    pathField = field;
    field->onValueChanged.Subscribe([this](const std::string&) {
        if (errorText) errorText->text.clear();
    });
    field->onSubmit.Subscribe([this](const std::string&) { Open(); });

    // Always laid out (empty when there is no error) so the buttons do not jump.
    Text* error = UIFactory::CreateText(p, "Error", "", 36, TextAnchor::MiddleLeft, kErrorColor);
    error->GetComponent<RectTransform>()->sizeDelta = {kInner, 50};
    errorText = error;

    auto* rowRt = UIFactory::CreateRect(p, "Buttons", {kInner, UIStyle::ButtonHeight});
    auto* row = rowRt->gameObject()->AddComponent<HorizontalLayoutGroup>();
    row->spacing = 40;
    row->childControlHeight = false;
    row->childAlignment = TextAnchor::MiddleRight;
    Button* cancel =
        UIFactory::CreateButton(rowRt->gameObject(), "Cancel", "Cancel", ButtonStyle::Ghost, {300, 120});
    Button* open =
        UIFactory::CreateButton(rowRt->gameObject(), "Open", "Open", ButtonStyle::Primary, {300, 120});
    cancel->onClick.Subscribe([this] { Cancel(); });
    open->onClick.Subscribe([this] { Open(); });
    cancelButton = cancel;
    openButton = open;

    _blocker->SetActive(false);
}

void GalleryPathPromptUI::Ask(const std::string& title, const std::string& mimeFilter,
                              std::function<void(PickResult)> done) {
    if (!done) return;
    if (isOpen()) {
        Log::Warning("[UI] A path prompt is already open");
        done(std::nullopt);
        return;
    }
    _done = std::move(done);
    if (titleText) titleText->text = title;
    if (hintText) hintText->text = HintFor(mimeFilter);
    if (errorText) errorText->text.clear();
    if (pathField) pathField->SetTextWithoutNotify("");
    if (_blocker) _blocker->SetActive(true);
    _backToken = BackKey::onBack().Subscribe([this] { Cancel(); });
    // Ready for typing at once; a focused screen field gives up the keyboard.
    if (pathField) pathField->ActivateInputField();
}

void GalleryPathPromptUI::Open() {
    if (!isOpen() || !pathField) return;
    const std::string path = pathField->text();
    if (path.empty()) return;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (errorText) errorText->text = "No such file";
        return;
    }
    Close(path);
}

void GalleryPathPromptUI::Cancel() {
    if (isOpen()) Close(std::nullopt);
}

void GalleryPathPromptUI::Close(PickResult result) {
    BackKey::onBack().Unsubscribe(_backToken);
    _backToken = 0;
    if (pathField) {
        pathField->DeactivateInputField();
        pathField->SetTextWithoutNotify("");
    }
    if (_blocker) _blocker->SetActive(false);
    // Taken out first: the answer may ask again.
    auto done = std::exchange(_done, nullptr);
    done(std::move(result));
}

void GalleryPathPromptUI::OnDestroy() {
    if (_instance == this) _instance = nullptr;
    BackKey::onBack().Unsubscribe(_backToken);
    // The panel is going away with this object: only the answer is left to give.
    if (auto done = std::exchange(_done, nullptr)) done(std::nullopt);
}

}  // namespace carrom

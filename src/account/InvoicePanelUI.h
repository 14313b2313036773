#pragma once
// InvoicePanelUI: the invoice screen — a photo of a payment invoice picked from the gallery,
// shrunk, re-encoded as JPEG and uploaded for an administrator to review; the history of
// uploads with thumbnails, polled every 30 s while the screen is open, and a full-screen view
// of a tapped photo. InvoiceRow is one upload of the history.
#include <memory>
#include <string>
#include <vector>

#include "account/AccountPanelRecords.h"
#include "account/PanelDialogs.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Task.h"

namespace carrom {

class Button;
class GameObject;
class Image;
class Sprite;
class Text;

class InvoiceRow : public Component {
public:
    using CoroutinesEndWithObject = void;

    Ref<Image> thumbnailImage;
    std::shared_ptr<Sprite> thumbnailPlaceholder;  // shown until the thumbnail arrives
    Ref<Text> dateText, statusText;
    Ref<Image> statusBadge;  // optional
    Ref<Button> tapButton;
    std::string InvoiceId;
    std::string ImageUrl;
    Event<InvoiceRow*> OnTapped;

    void Bind(const InvoiceDto& d);
    void Start() override;
    bool WantsUpdate() const override { return false; }

private:
    Task<> LoadThumbnail();
};

class InvoicePanelUI : public Component {
public:
    using CoroutinesEndWithObject = void;

    int maxDimension = 1600;  // longest side of the uploaded photo, pixels; never enlarged
    int jpegQuality = 85;     // 1..100
    static constexpr double PollIntervalSeconds = 30;

    Ref<GameObject> panelRoot, invoiceListContent, emptyListLabel, fullscreenRoot;
    Ref<GameObject> busyIndicator;  // optional: else the shared busy overlay
    Ref<Button> uploadButton, fullscreenCloseButton, closeButton;
    Ref<Text> statusText;
    Ref<Image> fullscreenImage;
    PanelDialogs dialogs;

    std::vector<Ref<InvoiceRow>> rows;

    void Open();
    void Close();
    void OnUploadClicked();
    void OpenFullscreen(InvoiceRow* row);
    void CloseFullscreen();
    bool busy() const { return _busy; }

    void Start() override;
    bool WantsUpdate() const override { return false; }

private:
    void SetBusy(bool on);
    void EndInitialLoad();
    Task<> Poll();
    Task<> Refresh();
    Task<> PickPhoto();
    Task<> LoadAndUpload(std::string path);
    // The picked photo as JPEG bytes ready to send, or empty with the status line set.
    std::string PreparePhoto(const std::string& path);
    Task<> ShowFullscreen(std::string url);

    bool _busy = false;
    bool _initialLoadDone = true;
    CoroutineId _poll = 0;
    bool _polling = false;
    Subscription _back;  // the back key while open: the viewer first, then the screen
};

// One row of the history under `content`, tapped as a whole.
InvoiceRow* BuildInvoiceRow(GameObject* content, const std::string& name);
// The screen over `root`, hidden until opened.
InvoicePanelUI* BuildInvoicePanel(GameObject* root, PanelDialogs dialogs);

}  // namespace carrom

/*
 * Shows the upload history and sends new invoice photos. Open starts a poll that launches a
 * Refresh at once and then at a fixed interval, and each Refresh rebuilds the rows from the
 * fetched list. An upload runs as a chain: pick a file, shrink and encode it, send it, report in a
 * dialog, refresh the list. The first load and the uploads share one busy flag, and
 * _initialLoadDone keeps later polls from clearing it during an upload. Close stops the poll and
 * releases a busy state left by an unfinished first load.
 */
#include "account/InvoicePanelUI.h"

#include <exception>

#include "account/AccountPanelText.h"
#include "account/AccountPictures.h"
#include "account/AuthManager.h"
#include "art/ArtNames.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/device/GalleryPicker.h"
#include "platform/render/Sprite.h"
#include "platform/ui/ArtSprites.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace carrom {

using namespace account_panels;

// ---- History row ----

void InvoiceRow::Start() {
    UIKit::OnClick(tapButton, this, [](InvoiceRow& row) { row.OnTapped.Raise(&row); });
}

// Can be called again on a bound row: the date and status are always rewritten, while a thumbnail
// already loaded for the same invoice is kept.
void InvoiceRow::Bind(const InvoiceDto& d) {
    const bool sameInvoice = d.id == InvoiceId;
    InvoiceId = d.id;
    ImageUrl = d.imageUrl;
    if (Image* thumb = thumbnailImage.get()) {
        // A row still showing the placeholder counts as not loaded, so a fetch that failed earlier
        // is tried again on the next Bind.
        if (!sameInvoice || !thumb->sprite || thumb->sprite == thumbnailPlaceholder) {
            thumb->sprite = thumbnailPlaceholder;
            StartCoroutine(LoadThumbnail());
        }
    }
    if (Text* t = dateText.get()) t->text = FormatDate(d.createdAt);
    const StatusView s = InvoiceStatus(d);
    if (Text* t = statusText.get()) {
        t->text = s.text;
        t->color = s.color;
    }
    if (Image* b = statusBadge.get()) b->color = s.color;
}

// Each early exit leaves the placeholder that Bind has set, so a missing address or a failed fetch
// needs no handling of its own.
Task<> InvoiceRow::LoadThumbnail() {
    AuthManager* auth = AuthManager::Instance;
    if (ImageUrl.empty() || !auth) co_return;
    auto fetch = auth->GetAvatar(ImageUrl);
    std::shared_ptr<Sprite> sprite = co_await fetch;
    if (!sprite) co_return;
    // The image is looked up again after the wait, since it may have gone in the meantime.
    if (Image* thumb = thumbnailImage.get()) thumb->sprite = std::move(sprite);
}

// ---- Screen ----

void InvoicePanelUI::Start() {
    UIKit::OnClick(closeButton, this, &InvoicePanelUI::Close);
    UIKit::OnClick(uploadButton, this, &InvoicePanelUI::OnUploadClicked);
    UIKit::OnClick(fullscreenCloseButton, this, &InvoicePanelUI::CloseFullscreen);
    if (GameObject* f = fullscreenRoot.get()) f->SetActive(false);
}

// _initialLoadDone is cleared before the poll starts, so that the first Refresh to finish ends the
// busy state set here.
void InvoicePanelUI::Open() {
    if (GameObject* p = panelRoot.get()) p->SetActive(true);
    UIKit::SetStatus(statusText.get(), "");
    _initialLoadDone = false;
    CloseFullscreen();
    SetBusy(true);
    // Opening again without a Close replaces the running poll; otherwise two would refresh side by
    // side.
    if (_polling) StopCoroutine(_poll);
    _polling = true;
    _poll = StartCoroutine(Poll());
    Ref<InvoicePanelUI> self = this;
    // One back layer serves both levels: with the viewer showing, the first press closes it and
    // the next closes the screen.
    _back = BackKey::Layer([self] {
        if (!self) return;
        GameObject* viewer = self->fullscreenRoot.get();
        if (viewer && viewer->activeSelf())
            self->CloseFullscreen();
        else
            self->Close();
    });
}

void InvoicePanelUI::Close() {
    _back.Reset();
    if (GameObject* p = panelRoot.get()) p->SetActive(false);
    if (_polling) StopCoroutine(_poll);
    _polling = false;
    // Closing before the first answer must end the busy state here, or the shared overlay could
    // stay over other screens. After the first load this does nothing, so an upload in progress
    // stays busy.
    EndInitialLoad();
}

// Refresh runs as a coroutine of its own, so a slow answer does not delay the next round, and
// StopCoroutine on the poll does not cut off a refresh already under way.
Task<> InvoicePanelUI::Poll() {
    while (true) {
        StartCoroutine(Refresh());
        co_await WaitForSeconds(PollIntervalSeconds);
    }
}

// The shared overlay is told about changes only: two calls with true in a row raise it once. A
// panel with its own indicator does not touch the overlay.
void InvoicePanelUI::SetBusy(bool on) {
    const bool was = _busy;
    _busy = on;
    if (Button* b = uploadButton.get()) b->interactable = !on;
    if (GameObject* g = busyIndicator.get())
        g->SetActive(on);
    else if (was != on)
        dialogs.Busy(on);
}

// Takes effect once per Open. Without the early return, a poll finishing during an upload would
// enable the upload button too soon.
void InvoicePanelUI::EndInitialLoad() {
    if (_initialLoadDone) return;
    _initialLoadDone = true;
    SetBusy(false);
}

Task<> InvoicePanelUI::Refresh() {
    AuthManager* auth = AuthManager::Instance;
    if (!auth) {
        EndInitialLoad();
        co_return;
    }
    // The profile too: coins credited for an approved invoice reach the wallet.
    auto list = auth->FetchInvoices();
    auto profile = auth->LoadPlayerData();
    std::optional<std::vector<InvoiceDto>> fetched = co_await list;
    co_await profile;
    // Checked after both waits, because the list may have been destroyed meanwhile. Each way out
    // of Refresh must call EndInitialLoad, or the screen stays busy.
    GameObject* content = invoiceListContent.get();
    if (!content) {
        EndInitialLoad();
        co_return;
    }
    // Rows are rebuilt rather than rebound, so each new row starts from the placeholder and asks
    // for its thumbnail again. Pointers to rows must not be kept across a refresh.
    for (auto& r : rows)
        if (r) GameObject::Destroy(r->gameObject());
    rows.clear();
    Ref<InvoicePanelUI> self = this;
    for (const InvoiceDto& d : fetched ? *fetched : std::vector<InvoiceDto>{}) {
        // The count before the push gives the names Row0, Row1 and so on, in the order of the
        // fetched list.
        InvoiceRow* row = BuildInvoiceRow(content, "Row" + std::to_string(rows.size()));
        row->Bind(d);
        row->OnTapped.Listen([self](InvoiceRow* tapped) {
            if (self) self->OpenFullscreen(tapped);
        });
        rows.push_back(row);
    }
    if (GameObject* e = emptyListLabel.get()) e->SetActive(rows.empty());
    EndInitialLoad();
}

void InvoicePanelUI::OnUploadClicked() {
    // Also refuses clicks during the first load, which sets the same flag.
    if (_busy) return;
    StartCoroutine(PickPhoto());
}

Task<> InvoicePanelUI::PickPhoto() {
    auto pick = GalleryPicker::Get().Pick("Select an invoice photo", "image/*");
    PickResult path = co_await pick;
    if (!path || path->empty()) co_return;  // cancelled: nothing changes
    co_await LoadAndUpload(*path);
}

// The size limit is tested on the encoded bytes, since two photos with the same dimensions can
// give JPEGs of very different size.
std::string InvoicePanelUI::PreparePhoto(const std::string& path) {
    std::string jpeg;
    // Catching here keeps an exception from skipping the SetBusy(false) in LoadAndUpload. The JPEG
    // string is declared outside, so the decoded photo can be freed at the end of this block,
    // before the upload starts.
    try {
        account_pictures::Loaded loaded = account_pictures::LoadBounded(path, maxDimension);
        if (!loaded.image) {
            Log::Warning("[Invoice] Couldn't load the picked photo: {}",
                         account_pictures::Describe(loaded.problem));
            UIKit::SetStatus(statusText.get(), "Couldn't load that image", UIKit::Tone::Error);
            return {};
        }
        jpeg = loaded.image->EncodeJpeg(jpegQuality);
    } catch (const std::exception& e) {  // the decoded photo is released on the way out
        Log::Error("[Invoice] Image pick failed: {}", e.what());
        UIKit::SetStatus(statusText.get(), "Couldn't process that image", UIKit::Tone::Error);
        return {};
    }
    // An encoder that returns no bytes without throwing is handled as a failure too, because the
    // caller reads an empty result that way.
    if (jpeg.empty()) {
        UIKit::SetStatus(statusText.get(), "Couldn't process that image", UIKit::Tone::Error);
        return {};
    }
    if (!account_pictures::FitsUploadLimit(jpeg.size())) {
        Log::Warning("[Invoice] image too large after resize: {} bytes", jpeg.size());
        UIKit::SetStatus(statusText.get(), "That image is too large. Try a smaller photo.",
                         UIKit::Tone::Error);
        return {};
    }
    return jpeg;
}

// Busy is set before the photo is prepared and must be cleared on each return. The path is taken
// by value, so it stays valid while the coroutine is suspended.
Task<> InvoicePanelUI::LoadAndUpload(std::string path) {
    SetBusy(true);
    UIKit::SetStatus(statusText.get(), "Preparing image...");
    std::string jpeg = PreparePhoto(path);
    if (jpeg.empty()) {
        SetBusy(false);
        co_return;
    }
    UIKit::SetStatus(statusText.get(), "Uploading...");
    AuthManager* auth = AuthManager::Instance;
    if (!auth) {
        UIKit::SetStatus(statusText.get(), "Not signed in", UIKit::Tone::Error);
        SetBusy(false);
        co_return;
    }
    auto upload = auth->UploadInvoice(std::move(jpeg), "image/jpeg");
    ServiceResult<InvoiceDto> r = co_await upload;
    // The result goes to a dialog, so the progress text is removed for success and failure alike.
    UIKit::SetStatus(statusText.get(), "");
    if (r) {
        Log::Info("[Invoice] uploaded invoice {}", r->id);
        dialogs.Info("Invoice Sent", "Your invoice was uploaded successfully.", "OK");
        // Shows the new upload now instead of up to 30 seconds later with the next poll.
        StartCoroutine(Refresh());
    } else {
        dialogs.Info("Upload Failed", r.error.empty() ? "Please try again." : r.error, "OK");
    }
    SetBusy(false);
}

void InvoicePanelUI::OpenFullscreen(InvoiceRow* row) {
    if (!row || row->ImageUrl.empty()) return;
    if (GameObject* f = fullscreenRoot.get()) f->SetActive(true);
    // The address is copied into the coroutine, because a refresh may destroy the row while the
    // photo is loading.
    StartCoroutine(ShowFullscreen(row->ImageUrl));
}

Task<> InvoicePanelUI::ShowFullscreen(std::string url) {
    AuthManager* auth = AuthManager::Instance;
    if (!auth) co_return;
    auto fetch = auth->GetAvatar(std::move(url));
    std::shared_ptr<Sprite> sprite = co_await fetch;
    GameObject* viewer = fullscreenRoot.get();
    // If the player has closed the viewer during the download, the late photo is dropped.
    if (!sprite || (viewer && !viewer->activeSelf())) co_return;
    if (Image* i = fullscreenImage.get()) {
        i->sprite = std::move(sprite);
        i->preserveAspect = true;
        // The image is built fully transparent; white makes it visible without tinting the photo.
        i->color = Color::White();
    }
}

void InvoicePanelUI::CloseFullscreen() {
    if (GameObject* f = fullscreenRoot.get()) f->SetActive(false);
}

// ---- The screen's objects ----

InvoiceRow* BuildInvoiceRow(GameObject* content, const std::string& name) {
    constexpr float kRowWidth = 960, kRowHeight = 170, kThumb = 130;
    Image* back = UIFactory::CreatePanel(content, name, UIStyle::PanelLight, 30);
    back->shadowColor = Color::Clear();
    back->GetComponent<RectTransform>()->sizeDelta = {kRowWidth, kRowHeight};
    GameObject* root = back->gameObject();
    auto* tap = root->AddComponent<Button>();
    // The row's background is the button's graphic, so a tap anywhere on the row counts.
    tap->targetGraphic = back;
    tap->pressedScale = 0.98f;
    auto* row = root->AddComponent<InvoiceRow>();
    row->tapButton = tap;
    row->thumbnailPlaceholder = ArtSprites::Get(art::UiPanel);
    // Measured from the row's centre: -480 + 30 + 65 = -385, which leaves a margin of 30 to the
    // left of the thumbnail.
    const float thumbX = -kRowWidth / 2 + 30 + kThumb / 2;
    // 8 units larger than the thumbnail, so a border of 4 shows on each side.
    Image* frame = UIKit::Picture(root, "Frame", nullptr, {thumbX, 0}, {kThumb + 8, kThumb + 8});
    frame->color = UIStyle::Panel;
    frame->cornerRadius = 16;
    row->thumbnailImage =
        UIKit::Picture(root, "Thumbnail", row->thumbnailPlaceholder, {thumbX, 0}, {kThumb, kThumb});
    // The centre of a label 560 wide: -385 + 65 + 30 + 280 = -10. The text starts at -290, 30
    // units after the thumbnail, and ends at 270, clear of the "View" label that begins at 350.
    const float textX = thumbX + kThumb / 2 + 30 + 280;
    row->dateText = UIKit::Label(root, "Date", "", 38, {textX, 28}, {560, 52}, TextAnchor::MiddleLeft,
                                 UIStyle::TextPrimary, true);
    row->statusText = UIKit::Label(root, "Status", "", 34, {textX, -30}, {560, 48}, TextAnchor::MiddleLeft,
                                   PendingColor, true);
    UIKit::Label(root, "View", "View", 30, {kRowWidth / 2 - 75, 0}, {110, 44}, TextAnchor::MiddleRight,
                 UIStyle::TextSecondary);
    return row;
}

InvoicePanelUI* BuildInvoicePanel(GameObject* root, PanelDialogs dialogs) {
    constexpr float kWide = 1000;
    Image* back = UIFactory::CreatePanel(root, "InvoicePanel", UIStyle::Background, 0);
    back->GetComponent<RectTransform>()->Stretch();
    back->gradient = true;
    back->gradientColor = UIStyle::BackgroundBottom;
    GameObject* panel = back->gameObject();
    GameObject* host = GameObject::Create("InvoicePanelUI", root);
    // Kept inactive while the references are filled in, so that Start finds the buttons it
    // connects. The host lies beside the panel, not inside it, so hiding the panel does not
    // deactivate the component.
    host->SetActive(false);
    auto* ui = host->AddComponent<InvoicePanelUI>();
    ui->panelRoot = panel;
    ui->dialogs = std::move(dialogs);

    UIKit::HeaderBar bar =
        UIKit::Header(panel, "Header", "Send Invoice", true, ArtSprites::Get(art::IconBack), 160);
    ui->closeButton = bar.back;

    auto* colRect = UIFactory::CreateRect(panel, "Column", {kWide, 0});
    colRect->Place({0.5f, 1}, {0, -190}, {kWide, 0});
    auto* v = colRect->gameObject()->AddComponent<VerticalLayoutGroup>();
    v->spacing = 24;
    v->fitContentHeight = true;
    v->childControlWidth = false;
    GameObject* col = colRect->gameObject();

    GameObject* how = UIKit::Card(col, "HowTo", "", kWide);
    Text* howText = UIKit::StatusLine(
        how, "Text",
        "Paid for coins? Upload a photo of the invoice and an administrator will credit your wallet.", 900);
    howText->wrap = true;
    howText->bestFit = false;
    howText->alignment = TextAnchor::MiddleCenter;
    UIKit::FitHeight(howText, 110);
    ui->uploadButton = UIKit::PrimaryButton(how, "Upload", "Upload Invoice Photo", 900);

    ui->statusText = UIKit::FormStatus(col, "Status", kWide);

    UIKit::Label(col, "HistoryTitle", "History", 44, {0, 0}, {kWide, 60}, TextAnchor::MiddleLeft,
                 UIStyle::TextPrimary, true);
    UIKit::ListView* list = UIKit::ScrollList(col, "History", {kWide, 1040}, "No invoices yet");
    ui->invoiceListContent = list->content.get();
    ui->emptyListLabel = list->emptyState.get();

    // The viewer covers the whole screen, over the list.
    Image* dim = UIFactory::CreatePanel(panel, "Viewer", Color{0, 0, 0, 0.92f}, 0);
    dim->GetComponent<RectTransform>()->Stretch();
    dim->shadowColor = Color::Clear();
    Image* photo = UIFactory::CreateImage(dim->gameObject(), "Photo", nullptr, {1040, 1560});
    UIKit::Put(photo, {0.5f, 0.5f}, {0, 40}, {1040, 1560});
    photo->preserveAspect = true;
    // The photo lets taps through, so it cannot block the controls around it.
    photo->raycastTarget = false;
    photo->color = Color::Clear();  // nothing until a photo arrives
    ui->fullscreenImage = photo;
    ui->fullscreenCloseButton = UIKit::PlacedButton(
        dim->gameObject(), "Close", "Close", ButtonStyle::Secondary, {0, -860}, {400, UIStyle::ButtonHeight});
    ui->fullscreenRoot = dim->gameObject();
    dim->gameObject()->SetActive(false);

    panel->SetActive(false);
    // Activated last, when all the references above are set; the panel itself stays hidden until
    // Open.
    host->SetActive(true);
    return ui;
}

}  // namespace carrom

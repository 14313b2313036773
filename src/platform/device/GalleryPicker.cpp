/*
 * Pick opens a request and keeps its promise until Finish completes it. An external chooser runs
 * as a child process polled by a scheduler pump; if none is found or it fails to start, the
 * registered prompt is asked, and without a prompt the pick ends with none. `_busy` stays set from
 * Pick to Finish and turns away overlapping requests.
 */
#include "platform/device/GalleryPicker.h"

#include <cstdlib>

#include "platform/core/Log.h"

namespace carrom {

namespace {

// Extensions the image decoder reads, per MIME type.
std::vector<std::string> Patterns(const std::string& mime) {
    if (mime == "image/png") return {"*.png", "*.PNG"};
    if (mime == "image/jpeg") return {"*.jpg", "*.jpeg", "*.JPG", "*.JPEG"};
    // Any other image type, such as image/webp, gets the whole list.
    if (mime == "image/*" || mime.rfind("image/", 0) == 0)
        return {"*.png", "*.jpg", "*.jpeg", "*.gif", "*.bmp", "*.PNG", "*.JPG", "*.JPEG", "*.GIF", "*.BMP"};
    // With no patterns, ChooserArgs leaves the filter out.
    return {};
}

std::string HomeDir() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

}  // namespace

GalleryPicker& GalleryPicker::Get() {
    static GalleryPicker picker;
    return picker;
}

// The pump captures this object, so it must be removed here. A prompt may still hold its callback
// afterwards; that callback checks `_alive` before touching the picker.
GalleryPicker::~GalleryPicker() {
    *_alive = false;
    if (_pump) Scheduler::Get().RemovePump(_pump);
    if (_child) _child->Kill();
}

// The outer optional says that an override is set, the inner one which program it names. An empty
// program therefore makes FindChooser return none without searching.
void GalleryPicker::SetChooser(std::string program, ChooserKind kind) {
    if (program.empty())
        _override = std::optional<Chooser>{};
    else
        _override = std::optional<Chooser>{Chooser{std::move(program), kind}};
}

std::optional<GalleryPicker::Chooser> GalleryPicker::FindChooser() const {
    // An override skips the display check as well as the search.
    if (_override) return *_override;
    // A desktop chooser needs a display to show on.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return std::nullopt;
    if (auto p = FindProgram("zenity")) return Chooser{*p, ChooserKind::Zenity};
    if (auto p = FindProgram("kdialog")) return Chooser{*p, ChooserKind::KDialog};
    return std::nullopt;
}

std::vector<std::string> GalleryPicker::ChooserArgs(const std::string& program, ChooserKind kind,
                                                    const std::string& title, const std::string& mimeFilter) {
    const auto patterns = Patterns(mimeFilter);
    std::vector<std::string> args{program};
    if (kind == ChooserKind::Zenity) {
        args.push_back("--file-selection");
        args.push_back("--title=" + title);
        if (!patterns.empty()) {
            std::string filter = "Images |";
            for (auto& p : patterns) filter += " " + p;
            // For image/png this gives "--file-filter=Images | *.png *.PNG".
            args.push_back("--file-filter=" + filter);
        }
    } else {
        args.push_back("--title");
        args.push_back(title);
        args.push_back("--getopenfilename");
        // kdialog reads the start folder before the filter, so a folder has to be given for the
        // filter to land in its place.
        args.push_back(HomeDir());
        std::string filter;
        for (auto& p : patterns) filter += (filter.empty() ? "" : " ") + p;
        if (!filter.empty()) args.push_back(filter);
    }
    return args;
}

Future<PickResult> GalleryPicker::Pick(const std::string& title, const std::string& mimeFilter) {
    auto [future, promise] = MakeFuture<PickResult>();
    if (_busy) {
        Log::Warning("[Device] A picture is already being chosen");
        // Completes only this call's promise; `_promise` still belongs to the pick that is open.
        promise.Set(std::nullopt);
        return future;
    }
    _busy = true;
    _promise = promise;
    if (auto chooser = FindChooser()) {
        std::string error;
        _child = ChildProcess::Start(ChooserArgs(chooser->program, chooser->kind, title, mimeFilter), true,
                                     &error);
        if (_child) {
            _pump = Scheduler::Get().AddPump([this] { PollChooser(); });
            return future;
        }
        Log::Warning("[Device] File chooser failed to start: {}", error);
    }
    if (_prompt) {
        std::weak_ptr<bool> alive = _alive;
        _prompt->Ask(title, mimeFilter, [this, alive](PickResult r) {
            if (auto a = alive.lock(); a && *a) Finish(std::move(r));
        });
        return future;
    }
    Log::Warning("[Device] No file chooser is installed and no path prompt is set");
    Finish(std::nullopt);
    return future;
}

void GalleryPicker::PollChooser() {
    if (!_child || !_child->Poll()) return;
    PickResult result;
    std::string out = _child->output();
    // Keeps the first line only, so "/tmp/a.png\n" becomes a usable path.
    if (auto nl = out.find('\n'); nl != std::string::npos) out.resize(nl);
    // Exit code 0 with a path is a choice; anything else (1 = cancelled) is no choice.
    if (_child->exitCode() == 0 && !out.empty()) result = out;
    // Child and pump are cleared before Finish, so a pick started in response to the result finds
    // no leftovers.
    _child.reset();
    Scheduler::Get().RemovePump(_pump);
    _pump = 0;
    Finish(std::move(result));
}

void GalleryPicker::Finish(PickResult result) {
    _busy = false;
    // The promise is taken out and `_busy` cleared before Set, so code reacting to the result can
    // call Pick again without its new promise being overwritten.
    Promise<PickResult> p = _promise;
    _promise = {};
    p.Set(std::move(result));
}

std::optional<DecodedImage> GalleryPicker::LoadImage(const std::filesystem::path& path, int maxDimension) {
    auto image = DecodedImage::DecodeFile(path);
    if (!image) return std::nullopt;
    // A limit of 0 or less means full size.
    if (maxDimension > 0 && std::max(image->width, image->height) > maxDimension)
        return image->ScaledToLongestSide(maxDimension);
    return image;
}

}  // namespace carrom

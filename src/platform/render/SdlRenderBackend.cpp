/*
 * Opens an SDL window with a renderer, turns SDL events into the app's input events, and draws
 * textures, rectangles and triangles. Init must succeed first; a frame is then BeginFrame, the
 * draws, an optional ReadPixels and Present. Textured draws go through Upload, which keeps the SDL
 * copy in the texture's own Native record, and DrawTexture then asks Prescaled for a ready-scaled
 * copy of a big picture. SetClip also records its area in _clip, because Prescaled cuts its copies
 * to it. The shared _alive flag keeps textures that outlive the renderer from freeing SDL copies
 * that went with it.
 */
#include "platform/render/SdlRenderBackend.h"

#include <SDL.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/media/DecodedImage.h"
#include "platform/render/Screen.h"

namespace carrom {
namespace {
// DrawGeometry hands Vertex arrays to SDL by a plain cast, so a change to Vertex that moves the
// colour or the texture coordinates has to stop the build here.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex), "Vertex must match SDL_Vertex");
static_assert(offsetof(Vertex, color) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord));

// Ids start at 1, so 0 never names a backend. The counter is atomic, so backends made on different
// threads still get different ids.
std::uint64_t NextBackendId() {
    static std::atomic<std::uint64_t> next{0};
    return ++next;
}

InputEvent Plain(InputEventType type) {
    InputEvent e;
    e.type = type;
    return e;
}

// Only keys that act as commands are mapped. Printable keys give None, which PollEvents drops,
// because their characters arrive separately as SDL_TEXTINPUT.
KeyCode MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Enter;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_DELETE:
            return KeyCode::Delete;
        default:
            return KeyCode::None;
    }
}
}  // namespace

SdlRenderBackend::SdlRenderBackend() : _id(NextBackendId()) {}

SdlRenderBackend::~SdlRenderBackend() {
    Shutdown();
}

bool SdlRenderBackend::Init(const RenderConfig& config) {
    // This must come before the video subsystem starts, since SDL picks its video driver at that
    // moment. The last argument replaces any value already in the environment.
    if (config.headless) {
        // No display needed; the software renderer's pixels match a real window's.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    // The software renderer by default, window or not: a frame costs ~1.5 ms on one core, its
    // pixels are the screenshots' own, and presenting it without OpenGL keeps Mesa's software GL
    // (tens of MB, a dozen threads, as under Xvfb) out of the process. SDL_RENDER_DRIVER=opengl
    // in the environment still picks OpenGL, since the environment wins over these hints.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // By default SDL asks an X11 compositor to step aside for its window; 0 leaves the desktop's
    // compositing on.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error("[Render] SDL video failed to start: {}", SDL_GetError());
        return false;
    }
    // Set as soon as the subsystem runs, so that the failure paths below can call Shutdown and
    // have it release exactly what was started.
    _videoStarted = true;
    Uint32 flags = SDL_WINDOW_RESIZABLE | (config.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    _window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               config.width, config.height, flags);
    if (!_window) {
        Log::Error("[Render] cannot open a window: {}", SDL_GetError());
        Shutdown();
        return false;
    }
    if (!config.headless) SDL_SetWindowMinimumSize(_window, 240, 320);
    _renderer = SDL_CreateRenderer(_window, -1, config.headless ? SDL_RENDERER_SOFTWARE : 0);
    // A visible window whose preferred driver fails still gets the software renderer; headless
    // already asked for it above.
    if (!_renderer && !config.headless) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    if (!_renderer) {
        Log::Error("[Render] cannot create a renderer: {}", SDL_GetError());
        Shutdown();
        return false;
    }
    // This state stays with the renderer, and FillRect relies on it to blend colours whose alpha
    // is below 255.
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    // Asked of the renderer itself, because the environment can override the hint. Upload chooses
    // the kind of texture by it.
    _software = std::strcmp(driverName(), "software") == 0;
    _alive = std::make_shared<bool>(true);
    RefreshOutputSize();
    Log::Info("[Render] {} window {}x{} ({} renderer)", config.headless ? "offscreen" : "desktop", _width,
              _height, driverName());
    return true;
}

// The order matters. The flag drops first, because SDL_DestroyRenderer frees the renderer's
// textures itself and a texture released later must not free its copy a second time. The renderer
// goes before its window, and the subsystem last. Each handle is cleared, so the destructor can
// run this again after an explicit call, and a half-finished Init can use it too.
void SdlRenderBackend::Shutdown() {
    if (_alive) *_alive = false;
    _alive.reset();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    _renderer = nullptr;
    if (_window) SDL_DestroyWindow(_window);
    _window = nullptr;
    if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    _videoStarted = false;
}

const char* SdlRenderBackend::driverName() const {
    SDL_RendererInfo info{};
    // The name points at SDL's own string and not into info, so it stays valid after this returns.
    if (_renderer && SDL_GetRendererInfo(_renderer, &info) == 0) return info.name;
    return "none";
}

// Prefers the renderer's output size, which is what drawing uses, over the window's. Screen raises
// a zero size to 1, while _width and _height keep what SDL reported.
void SdlRenderBackend::RefreshOutputSize() {
    if (!_renderer || SDL_GetRendererOutputSize(_renderer, &_width, &_height) != 0)
        SDL_GetWindowSize(_window, &_width, &_height);
    Screen::Set(_width, _height);
}

void SdlRenderBackend::PollEvents(Application& app) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        InputEvent in;
        switch (e.type) {
            case SDL_QUIT:
                app.PushEvent(Plain(InputEventType::Quit));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // This break leaves the switch and not the loop: other buttons are dropped and the
                // next event is read.
                if (e.button.button != SDL_BUTTON_LEFT) break;
                in.type =
                    e.type == SDL_MOUSEBUTTONDOWN ? InputEventType::PointerDown : InputEventType::PointerUp;
                in.x = static_cast<float>(e.button.x);
                in.y = static_cast<float>(e.button.y);
                app.PushEvent(std::move(in));
                break;
            case SDL_MOUSEMOTION:
                in.type = InputEventType::PointerMove;
                in.x = static_cast<float>(e.motion.x);
                in.y = static_cast<float>(e.motion.y);
                app.PushEvent(std::move(in));
                break;
            case SDL_TEXTINPUT:
                in.type = InputEventType::Text;
                in.text = e.text.text;
                app.PushEvent(std::move(in));
                break;
            case SDL_KEYDOWN:
                // With no text on the clipboard, Ctrl+V falls through to MapKey, which gives None
                // for it, so nothing is sent.
                if ((e.key.keysym.mod & KMOD_CTRL) && e.key.keysym.sym == SDLK_v && SDL_HasClipboardText()) {
                    // Paste arrives as typed text, so fields apply their own rules to it.
                    char* clip = SDL_GetClipboardText();
                    in.type = InputEventType::Text;
                    in.text = clip ? clip : "";
                    SDL_free(clip);
                    app.PushEvent(std::move(in));
                    break;
                }
                // SDL repeats SDL_KEYDOWN while a key is held and the repeats are not filtered, so
                // holding Backspace sends a stream of Key events.
                in.key = MapKey(e.key.keysym.sym);
                if (in.key == KeyCode::None) break;
                in.type = InputEventType::Key;
                app.PushEvent(std::move(in));
                break;
            case SDL_WINDOWEVENT:
                // SDL sends SIZE_CHANGED for resizes by the user and by the program alike, while
                // RESIZED would miss the latter. The new size goes to the app directly and not as
                // an input event.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    RefreshOutputSize();
                    app.SetWindowSize(_width, _height);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    app.PushEvent(Plain(InputEventType::FocusGained));
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    app.PushEvent(Plain(InputEventType::FocusLost));
                }
                break;
            default:
                break;
        }
    }
}

void SdlRenderBackend::BeginFrame(Color32 clear) {
    if (!_renderer) return;
    // The flag and SDL's clip change together, or Prescaled would cut this frame's pictures to the
    // last frame's clip. The background's alpha is ignored: the frame starts opaque.
    _clipped = false;
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(_renderer);
}

// Returns the texture's SDL copy, doing as little as it can. If this backend made the copy and the
// version matches, it is returned as it is. If only the version moved, the same SDL texture is
// filled again. A different owner, a missing handle or a new size makes a new one. Null means
// there is nothing to draw.
SDL_Texture* SdlRenderBackend::Upload(const Texture& texture) {
    if (!_renderer || texture.width() <= 0 || texture.height() <= 0) return nullptr;
    Texture::Native& n = texture.native();
    if (n.owner == _id && n.handle && n.version == texture.version())
        return static_cast<SDL_Texture*>(n.handle.get());
    if (n.owner != _id || !n.handle || n.width != texture.width() || n.height != texture.height()) {
        // A texture that lets its pixels go is streaming in the software renderer, whose
        // streaming textures are plain surfaces: a scaled copy is made from them in place.
        const int access =
            texture.canRedraw() && _software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
        SDL_Texture* t =
            SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, access, texture.width(), texture.height());
        if (!t) {
            Log::Error("[Render] texture \"{}\" ({}x{}) failed: {}", texture.name(), texture.width(),
                       texture.height(), SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        // The filter is read only when the SDL texture is made, so linearFilter has to be set
        // before the first draw, as ShapeCache does.
        SDL_SetTextureScaleMode(t, texture.linearFilter ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        std::weak_ptr<bool> alive = _alive;
        // The texture may outlive this backend, so the deleter holds a weak reference to the flag
        // and not a pointer to the backend. Replacing a handle runs the deleter it was made with,
        // which checks the flag of its own renderer.
        n.handle = std::shared_ptr<void>(t, [alive](void* p) {
            if (auto a = alive.lock(); a && *a) SDL_DestroyTexture(static_cast<SDL_Texture*>(p));
        });
        n.owner = _id;
        // A scaled copy made by an earlier renderer is gone with it.
        n.scaled.reset();
        n.scaledKey = {};
        n.lastKey = {};
        n.width = texture.width();
        n.height = texture.height();
    }
    auto* t = static_cast<SDL_Texture*>(n.handle.get());
    // Pixels let go by an earlier upload are drawn again for this device.
    std::vector<std::uint8_t> redrawn;
    if (texture.pixels().empty()) redrawn = texture.RedrawPixels();
    const auto& px = texture.pixels().empty() ? redrawn : texture.pixels();
    if (px.empty()) return nullptr;
    // SDL reads height rows of width * 4 bytes, so the pixels must be tightly packed RGBA of the
    // texture's full size.
    SDL_UpdateTexture(t, nullptr, px.data(), texture.width() * 4);
    n.version = texture.version();
    // Looks at the alpha bytes 3, 7, 11 and so on, and stops at the first that is not 255. This
    // has to happen before the pixels are released, since px may refer to the texture's own
    // storage.
    n.opaque = true;
    for (size_t i = 3; i < px.size() && n.opaque; i += 4) n.opaque = px[i] == 255;
    // The device holds the picture now; a texture that can draw it again keeps no copy.
    texture.ReleasePixels();
    return t;
}

// Returns a copy already scaled to its size on screen and cut to its visible part, so that drawing
// it is a one-to-one copy. It is built only when the same placement comes twice in a row; until
// then, and whenever a copy cannot be made, null sends DrawTexture down the ordinary path. On
// success, target holds the x, y, width and height to draw at.
SDL_Texture* SdlRenderBackend::Prescaled(const Texture& texture, SDL_Texture* source, const TextureDraw& d,
                                         int* target) {
    // Only big pictures: stretching them is what costs, and each copy costs its own pixels.
    constexpr float kMinArea = 256.0f * 256.0f;
    // The limit is 65,536 pixels of destination: 400 x 200 qualifies, while 300 x 200 is drawn as
    // it is.
    if (d.angle != 0 || d.flipX || d.flipY || d.destination.width * d.destination.height < kMinArea)
        return nullptr;
    const int dx = static_cast<int>(std::lround(d.destination.x)),
              dy = static_cast<int>(std::lround(d.destination.y));
    const int dw = static_cast<int>(std::lround(d.destination.width));
    const int dh = static_cast<int>(std::lround(d.destination.height));
    const int sx = static_cast<int>(std::lround(d.source.x)), sy = static_cast<int>(std::lround(d.source.y));
    const int sw = static_cast<int>(std::lround(d.source.width)),
              sh = static_cast<int>(std::lround(d.source.height));
    if (dw == sw && dh == sh) return nullptr;  // already at its size
    // The visible part: the destination cut to the window and the clip.
    int vx0 = std::max(dx, 0), vy0 = std::max(dy, 0);
    // For a picture at dx = -100 with dw = 800 in a window 540 wide, the visible part runs from 0
    // to min(700, 540) = 540.
    int vx1 = std::min(dx + dw, _width), vy1 = std::min(dy + dh, _height);
    if (_clipped) {
        vx0 = std::max(vx0, _clip[0]);
        vy0 = std::max(vy0, _clip[1]);
        vx1 = std::min(vx1, _clip[0] + _clip[2]);
        vy1 = std::min(vy1, _clip[1] + _clip[3]);
    }
    // Nothing is visible. SetClip's off-screen pixel for an empty area also ends here, since its
    // right edge is -9.
    if (vx1 <= vx0 || vy1 <= vy0) return nullptr;
    Texture::Native& n = texture.native();
    // Everything that shapes the copy's pixels is in the key, so a move, a resize, another clip or
    // new content makes the old copy unusable. The tint is left out because it is applied at draw
    // time.
    const std::array<int, 13> key{
        dx, dy, dw, dh, sx, sy, sw, sh, vx0, vy0, vx1, vy1, static_cast<int>(texture.version())};
    target[0] = vx0;
    target[1] = vy0;
    target[2] = vx1 - vx0;
    target[3] = vy1 - vy0;
    if (n.scaled && n.scaledKey == key) return static_cast<SDL_Texture*>(n.scaled.get());
    // Waiting for a repeat keeps a moving or growing picture from being rescaled every frame. A
    // texture drawn at two places in turn never repeats its last key, so it gains no new copy.
    const bool repeat = n.lastKey == key;
    n.lastKey = key;
    if (!repeat) return nullptr;
    // Scaled on the CPU once at the whole shown size, then cut to the visible part and uploaded
    // like any picture. (stb's sub-region resize fails an assertion on some fractional regions,
    // so the cut is made in whole pixels after scaling.)
    if (static_cast<std::int64_t>(dw) * dh > 4096LL * 4096 || sx < 0 || sy < 0 || sx + sw > texture.width() ||
        sy + sh > texture.height())
        return nullptr;
    // The source pixels: the texture's own, else the streaming texture's surface, else drawn again.
    const std::uint8_t* pixels = texture.pixels().empty() ? nullptr : texture.pixels().data();
    // Bytes per source row. SDL_LockTexture replaces it with the surface's own value, which may
    // include padding.
    int pitch = texture.width() * 4;
    std::vector<std::uint8_t> redrawn;
    void* locked = nullptr;
    // Only streaming textures can be locked. For the others locked stays null, which leads to the
    // redraw below and skips the unlock later.
    if (!pixels && SDL_LockTexture(source, nullptr, &locked, &pitch) == 0) {
        pixels = static_cast<const std::uint8_t*>(locked);
    }
    if (!pixels) {
        redrawn = texture.RedrawPixels();
        if (redrawn.empty()) return nullptr;
        pixels = redrawn.data();
        pitch = texture.width() * 4;
    }
    std::vector<std::uint8_t> cut;
    const std::uint8_t* from = pixels;
    // ScaleRegion is given no row length, so it needs tightly packed rows. A partial source or
    // padded rows are copied out first; a whole, unpadded picture is used in place.
    if (sx != 0 || sy != 0 || sw != texture.width() || sh != texture.height() || pitch != sw * 4) {
        cut.resize(static_cast<std::size_t>(sw) * sh * 4);
        for (int y = 0; y < sh; ++y)
            std::memcpy(&cut[static_cast<std::size_t>(y) * sw * 4],
                        pixels + static_cast<std::size_t>(sy + y) * pitch + static_cast<std::size_t>(sx) * 4,
                        static_cast<std::size_t>(sw) * 4);
        from = cut.data();
    }
    const std::vector<std::uint8_t> whole =
        DecodedImage::ScaleRegion(from, sw, sh, 0, 0, static_cast<float>(sw), static_cast<float>(sh), dw, dh);
    // Not earlier: without a cut, the scaler reads straight from the locked surface.
    if (locked) SDL_UnlockTexture(source);
    if (whole.empty()) return nullptr;
    // Each row starts vx0 - dx pixels into the scaled picture. With dx = -100 and vx0 = 0, a
    // 540-wide row takes columns 100 to 639.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(target[2]) * target[3] * 4);
    for (int y = 0; y < target[3]; ++y)
        std::memcpy(&px[static_cast<std::size_t>(y) * target[2] * 4],
                    &whole[(static_cast<std::size_t>(vy0 - dy + y) * dw + (vx0 - dx)) * 4],
                    static_cast<std::size_t>(target[2]) * 4);
    if (px.empty()) return nullptr;
    SDL_Texture* t =
        SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, target[2], target[3]);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, px.data(), target[2] * 4);
    std::weak_ptr<bool> alive = _alive;
    // Assigning here releases the copy for the previous placement through its own deleter.
    n.scaled = std::shared_ptr<void>(t, [alive](void* p) {
        if (auto a = alive.lock(); a && *a) SDL_DestroyTexture(static_cast<SDL_Texture*>(p));
    });
    // Recorded only once the copy exists. After a failure lastKey still matches, so the next
    // identical draw tries again.
    n.scaledKey = key;
    return t;
}

// Upload comes first because it also sets the opaque flag used below, and because it returns null
// without a renderer, which Prescaled does not check.
void SdlRenderBackend::DrawTexture(const Texture& texture, const TextureDraw& d) {
    SDL_Texture* t = Upload(texture);
    if (!t || d.tint.a == 0) return;
    int visible[4];
    if (SDL_Texture* scaled = Prescaled(texture, t, d, visible)) {
        SDL_SetTextureColorMod(scaled, d.tint.r, d.tint.g, d.tint.b);
        SDL_SetTextureAlphaMod(scaled, d.tint.a);
        const bool opaque = texture.native().opaque && d.tint.a == 255;
        SDL_SetTextureBlendMode(scaled, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_FRect dst{static_cast<float>(visible[0]), static_cast<float>(visible[1]),
                      static_cast<float>(visible[2]), static_cast<float>(visible[3])};
        SDL_Rect src{0, 0, visible[2], visible[3]};
        SDL_RenderCopyF(_renderer, scaled, &src, &dst);
        return;
    }
    // Tint and blend mode stay on the SDL texture between draws, so each draw sets them all again.
    SDL_SetTextureColorMod(t, d.tint.r, d.tint.g, d.tint.b);
    SDL_SetTextureAlphaMod(t, d.tint.a);
    // Opaque pictures drawn opaque skip blending, which the software renderer pays per pixel.
    bool opaque = texture.native().opaque && d.tint.a == 255;
    SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_Rect src{static_cast<int>(std::lround(d.source.x)), static_cast<int>(std::lround(d.source.y)),
                 static_cast<int>(std::lround(d.source.width)),
                 static_cast<int>(std::lround(d.source.height))};
    SDL_FRect dst{d.destination.x, d.destination.y, d.destination.width, d.destination.height};
    SDL_FPoint center{d.center.x, d.center.y};
    int flip = (d.flipX ? SDL_FLIP_HORIZONTAL : 0) | (d.flipY ? SDL_FLIP_VERTICAL : 0);
    // The plain copy is much cheaper than the rotating one in the software renderer.
    if (flip == 0 && d.angle == 0)
        SDL_RenderCopyF(_renderer, t, &src, &dst);
    else
        SDL_RenderCopyExF(_renderer, t, &src, &dst, d.angle, &center, static_cast<SDL_RendererFlip>(flip));
}

void SdlRenderBackend::FillRect(const Rect& r, Color32 c) {
    if (!_renderer || c.a == 0 || r.width <= 0 || r.height <= 0) return;
    SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
    // Position and size are rounded separately: x = 10.6 with width 4.6 becomes 11 and 5, covering
    // pixels 11 to 15.
    SDL_Rect ir{static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))};
    SDL_RenderFillRect(_renderer, &ir);
}

void SdlRenderBackend::DrawGeometry(const Texture* texture, const Vertex* vertices, int vertexCount,
                                    const int* indices, int indexCount) {
    if (!_renderer || vertexCount <= 0) return;
    SDL_Texture* t = texture ? Upload(*texture) : nullptr;
    // Without this, a picture that failed to upload would be drawn as plain coloured triangles.
    if (texture && !t) return;
    if (t) {
        // Clears the tint a DrawTexture call may have left on the same SDL texture; here the
        // colour comes from the vertices.
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(_renderer, t, reinterpret_cast<const SDL_Vertex*>(vertices), vertexCount, indices,
                       indexCount);
}

void SdlRenderBackend::SetClip(const Rect* clip) {
    if (!_renderer) return;
    if (!clip) {
        _clipped = false;
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    // Rounds outwards so that partly covered pixels stay inside: 10.4 to 20.2 becomes 10 to 21, a
    // width of 11.
    int x0 = static_cast<int>(std::floor(clip->x)), y0 = static_cast<int>(std::floor(clip->y));
    int x1 = static_cast<int>(std::ceil(clip->xMax())), y1 = static_cast<int>(std::ceil(clip->yMax()));
    // An empty SDL clip rect means "no clipping", so an empty area becomes one off-screen pixel.
    SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    if (r.w == 0 || r.h == 0) r = {-10, -10, 1, 1};
    _clipped = true;
    _clip[0] = r.x;
    _clip[1] = r.y;
    _clip[2] = r.w;
    _clip[3] = r.h;
    SDL_RenderSetClipRect(_renderer, &r);
}

// Fills rgba with tightly packed rows, 2,073,600 bytes for 540 x 960. It also removes the clip, so
// anything drawn afterwards in the same frame must set it again. On a failed read, the size and
// the buffer have already been changed.
bool SdlRenderBackend::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    if (!_renderer) return false;
    width = _width;
    height = _height;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    _clipped = false;
    SDL_RenderSetClipRect(_renderer, nullptr);
    return SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) == 0;
}

// SDL does not promise to keep the picture after presenting, so each new frame has to begin with
// the clear in BeginFrame.
void SdlRenderBackend::Present() {
    if (_renderer) SDL_RenderPresent(_renderer);
}

}  // namespace carrom

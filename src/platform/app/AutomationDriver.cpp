/*
 * Lets an outside program inspect and operate the running app through JSON commands, one per line,
 * on a Unix socket. PollEvents does the work once a frame: it accepts clients, refreshes the
 * layout, reads and runs their lines, checks the open waits and sends the answers. Execute hands
 * each command to its handler and reports through a callback, which may fire at once or, for waits
 * and screenshots, later. Until it fires the client is busy and its next lines stay queued, so
 * answers keep the order of the commands. Callbacks find their client by id, because the client
 * may have left by then.
 */
#include "platform/app/AutomationDriver.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/device/Clipboard.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModule.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace carrom {
namespace {

using json = nlohmann::json;

// The one shape of a failure answer; Type and WaitAnswer test its "ok" field to tell failure from
// success.
json Error(const std::string& message) {
    return {{"ok", false}, {"error", message}};
}

// A missing path and one that is not a string both come back empty, so callers report them alike.
std::string PathArg(const json& cmd) {
    auto it = cmd.find("path");
    return it != cmd.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

// The object at the command's path, or null with `error` set.
GameObject* ObjectAt(const json& cmd, json& error) {
    std::string path = PathArg(cmd);
    if (path.empty()) {
        error = Error("missing \"path\"");
        return nullptr;
    }
    GameObject* g = GameObject::Find(path);
    // An object already marked for destruction can still be found by path, so it is treated as
    // gone.
    if (!g || g->IsDestroyPending()) error = Error("no object at \"" + path + "\"");
    return g && !g->IsDestroyPending() ? g : nullptr;
}

// Texts show what the player sees: a password field reads as its mask.
// The name of the picture an image or a sprite renderer on the object shows.
std::optional<std::string> SpriteNameOf(const GameObject* g) {
    // An image without a sprite does not end the search; the sprite renderer is tried next.
    if (auto* i = g->GetComponent<Image>(); i && i->sprite) return i->sprite->name;
    if (auto* r = g->GetComponent<SpriteRenderer>(); r && r->sprite) return r->sprite->name;
    return std::nullopt;
}

// The order of the tests decides the answer: an input field gives its displayed text before any
// Text on the same object is tried, and a dropdown gives its caption rather than LabelText. No
// result means the object has no text at all, which differs from an empty text.
std::optional<std::string> TextOf(const GameObject* g) {
    if (auto* f = g->GetComponent<InputField>()) return f->displayText();
    if (auto* t = g->GetComponent<Text>()) return t->text;
    if (auto* d = g->GetComponent<Dropdown>()) {
        if (auto* c = d->captionText.get()) return c->text;
        // A dropdown without a caption object still counts as having text, so Get keeps its "text"
        // key.
        return std::string{};
    }
    if (auto* s = g->GetComponent<Selectable>()) return s->LabelText();
    return std::nullopt;
}

// The JSON type follows the widget: a number for a slider, a boolean for a toggle, the dropdown's
// value, or an [x, y] pair for a scroll position. Null means there is no value, and Get then
// leaves the key out.
json ValueOf(const GameObject* g) {
    if (auto* s = g->GetComponent<Slider>()) return s->value();
    if (auto* t = g->GetComponent<Toggle>()) return t->isOn();
    if (auto* d = g->GetComponent<Dropdown>()) return d->value();
    if (auto* r = g->GetComponent<ScrollRect>()) {
        Vector2 p = r->normalizedPosition();
        return json::array({p.x, p.y});
    }
    return nullptr;
}

bool Interactable(const GameObject* g) {
    if (auto* s = g->GetComponent<Selectable>()) return s->IsInteractable();
    // Objects that are not widgets have no state of their own to ask, so being active and the
    // canvas groups decide.
    return g->activeInHierarchy() && CanvasGroup::AllowsInteraction(g);
}

// Gives the screen rectangle used by Get and by clicks on world objects. UI objects are answered
// before the camera is looked up, so they work without one; other objects give no result when
// there is no main camera.
std::optional<Rect> RectOf(const GameObject* g) {
    if (auto* rt = g->GetComponent<RectTransform>()) return rt->screenRect();
    Camera* cam = Camera::main();
    if (!cam) return std::nullopt;
    if (auto* sr = g->GetComponent<SpriteRenderer>()) {
        Bounds b = sr->bounds();
        Vector2 a = cam->WorldToScreenPoint(b.min()), c = cam->WorldToScreenPoint(b.max());
        // Projection may swap which corner is lower, so the corners are sorted: screen y values of
        // 600 and 400 give y = 400 and height = 200.
        return Rect{std::min(a.x, c.x), std::min(a.y, c.y), std::fabs(c.x - a.x), std::fabs(c.y - a.y)};
    }
    Vector2 p = cam->WorldToScreenPoint(g->transform().position().xy());
    // Without a sprite there is no extent to measure, so the rectangle is a point of zero size at
    // the object's position.
    return Rect{p.x, p.y, 0, 0};
}

// An object counts as being under itself, which Click needs when the ray hits the target directly.
bool IsUnder(const GameObject* child, const GameObject* ancestor) {
    for (const GameObject* g = child; g; g = g->parent())
        if (g == ancestor) return true;
    return false;
}

// Whether `p` is visible through every mask above `g` and inside the window.
bool Reachable(const GameObject* g, Vector2 p) {
    // The far edges are outside: in a window 540 wide, x = 539 can be reached and x = 540 cannot.
    if (p.x < 0 || p.y < 0 || p.x >= Screen::width || p.y >= Screen::height) return false;
    // The walk starts at the parent, so a mask on the object itself does not count.
    for (const GameObject* a = g->parent(); a; a = a->parent()) {
        auto* mask = a->GetComponent<RectMask2D>();
        auto* rt = a->GetComponent<RectTransform>();
        if (mask && mask->enabled() && rt && !rt->screenRect().Contains(p)) return false;
    }
    return true;
}

// Presses a widget without the pointer (it is scrolled away or off screen).
bool InvokeDirectly(GameObject* g) {
    // The result tells whether the widget reacted: a button may refuse the press, and an input
    // field counts only if it really took the focus. Objects with none of these widgets give
    // false, which Click reports as an error.
    if (auto* b = g->GetComponent<Button>()) return b->Press();
    if (auto* t = g->GetComponent<Toggle>()) {
        t->SetIsOn(!t->isOn());
        return true;
    }
    if (auto* d = g->GetComponent<Dropdown>()) {
        d->IsExpanded() ? d->Hide() : d->Show();
        return true;
    }
    if (auto* f = g->GetComponent<InputField>()) {
        f->ActivateInputField();
        return f->isFocused();
    }
    return false;
}

json RectJson(const Rect& r) {
    return {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
}

}  // namespace

AutomationDriver::AutomationDriver(std::string socketPath) : _path(std::move(socketPath)) {}

// Closes what is still open if Shutdown did not run. After Shutdown the list is empty and _listen
// is -1, so nothing is closed twice.
AutomationDriver::~AutomationDriver() {
    if (_listen >= 0) ::close(_listen);
    for (auto& c : _clients) ::close(c.fd);
}

bool AutomationDriver::Init(Application& app) {
    _app = &app;
    sockaddr_un addr{};
    // The path must be shorter than sun_path, because one byte has to remain for the terminating
    // zero that the cleared structure supplies.
    if (_path.empty() || _path.size() >= sizeof(addr.sun_path)) {
        Log::Error("[Automation] socket path \"{}\" is empty or too long", _path);
        return false;
    }
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link is refused even when it leads to a
    // socket.
    if (::lstat(_path.c_str(), &st) == 0) {
        // A socket left by an earlier run is replaced; anything else is not ours to remove.
        if (!S_ISSOCK(st.st_mode)) {
            Log::Error("[Automation] \"{}\" exists and is not a socket", _path);
            return false;
        }
        ::unlink(_path.c_str());
    }
    // Non-blocking, so that Accept returns when nobody is waiting instead of holding up the frame.
    _listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, _path.c_str(), _path.size());
    // Only this user may connect: the socket can press any button of the app.
    mode_t old = ::umask(0177);
    // Bind creates the socket file under the mask 0177, and 0777 without 0177 leaves at most 0600.
    // The mask belongs to the whole process, so it is put back straight afterwards.
    bool bound = _listen >= 0 && ::bind(_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    ::umask(old);
    // The tests stop at the first failing call, so errno describes the step that went wrong.
    if (!bound || ::listen(_listen, 8) != 0) {
        Log::Error("[Automation] cannot listen on \"{}\": {}", _path, std::strerror(errno));
        if (_listen >= 0) ::close(_listen);
        _listen = -1;
        return false;
    }
    Log::Info("[Automation] listening on {}", _path);
    return true;
}

void AutomationDriver::Shutdown(Application&) {
    for (auto& c : _clients) {
        // Deliver the last answers (quit's) before closing.
        int flags = ::fcntl(c.fd, F_GETFL);
        ::fcntl(c.fd, F_SETFL, flags & ~O_NONBLOCK);
        // In blocking mode send waits for room where it would otherwise return EAGAIN and leave
        // answers behind.
        Flush(c);
        ::close(c.fd);
    }
    _clients.clear();
    // Open waits are dropped without an answer, as their clients have just been closed.
    _waits.clear();
    if (_listen >= 0) {
        ::close(_listen);
        ::unlink(_path.c_str());
    }
    _listen = -1;
}

void AutomationDriver::PollEvents(Application&) {
    // Without a listening socket, after a failed Init or after Shutdown, there is nothing to
    // serve.
    if (_listen < 0) return;
    Accept();
    // Rectangles read and pressed below must match what is on screen, even before the
    // first frame was drawn or after the last one changed the layout.
    for (Canvas* canvas : Canvas::Ordered()) canvas->UpdateLayout();
    // Clients are added only in Accept and removed only in the loop further down or in Shutdown,
    // so the references used here stay valid while commands run.
    for (auto& c : _clients) {
        Read(c);
        RunLines(c);
    }
    // Checked after the commands, so a wait sees what this frame's clicks changed, and before the
    // sending, so its answer leaves in the same frame. Lines queued behind that wait run in the
    // next frame.
    CheckWaits();
    for (auto it = _clients.begin(); it != _clients.end();) {
        Flush(*it);
        // A closing client stays until its finished answers are sent. One that ends its side
        // during an open wait has nothing to send and is dropped, so a client must stay connected
        // until a deferred answer arrives.
        if (it->fd < 0 || (it->closing && it->out.empty())) {
            if (it->fd >= 0) ::close(it->fd);
            it = _clients.erase(it);
        } else {
            ++it;
        }
    }
}

void AutomationDriver::Accept() {
    while (true) {
        int fd = ::accept4(_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        Client& c = _clients.emplace_back();
        // The system reuses descriptor numbers, so a counter identifies the client; a late answer
        // cannot reach a newcomer that was given the same descriptor.
        c.id = ++_nextClient;
        c.fd = fd;
    }
}

void AutomationDriver::Read(Client& c) {
    char buf[4096];
    while (c.fd >= 0 && !c.closing) {
        ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n > 0) {
            c.in.append(buf, static_cast<size_t>(n));
            // The limit applies only while no line end has arrived. It stops one endless line from
            // filling memory, yet lets many short commands exceed it together.
            if (c.in.size() > kMaxLine && c.in.find('\n') == std::string::npos) {
                c.out += Error("command line too long").dump() + "\n";
                c.in.clear();
                c.closing = true;
            }
            continue;
        }
        // Zero bytes means the other side has finished sending. Lines received before that stay in
        // c.in and are still run. The three listed errors only end this frame's reading.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) c.closing = true;
        return;
    }
}

void AutomationDriver::RunLines(Client& c) {
    while (!c.busy) {
        size_t nl = c.in.find('\n');
        // An incomplete line stays in c.in until a later read brings the rest.
        if (nl == std::string::npos) return;
        std::string line = c.in.substr(0, nl);
        c.in.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        // With exceptions switched off, malformed text comes back as a discarded value, which is
        // answered as an error while the connection goes on.
        json cmd = json::parse(line, nullptr, false);
        if (cmd.is_discarded() || !cmd.is_object()) {
            c.out += Error("bad JSON").dump() + "\n";
            continue;
        }
        // Shared with the callback, which can outlive this call by many frames.
        auto answered = std::make_shared<bool>(false);
        std::uint64_t id = c.id;
        // Must be set before Execute: an immediate answer clears it, and setting it afterwards
        // would leave the client blocked for good.
        c.busy = true;
        Execute(cmd, [this, id, answered](json answer) {
            *answered = true;
            if (Client* cl = FindClient(id)) {
                // Bytes that are not valid UTF-8, such as in an object's text, are replaced, since
                // dump would otherwise throw.
                cl->out += answer.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
                cl->busy = false;
            }
        });
        if (!*answered) return;  // deferred: later lines wait for it
    }
}

AutomationDriver::Client* AutomationDriver::FindClient(std::uint64_t id) {
    for (auto& c : _clients)
        if (c.id == id) return &c;
    return nullptr;
}

void AutomationDriver::Flush(Client& c) {
    while (c.fd >= 0 && !c.out.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE would by default end the whole app.
        ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            // Send may take only part: after 3000 of 5000 bytes, the remaining 2000 stay for the
            // next turn or the next frame.
            c.out.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        ::close(c.fd);
        // Marks the client as already closed, so PollEvents removes it without closing the
        // descriptor again.
        c.fd = -1;
    }
}

// Handlers return their answer directly, while a wait or a screenshot keeps the callback and
// returns with the command still open. A handler that throws a JSON error has not answered yet, so
// the catch block supplies the answer.
void AutomationDriver::Execute(const json& cmd, std::function<void(json)> answer) {
    std::string name = cmd.value("cmd", std::string{});
    try {
        if (name == "screen") return answer(Screen());
        if (name == "list") return answer(List(cmd));
        if (name == "get") return answer(Get(cmd));
        if (name == "click") return answer(Click(cmd));
        if (name == "type") return answer(Type(cmd));
        if (name == "set") return answer(Set(cmd));
        if (name == "pointer") return answer(Pointer(cmd));
        if (name == "key") return answer(Key(cmd));
        if (name == "clipboard") return answer({{"ok", true}, {"text", Clipboard::GetText()}});
        if (name == "quit") {
            answer({{"ok", true}});
            // Only sets the quit flag; the frame goes on, and the answer queued above is sent by
            // PollEvents or at the latest by Shutdown.
            if (_app) _app->Quit(cmd.value("code", 0));
            return;
        }
        if (name == "wait") {
            Wait w;
            w.path = PathArg(cmd);
            w.until = cmd.value("until", std::string("active"));
            w.text = cmd.value("text", std::string{});
            w.timeout = cmd.value("timeout", 10.0);
            if (w.path.empty()) return answer(Error("missing \"path\""));
            if (w.until != "active" && w.until != "inactive" && w.until != "text")
                return answer(Error("\"until\" must be active, inactive or text"));
            const std::string clock = cmd.value("clock", std::string("real"));
            if (clock != "real" && clock != "program")
                return answer(Error("\"clock\" must be real or program"));
            // A negative timeout counts as zero, so the wait ends at the next check unless its
            // condition holds.
            w.deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(std::max(0.0, w.timeout)));
            // What a screen does on its own timer (a poll) comes round in the program's seconds,
            // which a loaded machine stretches; real time stays the floor for the network.
            if (clock == "program") w.programDeadline = Time::realtimeSinceStartup + std::max(0.0, w.timeout);
            w.answer = std::move(answer);
            // A condition that already holds is answered at once, and only unmet waits are queued
            // for CheckWaits.
            if (WaitSatisfied(w)) return w.answer(WaitAnswer(w.path));
            _waits.push_back(std::move(w));
            return;
        }
        if (name == "screenshot") {
            std::string file = cmd.value("file", std::string{});
            if (file.empty()) return answer(Error("missing \"file\""));
            auto* render = _app ? _app->GetModule<RenderModule>() : nullptr;
            if (!render) return answer(Error("no renderer"));
            // The callback keeps its own copies of answer and file, because both locals are gone
            // once Execute returns.
            render->RequestScreenshot(file, [answer, file](const OpResult& r) {
                answer(r.ok ? json{{"ok", true}, {"file", file}} : Error(r.message));
            });
            return;
        }
        if (name.empty()) return answer(Error("missing \"cmd\""));
        return answer(Error("unknown command \"" + name + "\""));
    } catch (const json::exception& e) {
        // Wrongly typed arguments ("x":"left") end here.
        return answer(Error(std::string("bad arguments: ") + e.what()));
    }
}

json AutomationDriver::Screen() {
    return {{"ok", true}, {"screen", SceneManager::ActiveSceneName()}};
}

// Lists direct children only. Without a path it gives the roots of the active scene followed by
// those of the persistent scene, which are the starting points for building paths.
json AutomationDriver::List(const json& cmd) {
    json children = json::array();
    std::string path = PathArg(cmd);
    auto add = [&](const GameObject& g) {
        if (!g.IsDestroyPending()) children.push_back({{"name", g.name()}, {"active", g.activeSelf()}});
    };
    if (path.empty()) {
        for (auto& r : Engine::Get().ActiveScene().roots()) add(*r);
        for (auto& r : Engine::Get().PersistentScene().roots()) add(*r);
    } else {
        json error;
        GameObject* g = ObjectAt(cmd, error);
        if (!g) return error;
        for (auto& ch : g->children()) add(*ch);
    }
    return {{"ok", true}, {"children", children}};
}

// Describes the object as it is now; keys that do not apply are left out rather than set to null.
// "active" includes the parents: a child switched on under an inactive parent reads activeSelf
// true and active false.
json AutomationDriver::Get(const json& cmd) {
    json error;
    GameObject* g = ObjectAt(cmd, error);
    if (!g) return error;
    json out{{"ok", true},
             {"path", PathArg(cmd)},
             {"active", g->activeInHierarchy()},
             {"activeSelf", g->activeSelf()},
             {"interactable", Interactable(g)}};
    if (auto t = TextOf(g)) out["text"] = *t;
    if (json v = ValueOf(g); !v.is_null()) out["value"] = v;
    if (auto r = RectOf(g)) out["rect"] = RectJson(*r);
    if (auto s = SpriteNameOf(g)) out["sprite"] = *s;
    return out;
}

// Tries to press as a player would and falls back to calling the widget. In the answer, "routed"
// is true when the press went through the event system and false when the widget was invoked
// directly.
json AutomationDriver::Click(const json& cmd) {
    json error;
    GameObject* g = ObjectAt(cmd, error);
    if (!g) return error;
    std::string path = PathArg(cmd);
    if (!g->activeInHierarchy()) return Error("\"" + path + "\" is not active");
    if (!Interactable(g)) return Error("\"" + path + "\" is not interactable");
    EventSystem& events = EventSystem::Get();
    auto* rt = g->GetComponent<RectTransform>();
    if (!rt) {
        // A world object: press and release on it through the camera.
        auto r = RectOf(g);
        if (!r) return Error("no camera to reach \"" + path + "\"");
        events.Click(r->center());
        return {{"ok", true}, {"routed", true}};
    }
    UIFrame f = rt->ScreenFrame();
    // The centre is turned with the frame, so that a rotated widget is aimed at where it stands on
    // screen.
    Vector2 centre = f.Rotate(f.rect.center());
    if (!Reachable(g, centre)) {
        // Scrolled away: bring it into its lists' views, as a player would, then press it.
        for (GameObject* a = g->parent(); a; a = a->parent())
            if (auto* scroll = a->GetComponent<ScrollRect>(); scroll && scroll->isActiveAndEnabled())
                scroll->ScrollIntoView(*rt);
        // Scrolling moves the content, so the layout has to be brought up to date before the frame
        // is read again.
        for (Canvas* canvas : Canvas::Ordered()) canvas->UpdateLayout();
        f = rt->ScreenFrame();
        centre = f.Rotate(f.rect.center());
    }
    if (Reachable(g, centre)) {
        GameObject* hit = events.RaycastUI(centre);
        // A hit on a descendant counts, such as the label lying on top of a button.
        if (hit && IsUnder(hit, g)) {
            events.Click(centre);
            return {{"ok", true}, {"routed", true}};
        }
        // An unrelated object in front is an error, since a player could not press through it. If
        // the hit is an ancestor of the target, or nothing is hit, the direct call below is tried.
        if (hit && !IsUnder(g, hit)) return Error("\"" + path + "\" is covered by \"" + hit->Path() + "\"");
    }
    if (!InvokeDirectly(g)) return Error("\"" + path + "\" cannot be clicked");
    return {{"ok", true}, {"routed", false}};
}

// Types through the focused field, unlike Set, which assigns the text without needing the focus.
// The answer carries the displayed text, so a password comes back masked.
json AutomationDriver::Type(const json& cmd) {
    json error;
    GameObject* g = ObjectAt(cmd, error);
    if (!g) return error;
    auto* field = g->GetComponent<InputField>();
    if (!field) return Error("\"" + PathArg(cmd) + "\" is not an input field");
    if (!cmd.contains("text") || !cmd["text"].is_string()) return Error("missing \"text\"");
    if (!field->isFocused()) {
        // Click does the checks for active, interactable and covered, and its error is passed on
        // unchanged.
        json clicked = Click(cmd);
        if (!clicked.value("ok", false)) return clicked;
    }
    // A successful click does not prove that the field has the focus, so this is tested again
    // before any text is sent.
    if (!field->isFocused()) return Error("\"" + PathArg(cmd) + "\" did not take the focus");
    field->ProcessText(cmd["text"].get<std::string>());
    return {{"ok", true}, {"text", field->displayText()}};
}

json AutomationDriver::Set(const json& cmd) {
    json error;
    GameObject* g = ObjectAt(cmd, error);
    if (!g) return error;
    if (!cmd.contains("value")) return Error("missing \"value\"");
    const json& v = cmd["value"];
    // Both the widget and the JSON type must match, so a dropdown refuses 1.5 and a toggle refuses
    // 1. An object with several widgets uses the first matching pair.
    if (auto* s = g->GetComponent<Slider>(); s && v.is_number())
        s->SetValue(v.get<float>());
    else if (auto* t = g->GetComponent<Toggle>(); t && v.is_boolean())
        t->SetIsOn(v.get<bool>());
    else if (auto* d = g->GetComponent<Dropdown>(); d && v.is_number_integer())
        d->SetValue(v.get<int>());
    else if (auto* f = g->GetComponent<InputField>(); f && v.is_string())
        f->SetText(v.get<std::string>());
    else
        return Error("\"" + PathArg(cmd) + "\" takes no value of that kind");
    // Answers with the state read back from the object, so the caller sees what the widget made of
    // the value.
    return Get(cmd);
}

// Sends one phase of a gesture, so a drag takes several commands. The position comes in screen
// coordinates, or as a world point that the main camera converts; "world" wins if both are given.
json AutomationDriver::Pointer(const json& cmd) {
    std::string phase = cmd.value("phase", std::string{});
    InputEvent e;
    if (phase == "down")
        e.type = InputEventType::PointerDown;
    else if (phase == "move")
        e.type = InputEventType::PointerMove;
    else if (phase == "up")
        e.type = InputEventType::PointerUp;
    else
        return Error("\"phase\" must be down, move or up");
    if (cmd.contains("world")) {
        const json& w = cmd["world"];
        if (!w.is_array() || w.size() != 2) return Error("\"world\" must be [x, y]");
        Camera* cam = Camera::main();
        if (!cam) return Error("no main camera");
        Vector2 p = cam->WorldToScreenPoint({w[0].get<float>(), w[1].get<float>()});
        e.x = p.x;
        e.y = p.y;
    } else {
        if (!cmd.contains("x") || !cmd.contains("y")) return Error("missing \"x\" and \"y\" (or \"world\")");
        e.x = cmd["x"].get<float>();
        e.y = cmd["y"].get<float>();
    }
    // Application appends pushed events after polling its modules, so this one is handled later in
    // the same frame. Click acts at once and so comes before it, even when its line was sent
    // second.
    if (_app) _app->PushEvent(e);
    return {{"ok", true}, {"x", e.x}, {"y", e.y}};
}

json AutomationDriver::Key(const json& cmd) {
    std::string key = cmd.value("key", std::string{});
    InputEvent e;
    e.type = InputEventType::Key;
    if (key == "escape")
        e.key = KeyCode::Escape;
    else if (key == "enter")
        e.key = KeyCode::Enter;
    else if (key == "backspace")
        e.key = KeyCode::Backspace;
    else
        return Error("\"key\" must be escape, enter or backspace");
    // Queued like pointer events, so the key takes effect only after this frame's commands have
    // run.
    if (_app) _app->PushEvent(e);
    return {{"ok", true}};
}

json AutomationDriver::WaitAnswer(const std::string& path) {
    // What the object looks like now; a wait for "inactive" may end with it gone.
    json got = Get({{"path", path}});
    // Get fails here when the object no longer exists, which is a success for "inactive";
    // "exists": false tells that case from an object that is merely switched off.
    if (got.value("ok", false)) return got;
    return {{"ok", true}, {"path", path}, {"active", false}, {"exists", false}};
}

// A missing object satisfies "inactive" but never "active" or "text". The text must match in full,
// and the object need not be active for it.
bool AutomationDriver::WaitSatisfied(const Wait& w) {
    GameObject* g = GameObject::Find(w.path);
    if (g && g->IsDestroyPending()) g = nullptr;
    if (w.until == "active") return g && g->activeInHierarchy();
    if (w.until == "inactive") return !g || !g->activeInHierarchy();
    if (!g) return false;
    auto t = TextOf(g);
    return t && *t == w.text;
}

void AutomationDriver::CheckWaits() {
    auto now = Clock::now();
    for (auto it = _waits.begin(); it != _waits.end();) {
        // Tested before the deadline, so a condition met in the very frame the time runs out still
        // succeeds.
        if (WaitSatisfied(*it)) {
            auto answer = std::move(it->answer);
            std::string path = it->path;
            // Erasing destroys the wait, so its callback and path are taken out first.
            it = _waits.erase(it);
            // Both clocks must have run out. With a timeout of 10 on the program clock, 10 real
            // seconds and 10 program seconds have to pass.
            answer(WaitAnswer(path));
        } else if (now >= it->deadline && Time::realtimeSinceStartup >= it->programDeadline) {
            auto answer = std::move(it->answer);
            std::string what = it->until == "text" ? "show \"" + it->text + "\"" : "be " + it->until;
            // Built before the wait is erased, as it reads its fields. A typical text is: timed
            // out after 2.5 s waiting for "Menu/Play" to be active.
            json e = Error(
                fmt::format("timed out after {} s waiting for \"{}\" to {}", it->timeout, it->path, what));
            it = _waits.erase(it);
            answer(e);
        } else {
            ++it;
        }
    }
}

}  // namespace carrom

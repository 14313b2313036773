/*
 * Carries an online match from command-line options to a joined room. ParseOnlineOptions fills an
 * OnlineLaunch, ApplyOnlineLaunch prepares the managers and spawns Run, and Run signs in and joins
 * while reporting progress on the waiting screen. The program quits with code 1 when sign-in or
 * the join fails, and with 3 when the match connection is lost.
 */
#include "match/OnlineCommandLine.h"

#include "account/AuthManager.h"
#include "match/MainScene.h"
#include "match/NetManager.h"
#include "match/OnlineAutoplay.h"
#include "platform/app/AppOptions.h"
#include "platform/app/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIStyle.h"

namespace carrom {
namespace {

Ref<Text> g_status;

// Does nothing when the waiting screen's text is absent, so Run can report progress whichever
// screen is showing.
void Status(const std::string& text) {
    if (Text* t = g_status.get()) t->text = text;
}

void BuildWaiting() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->AddComponent<Camera>();
    Canvas* canvas = UIFactory::CreateCanvas("Waiting", 0);
    Text* t = UIFactory::CreateText(canvas->gameObject(), "Status", "Signing in…", 56,
                                    TextAnchor::MiddleCenter, UIStyle::TextPrimary);
    t->GetComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, 0}, {960, 200});
    g_status = t;
}

Task<> Run(OnlineLaunch launch) {
    AuthManager* auth = AuthManager::Instance;
    // A missing AuthManager counts as a failed sign-in.
    bool signedIn = auth && co_await auth->TryAutoSignIn();
    if (!signedIn) {
        Log::Error("[Net] online: no stored session to sign in with.");
        Status("Not signed in");
        if (Application::Instance) Application::Instance->Quit(1);
        co_return;
    }
    NetManager& net = NetManager::Ensure();
    Status(launch.vsBot ? "Opening a bot match…" : "Searching for an opponent…");
    if (launch.vsBot)
        co_await net.JoinBot();
    else
        co_await net.JoinPvP("REAL_1V1", launch.roomCode);
    // The join tasks return no result, so success is read from whether a room is held afterwards.
    if (!NetManager::Instance || !NetManager::Instance->InMatchRoom()) {
        Log::Error("[Net] online: the match could not be joined.");
        Status("The match could not be joined");
        if (Application::Instance) Application::Instance->Quit(1);
        co_return;
    }
    Status("Waiting for the opponent…");
}

}  // namespace

void DeclareOnlineOptions() {
    AppOptions::DeclareGameOption({"--online", "ROOMCODE", "an online match in that stake room (signed in)"});
    AppOptions::DeclareGameOption(
        {"--online-bot", "", "an online match against the server's bot (signed in)"});
    AppOptions::DeclareGameOption(
        {"--online-stay", "", "the online match ends on its game-over panel, the program runs on"});
}

// Returns the error text, or nullopt when the options are usable.
std::optional<std::string> ParseOnlineOptions(const AppOptions& options, OnlineLaunch& out) {
    out.autoplay = options.Has("--autoplay");
    out.stay = options.Has("--online-stay");
    if (options.Has("--online")) {
        auto code = options.Get("--online");
        // A leading dash marks another option, not a room code, so "--autoplay" in the code's
        // place is refused.
        if (!code || code->empty() || code->front() == '-') return "--online needs a room code, e.g. FREE";
        out.online = true;
        out.roomCode = *code;
    }
    if (options.Has("--online-bot")) {
        // Relies on --online having been handled above, which is what sets out.online by this
        // point.
        if (out.online) return "--online and --online-bot exclude each other";
        out.online = out.vsBot = true;
    }
    return std::nullopt;
}

void RegisterOnlineScreens() {
    RegisterMainScene();
    SceneManager::Register(OnlineWaitingSceneName, BuildWaiting);
}

void ApplyOnlineLaunch(const OnlineLaunch& launch) {
    if (!launch.online) return;
    // Has to come before the spawn below, because Run takes the existing instance and creates
    // none.
    if (!AuthManager::Instance) {
        GameObject* g = GameObject::Create("AuthManager");
        g->AddComponent<AuthManager>();
    }
    NetManager& net = NetManager::Ensure();
    // A drop ends the match for this run.
    static Subscription lost = net.roomLost.Subscribe([] {
        Log::Error("[Net] online: the connection to the match was lost.");
        if (Application::Instance) Application::Instance->Quit(3);
    });
    if (launch.autoplay) OnlineAutoplay::Install()->quitAtEnd = !launch.stay;
    // Run takes the launch by value, so the coroutine keeps its own copy after the caller's is
    // gone.
    Spawn(Run(launch));
}

}  // namespace carrom

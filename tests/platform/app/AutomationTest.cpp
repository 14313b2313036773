// The automation driver through its real socket, in the same process as a headless app.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/BackKey.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/UIFactory.h"
#include "support/HeadlessApp.h"

using namespace carrom;
using json = nlohmann::json;

namespace {

// Speaks the driver's protocol, one JSON value per line. The app runs on the same thread as the
// test, so reading must never block: the awaited answer can only appear while the app is being
// stepped.
class Client {
public:
    explicit Client(const std::string& path) {
        _fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The zeroed struct and the limit of one less than the array keep the path terminated.
        std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
        // The result is stored for the fixture to assert, because a fatal gtest assertion cannot
        // be used in a constructor.
        connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Client() { ::close(_fd); }
    // Sends text as it is, so a test can also send a line that is not JSON. With MSG_NOSIGNAL a
    // closed socket gives a failed assertion instead of a SIGPIPE that would end the test program.
    void SendRaw(const std::string& text) {
        ASSERT_EQ(::send(_fd, text.data(), text.size(), MSG_NOSIGNAL), (ssize_t)text.size());
    }
    // dump() without indentation escapes line breaks inside strings, so the added newline is the
    // only one and ends the command.
    void Send(const json& j) { SendRaw(j.dump() + "\n"); }
    // Takes in whatever has arrived, then returns the first complete line or nothing. The receive
    // loop ends when no more data is waiting or the peer has closed.
    std::optional<json> TryRead() {
        char buf[4096];
        ssize_t n;
        while ((n = ::recv(_fd, buf, sizeof buf, MSG_DONTWAIT)) > 0) _in.append(buf, n);
        // An incomplete line stays in _in until its rest arrives, and lines after the first wait
        // there for later calls.
        size_t nl = _in.find('\n');
        if (nl == std::string::npos) return std::nullopt;
        json j = json::parse(_in.substr(0, nl));
        _in.erase(0, nl + 1);
        return j;
    }
    bool connected = false;

private:
    int _fd;
    std::string _in;
};

// Holds the app and its client side by side. Build fills the widget pointers when the screen
// loads, so a test can send a command and then check the widget directly.
class Automation : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time from sharing a socket.
        path = testing::TempDir() + "/carrom_automation_" + std::to_string(::getpid()) + ".sock";
        AppOptions options;
        options.automationPath = path;
        // Registered anew for each test, because the callback captures this fixture and would
        // otherwise point to one already destroyed.
        SceneManager::Register("AutomationTestScreen", [this] { Build(); });
        app = std::make_unique<test::HeadlessApp>(
            [](Application& a) { InstallPresentation(a, {.nullRenderer = true}); }, options);
        app->Load("AutomationTestScreen");
        app->Step();
        client = std::make_unique<Client>(path);
        ASSERT_TRUE(client->connected);
    }
    // The client hangs up before the app is destroyed.
    void TearDown() override {
        client.reset();
        app.reset();
    }
    void Build() {
        GameObject* c = UIFactory::CreateCanvas("UI")->gameObject();
        // Has to stay the first child of the canvas: the list test expects it at index 0.
        button = UIFactory::CreateButton(c, "Go", "Go!");
        button->GetComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, 600}, {500, 130});
        label = UIFactory::CreateText(c, "Label", "idle");
        button->onClick.Listen([this] { label->text = "clicked"; });
        slider = UIFactory::CreateSlider(c, "Volume", 0, 10, 4);
        field = UIFactory::CreateInputField(c, "Pin", "PIN", ContentType::Pin);
        field->GetComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, -200}, {800, 120});
        field->characterLimit = 4;
        // Drawn before the cover, so the cover lies on top of it.
        hidden = UIFactory::CreateButton(c, "Hidden", "Hidden");
        hidden->GetComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, -600}, {300, 100});
        Image* cover = UIFactory::CreatePanel(c, "Cover");
        // Same centre as the hidden button and larger on both sides, so no point of that button is
        // left free.
        cover->GetComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, -600}, {600, 300});
        ScrollRect* list = UIFactory::CreateScrollView(c, "List", {800, 300});
        list->GetComponent<RectTransform>()->Place({0.5f, 0}, {0, 20}, {800, 300});
        // Six items of 200 units need at least 1200 in a view 300 high, so the last one starts out
        // of sight.
        for (int i = 0; i < 6; ++i) {
            Button* b = UIFactory::CreateButton(list->content->gameObject(), "Item" + std::to_string(i),
                                                "Item", ButtonStyle::Primary, {800, 200});
            b->onClick.Listen([this, i] { label->text = "item " + std::to_string(i); });
        }
    }
    // Sends a command and steps frames until its answer arrives.
    json Ask(const json& cmd, int maxFrames = 30) {
        client->Send(cmd);
        return Await(maxFrames);
    }
    // Each round steps a frame and then looks for an answer, up to the limit, so a missing answer
    // fails the test instead of hanging it. In that case the result is a null JSON value.
    json Await(int maxFrames = 30) {
        for (int i = 0; i < maxFrames; ++i) {
            app->Step();
            if (auto j = client->TryRead()) return *j;
        }
        ADD_FAILURE() << "no answer";
        return {};
    }

    std::string path;
    std::unique_ptr<test::HeadlessApp> app;
    std::unique_ptr<Client> client;
    Button* button = nullptr;
    Button* hidden = nullptr;
    Text* label = nullptr;
    Slider* slider = nullptr;
    InputField* field = nullptr;
};

TEST_F(Automation, SocketIsPrivateToTheUser) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask covers every permission bit of group and others; the owner's bits are left open.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(Automation, ReadsTheScreenItsObjectsAndTheirState) {
    // Whole objects are compared, so an unexpected extra field fails as well.
    EXPECT_EQ(Ask({{"cmd", "screen"}}), (json{{"ok", true}, {"screen", "AutomationTestScreen"}}));
    json list = Ask({{"cmd", "list"}, {"path", "UI"}});
    ASSERT_TRUE(list["ok"]);
    EXPECT_EQ(list["children"][0], (json{{"name", "Go"}, {"active", true}}));
    // The rect below has its centre at x 145 + 125 = 270 and y 147.5 + 32.5 = 180. The 600 units
    // become 300 at half scale, so the middle lies at y 480 and y grows downwards.
    json go = Ask({{"cmd", "get"}, {"path", "UI/Go"}});
    EXPECT_EQ(go["text"], "Go!");  // a button reads as its label
    EXPECT_EQ(go["interactable"], true);
    // Centred 500 x 130 units, 600 above the middle, at half scale.
    EXPECT_EQ(go["rect"], (json{{"x", 145.0}, {"y", 147.5}, {"width", 250.0}, {"height", 65.0}}));
    EXPECT_EQ(Ask({{"cmd", "get"}, {"path", "UI/Volume"}})["value"], 4.0);
    button->gameObject()->SetActive(false);
    // An inactive object is still found and described; only a path that leads nowhere is an error.
    json off = Ask({{"cmd", "get"}, {"path", "UI/Go"}});
    EXPECT_EQ(off["active"], false);
    EXPECT_EQ(Ask({{"cmd", "get"}, {"path", "UI/Nope"}}),
              (json{{"ok", false}, {"error", "no object at \"UI/Nope\""}}));
}

TEST_F(Automation, ClickGoesThroughThePointerAndReportsWhatBlocksIt) {
    json r = Ask({{"cmd", "click"}, {"path", "UI/Go"}});
    EXPECT_EQ(r, (json{{"ok", true}, {"routed", true}}));
    EXPECT_EQ(Ask({{"cmd", "get"}, {"path", "UI/Label"}})["text"], "clicked");

    // The click is refused, and the error names the object on top rather than pressing it.
    r = Ask({{"cmd", "click"}, {"path", "UI/Hidden"}});
    EXPECT_FALSE(r["ok"]);
    EXPECT_EQ(r["error"], "\"UI/Hidden\" is covered by \"UI/Cover\"");

    button->interactable = false;
    EXPECT_EQ(Ask({{"cmd", "click"}, {"path", "UI/Go"}})["error"], "\"UI/Go\" is not interactable");
    button->interactable = true;

    // An item scrolled out of the list's view is scrolled into it, then pressed.
    r = Ask({{"cmd", "click"}, {"path", "UI/List/Content/Item5"}});
    EXPECT_EQ(r, (json{{"ok", true}, {"routed", true}}));
    EXPECT_EQ(label->text, "item 5");
    // Index 1 is the vertical scroll position, and 0 is the bottom end, where the last item is.
    EXPECT_NEAR(Ask({{"cmd", "get"}, {"path", "UI/List"}})["value"][1].get<float>(), 0, 1e-3f);

    // Outside the window there is no pointer to press it with: it is invoked directly.
    button->GetComponent<RectTransform>()->anchoredPosition = {-3000, 0};
    r = Ask({{"cmd", "click"}, {"path", "UI/Go"}});
    EXPECT_EQ(r, (json{{"ok", true}, {"routed", false}}));
}

TEST_F(Automation, TypeAppliesTheFieldsRulesAndReadsBackMasked) {
    // The letter is dropped and the limit of four cuts 12345 to 1234. The answer carries one
    // bullet per digit, so the digits are read from the field itself.
    json r = Ask({{"cmd", "type"}, {"path", "UI/Pin"}, {"text", "12a345"}});
    EXPECT_EQ(r, (json{{"ok", true}, {"text", "\u2022\u2022\u2022\u2022"}}));
    EXPECT_EQ(field->text(), "1234");
    EXPECT_EQ(Ask({{"cmd", "key"}, {"key", "backspace"}}), (json{{"ok", true}}));
    // One more frame before the field is read, since the answer may arrive before the key has
    // taken effect.
    app->Step();
    EXPECT_EQ(field->text(), "123");
    EXPECT_EQ(Ask({{"cmd", "set"}, {"path", "UI/Volume"}, {"value", 7}})["value"], 7.0);
}

TEST_F(Automation, WaitAnswersWhenTheConditionHoldsWithoutHoldingFrames) {
    client->Send(
        {{"cmd", "wait"}, {"path", "UI/Label"}, {"until", "text"}, {"text", "later"}, {"timeout", 30}});
    client->Send({{"cmd", "screen"}});  // queued behind the wait
    std::uint64_t before = Engine::Get().frameCount();
    for (int i = 0; i < 5; ++i) {
        app->Step();
        EXPECT_FALSE(client->TryRead().has_value());
    }
    // Five steps make exactly five frames, so the pending wait neither blocks the loop nor runs
    // frames of its own.
    EXPECT_EQ(Engine::Get().frameCount(), before + 5);
    label->text = "later";
    json w = Await();
    EXPECT_EQ(w["ok"], true);
    EXPECT_EQ(w["text"], "later");
    // The queued command is answered only after the wait, so answers keep the order of their
    // commands.
    EXPECT_EQ(Await()["screen"], "AutomationTestScreen");

    // An object that does not exist counts as inactive, so this wait succeeds.
    json missing = Ask({{"cmd", "wait"}, {"path", "UI/Gone"}, {"until", "inactive"}});
    EXPECT_EQ(missing["ok"], true);
}

TEST_F(Automation, WaitTimesOutInRealTime) {
    client->Send({{"cmd", "wait"}, {"path", "UI/Go"}, {"until", "inactive"}, {"timeout", 0.05}});
    std::optional<json> r;
    // The timeout follows the real clock while stepped frames can pass much faster, hence the
    // sleep. 200 rounds of at least 2 ms give 400 ms for a limit of 50 ms.
    for (int i = 0; i < 200 && !r; ++i) {
        app->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        r = client->TryRead();
    }
    ASSERT_TRUE(r);
    EXPECT_FALSE((*r)["ok"]);
    EXPECT_NE((*r)["error"].get<std::string>().find("timed out"), std::string::npos);
}

TEST_F(Automation, PointerAndKeyCommandsBecomeInput) {
    int backs = 0;
    // The subscription is held in a variable so that it lasts to the end of the test, and it is
    // declared after the counter it refers to, so it ends first.
    Subscription back = BackKey::onBack().Subscribe([&] { ++backs; });
    json go = Ask({{"cmd", "get"}, {"path", "UI/Go"}});
    // Ten in from the corner lies well inside the button's 250 by 65.
    float x = go["rect"]["x"].get<float>() + 10, y = go["rect"]["y"].get<float>() + 10;
    // Each Ask steps at least one frame, so press and release fall in different frames.
    Ask({{"cmd", "pointer"}, {"phase", "down"}, {"x", x}, {"y", y}});
    Ask({{"cmd", "pointer"}, {"phase", "up"}, {"x", x}, {"y", y}});
    app->Step();
    EXPECT_EQ(label->text, "clicked");
    Ask({{"cmd", "key"}, {"key", "escape"}});
    app->Step();
    EXPECT_EQ(backs, 1);
}

TEST_F(Automation, MalformedCommandsGetErrorsAndTheConnectionLives) {
    // An empty error marks the row whose answer is checked only for its opening words.
    struct Case {
        std::string line;
        std::string error;
    } cases[] = {
        {"{not json", "bad JSON"},
        {R"({"path":"UI"})", "missing \"cmd\""},
        {R"({"cmd":"fly"})", "unknown command \"fly\""},
        {R"({"cmd":"pointer","phase":"down","x":"left","y":1})", ""},  // bad arguments: …
        {R"({"cmd":"key","key":"f1"})", "\"key\" must be escape, enter or backspace"},
        {R"({"cmd":"screenshot","file":"/tmp/x.png"})", "the null renderer keeps no pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        client->SendRaw(c.line + "\n");
        json r = Await();
        EXPECT_EQ(r["ok"], false);
        if (!c.error.empty())
            EXPECT_EQ(r["error"], c.error);
        else
            EXPECT_EQ(r["error"].get<std::string>().rfind("bad arguments", 0), 0u);
    }
    // The same connection still answers after every bad line above.
    EXPECT_EQ(Ask({{"cmd", "screen"}})["ok"], true);
}

TEST_F(Automation, QuitAnswersThenStopsTheApp) {
    // The answer arrives although the app is stopping; quitting only raises a request, so the
    // fixture can still take the app down as usual.
    EXPECT_EQ(Ask({{"cmd", "quit"}}), (json{{"ok", true}}));
    EXPECT_TRUE(app->app().quitRequested());
}

}  // namespace

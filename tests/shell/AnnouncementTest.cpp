// Announcements and welcome banners: what the server's answers mean, the bounded picture
// download, and the two views (popup shown only with a picture; banner falling back to its
// own picture and opening only a real link).
#include <gtest/gtest.h>

#include "account/AccountTestApp.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "shell/AnnouncementManager.h"
#include "shell/AnnouncementPopupUI.h"
#include "support/TestHttpServer.h"

namespace carrom::test {
namespace {

// Connects both managers to a local HTTP server, whose routes decide what each test's fetches and
// downloads receive.
class AnnouncementTest : public AccountTestApp {
protected:
    void SetUp() override {
        AccountTestApp::SetUp();
        // The address is set before the managers are created, so whatever they read on creation
        // already points to the test server.
        UseServer(http.Url(""), "key");
        announcements = GameObject::Create("AnnouncementManager")->AddComponent<AnnouncementManager>();
        banners = GameObject::Create("WelcomeBannerManager")->AddComponent<WelcomeBannerManager>();
    }

    std::string Picture(int w = 8, int h = 4) { return TestPicture(w, h); }
    // Sends the bytes as they are with status 200, whatever they contain, so a test can append
    // padding to a picture.
    void ServePicture(const std::string& path, std::string bytes) {
        http.Route("GET", path, TestHttpResponse::Text(200, std::move(bytes), "image/jpeg"));
    }
    bool Warned(const std::string& text) { return app->log().Contains(text); }
    std::string LogText() {
        std::string out;
        for (const LogLine& l : app->log().Lines()) out += l.text + "\n";
        return out;
    }

    TestHttpServer http;
    AnnouncementManager* announcements = nullptr;
    WelcomeBannerManager* banners = nullptr;
};

// Two results are told apart: ok says that the server gave a usable answer, record says that there
// is something to show. An empty answer, a null or a record without a picture is ok with no
// record, while broken JSON or an error status is not ok.
TEST_F(AnnouncementTest, TheServersAnswersReadAsNothingActiveARecordOrAFailure) {
    const std::string image = http.Url("/img");
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool ok, record;
        const char* warning;  // null: none logged
    } cases[] = {
        {"no content", 204, "", true, false, nullptr},
        {"null", 200, "null", true, false, nullptr},
        {"no picture", 200, R"({"id":"a1","imageUrl":""})", true, false, nullptr},
        {"active", 200, R"({"id":"a1","imageUrl":")" + image + R"("})", true, true, nullptr},
        {"not JSON", 200, "{oops", false, false, "[Announcement] Failed to parse response: "},
        {"server error", 500, R"({"error":"down"})", false, false, "[Announcement] Fetch failed: 500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the lines of the previous case, which could otherwise satisfy or spoil the checks
        // for warnings below.
        app->log().Clear();
        // The same path is routed again for each case, so the newest answer has to replace the one
        // before.
        http.Route("GET", "/announcement/active", TestHttpResponse::Json(c.status, c.body));
        ContentFetch<AnnouncementDto> r = Run(announcements->FetchActive());
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.record.has_value(), c.record);
        if (c.record) {
            EXPECT_EQ(r.record->id, "a1");
        }
        // A case without a warning must not log any line with the manager's tag, whatever its
        // text.
        if (c.warning)
            EXPECT_TRUE(Warned(c.warning)) << LogText();
        else
            EXPECT_FALSE(app->log().Contains("[Announcement]")) << LogText();
    }
}

// Downloads the same two pictures twice, first under the default limits and then under tight ones.
// Since both succeed at first, the later refusals can only come from the limits.
TEST_F(AnnouncementTest, APictureTooLargeOrTooSlowIsRefused) {
    // Both pictures decode: the large one carries padding after its end, the slow one waits.
    ServePicture("/large", Picture() + std::string(200 * 1024, '\0'));
    TestHttpResponse slow = TestHttpResponse::Text(200, Picture(), "image/jpeg");
    slow.delaySeconds = 1;
    http.Route("GET", "/slow", slow);
    for (const char* path : {"/large", "/slow"})
        EXPECT_NE(Run(announcements->DownloadImage(http.Url(path))), nullptr) << path << " within the limits";

    // Each limit stops one of the two: the large body has over 200 KiB against 64 KiB, and the
    // slow answer waits 1 s against 0.3 s. The slow one is small enough to pass the size limit.
    announcements->imageLimits.maxBytes = 64 * 1024;
    announcements->imageLimits.timeoutSeconds = 0.3;
    for (const char* path : {"/large", "/slow"}) {
        SCOPED_TRACE(path);
        // Both refusals log the same text, so the first must not be left to answer for the second.
        app->log().Clear();
        EXPECT_EQ(Run(announcements->DownloadImage(http.Url(path))), nullptr);
        EXPECT_TRUE(Warned("[Announcement] Image download failed")) << LogText();
    }
}

// The server announces an active record in both rounds and only the picture differs, so its
// arrival alone decides whether the popup opens.
TEST_F(AnnouncementTest, ThePopupShowsOnlyWhenThePictureArrives) {
    for (bool pictureServed : {true, false}) {
        SCOPED_TRACE(pictureServed ? "picture" : "no picture");
        http.Route("GET", "/announcement/active",
                   TestHttpResponse::Json(200, R"({"id":"a7","imageUrl":")" + http.Url("/pic") + R"("})"));
        if (pictureServed)
            ServePicture("/pic", Picture());
        else
            http.Route("GET", "/pic", TestHttpResponse::Text(404, "gone"));
        GameObject* root = GameObject::Create("Popup");
        auto* image = GameObject::Create("Image", root)->AddComponent<Image>();
        // The view lives on an object of its own, apart from the root that it shows and hides.
        auto* view = GameObject::Create("PopupUI")->AddComponent<AnnouncementPopupUI>();
        view->root = root;
        view->image = image;
        view->delaySeconds = 0.3f;
        app->Step();
        EXPECT_FALSE(root->activeSelf());
        // Waits for two requests, the record and then its picture. Without the count, the wait
        // could end in the gap between them, when nothing is in flight.
        Pump([&] { return http.RequestCount() >= 2u && HttpRequestsInFlight() == 0; });
        app->Step(3);
        EXPECT_EQ(root->activeSelf(), pictureServed);
        EXPECT_EQ(view->shownId(), pictureServed ? "a7" : "");
        if (pictureServed) {
            view->OnCloseClicked();
            EXPECT_FALSE(root->activeSelf());
        }
        // Removes this round's view and its request count. With old requests still counted, the
        // next round's wait could end before its picture was asked for.
        GameObject::Destroy(view->gameObject());
        GameObject::Destroy(root);
        app->Step();
        http.ClearRequests();
    }
}

// Unlike the popup, the banner is visible in all the cases; what changes is whose picture it shows
// and whether it carries a link.
TEST_F(AnnouncementTest, TheBannerFallsBackToItsOwnPictureAndOpensOnlyARealLink) {
    struct Case {
        const char* name;
        std::string answer;  // body of /welcome-banner/active
        bool picture;        // the picture is served
        bool showsDefault;
        std::string link;
    } cases[] = {
        {"nothing active", "null", false, true, ""},
        {"banner with a link",
         R"({"imageUrl":")" + http.Url("/b") + R"(","linkUrl":"https://example.org/x"})", true, false,
         "https://example.org/x"},
        {"banner without a link", R"({"imageUrl":")" + http.Url("/b") + R"(","linkUrl":""})", true, false,
         ""},
        {"picture missing",
         R"({"imageUrl":")" + http.Url("/missing") + R"(","linkUrl":"https://example.org/"})", false, true,
         ""},
    };
    // Serves both cases that use this path. Nothing is routed for the missing picture, so its
    // download fails.
    ServePicture("/b", Picture(20, 8));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        http.Route("GET", "/welcome-banner/active", TestHttpResponse::Json(200, c.answer));
        GameObject* root = GameObject::Create("Banner");
        auto* image = root->AddComponent<Image>();
        // A tint other than white, so the last check can tell whether the view replaced it.
        image->color = Color::Hex(0xf0731d);
        auto* button = root->AddComponent<Button>();
        auto* view = root->AddComponent<WelcomeBannerUI>();
        view->root = root;
        view->image = image;
        view->bannerButton = button;
        app->Step();
        EXPECT_TRUE(view->showingDefault()) << "shown at once, until the server's banner is in";
        // Waits for one request only, because a null answer leads to no picture download. The
        // frames after it let the view start such a download, the second wait sees it through, and
        // the last frames let the picture appear.
        Pump([&] { return http.RequestCount() >= 1 && HttpRequestsInFlight() == 0; });
        app->Step(3);
        Pump([&] { return HttpRequestsInFlight() == 0; });
        app->Step(3);
        EXPECT_EQ(view->showingDefault(), c.showsDefault);
        // The link goes with the server's picture: when that picture is missing, the link is empty
        // although the answer contained one.
        EXPECT_EQ(view->link(), c.link);
        EXPECT_TRUE(root->activeSelf());
        // The server's picture is shown as it is; the default keeps its own colours.
        EXPECT_EQ(image->color == Color::White(), !c.showsDefault);
        GameObject::Destroy(root);
        app->Step();
        http.ClearRequests();
    }
}

}  // namespace
}  // namespace carrom::test

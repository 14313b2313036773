/*
 * Checks what an avatar widget shows while its picture loads, after it arrives, when there is
 * none, and when the widget is destroyed first. The fixture puts an Image and the view on one
 * object and serves small pictures from a scripted server, one of them late. Show only starts a
 * load, so tests look at the placeholder straight after it and call Settle before looking at the
 * outcome. The server's request list shows whether a picture came from the cache.
 */
#include "account/PlayerAvatarView.h"

#include <gtest/gtest.h>

#include "account/AccountTestApp.h"
#include "account/ScriptedServer.h"
#include "platform/core/Scheduler.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"

namespace carrom::test {
namespace {

class PlayerAvatarViewTest : public AccountTestApp {
protected:
    void SetUp() override {
        AccountTestApp::SetUp();
        UseServer(server.Origin(), "key");
        auth = CreateAuthManager();
        server.Answer("GET", "/avatars/p1.jpg", TestHttpResponse::Text(200, TestPicture(8, 8), "image/jpeg"));
        TestHttpResponse slow = TestHttpResponse::Text(200, TestPicture(8, 8), "image/jpeg");
        // Late enough for a test to see the placeholder, or destroy the widget, before the picture
        // arrives.
        slow.delaySeconds = 0.3;
        server.Answer("GET", "/avatars/slow.jpg", slow);
        placeholder = Sprite::Create(Texture::Solid(2, 2, {90, 90, 90, 255}, "placeholder"));
        auto* object = GameObject::Create("Avatar");
        picture = object->AddComponent<Image>();
        view = object->AddComponent<PlayerAvatarView>();
        view->image = picture;
        view->placeholder = placeholder;
    }

    // Lets every background load finish.
    void Settle() {
        Pump([] { return Scheduler::Get().FreeTasks() == 0; });
    }

    ScriptedServer server;
    // Never handed to the view, which has to find it by itself; one test destroys its object to
    // take it away.
    AuthManager* auth = nullptr;
    std::shared_ptr<Sprite> placeholder;
    Image* picture = nullptr;
    PlayerAvatarView* view = nullptr;
};

TEST_F(PlayerAvatarViewTest, ShowsThePlaceholderWhileLoadingThenThePictureStretched) {
    // Switched on beforehand so that the check after loading proves the view switches it off.
    picture->preserveAspect = true;
    view->Show(server.Origin() + "/avatars/slow.jpg?v=1");
    EXPECT_EQ(picture->sprite, placeholder);
    EXPECT_TRUE(picture->enabled());
    EXPECT_FALSE(picture->circular) << "our round avatar is drawn as it is";
    Settle();
    ASSERT_NE(picture->sprite, nullptr);
    EXPECT_NE(picture->sprite, placeholder);
    EXPECT_EQ(picture->sprite->texture()->width(), 8);
    EXPECT_FALSE(picture->preserveAspect);
    EXPECT_TRUE(picture->circular) << "a photo is cut round";
    EXPECT_TRUE(picture->enabled());

    // The next widget showing the same picture takes it from the cache.
    view->Show(server.Origin() + "/avatars/slow.jpg?v=1&sig=other");
    Settle();
    EXPECT_EQ(server.RequestsTo("GET", "/avatars/slow.jpg").size(), 1u);
}

TEST_F(PlayerAvatarViewTest, KeepsThePlaceholderWithoutAPicture) {
    // An empty address has nothing to fetch, while the second one is not scripted and gets a 404.
    const std::string cases[] = {"", server.Origin() + "/avatars/none.jpg"};
    for (const auto& url : cases) {
        // Another sprite is shown first, so the placeholder has to be put back and cannot simply
        // be left over from the setup.
        view->ShowSprite(Sprite::Create(Texture::Solid(1, 1, {}, "old")));
        view->Show(url);
        Settle();
        EXPECT_EQ(picture->sprite, placeholder) << url;
        EXPECT_TRUE(picture->enabled());
    }
    // Without the account manager there is nothing to load from.
    GameObject::Destroy(auth->gameObject());
    app->Step();
    // This address would answer with a picture, so a placeholder here comes from the missing
    // manager and not from a failed download.
    view->Show(server.Origin() + "/avatars/p1.jpg");
    Settle();
    EXPECT_EQ(picture->sprite, placeholder);
}

TEST_F(PlayerAvatarViewTest, ShowSpriteFallsBackToThePlaceholderAndHidesWhenThereIsNeither) {
    auto given = Sprite::Create(Texture::Solid(3, 3, {}, "given"));
    view->ShowSprite(given);
    EXPECT_EQ(picture->sprite, given);
    view->ShowSprite(nullptr);
    EXPECT_EQ(picture->sprite, placeholder);
    // With neither sprite left the Image is disabled, and the next real sprite must enable it
    // again.
    view->placeholder = nullptr;
    view->ShowSprite(nullptr);
    EXPECT_FALSE(picture->enabled());
    view->ShowSprite(given);
    EXPECT_TRUE(picture->enabled());
}

TEST_F(PlayerAvatarViewTest, AWidgetGoneBeforeItsPictureArrivesIsLeftAlone) {
    view->Show(server.Origin() + "/avatars/slow.jpg");
    GameObject::Destroy(view->gameObject());
    app->Step();
    Settle();
    EXPECT_NE(Run(auth->GetAvatar(server.Origin() + "/avatars/slow.jpg")), nullptr)
        << "the download still fills the cache";
    // Two loads of one address but a single request: the second was not downloaded again.
    EXPECT_EQ(server.RequestsTo("GET", "/avatars/slow.jpg").size(), 1u);
}

}  // namespace
}  // namespace carrom::test

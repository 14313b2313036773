// The profile panel end to end: names changed and an avatar uploaded from a picture file
// show in the home screen's header and on the server; pictures that cannot be used (corrupt,
// truncated, a 20000 x 20000 header, not a picture) each end with a line on the panel and no
// upload.
#include <fstream>

#include "e2e/AccountE2EFixture.h"
#include "platform/media/DecodedImage.h"

namespace carrom::test {
namespace {

// Both prefixes end in a slash so that a child's path can be appended directly; P on its own also
// serves as the panel's path when the test waits for it to close.
const std::string P = "MainMenuCanvas/ProfilePanel/";
const std::string Prompt = "GalleryPathPrompt/Blocker/Panel/";

// Binary mode keeps the picture bytes unchanged on every platform. The stream is a temporary, so
// the file is flushed and closed before Write returns and the app can open it at once.
void Write(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// A photo 3000 x 2000 with a red left third, a green middle and a blue right third.
std::string Photo() {
    DecodedImage img;
    img.width = 3000;
    img.height = 2000;
    img.pixels.resize(size_t{3000} * 2000 * 4);
    for (int y = 0; y < 2000; ++y)
        for (int x = 0; x < 3000; ++x) {
            // Four bytes a pixel, row by row: x = 1000, y = 1 starts at (3000 + 1000) * 4 = 16000.
            std::uint8_t* px = &img.pixels[(static_cast<size_t>(y) * 3000 + x) * 4];
            // Exactly one channel is high in each third: x = 1500 gives 20, 230, 20.
            px[0] = x < 1000 ? 230 : 20;
            px[1] = x >= 1000 && x < 2000 ? 230 : 20;
            px[2] = x >= 2000 ? 230 : 20;
            px[3] = 255;
        }
    return img.EncodeJpeg(90);
}

class ProfileE2E : public AccountE2E {
protected:
    // Returns once Open is clicked, without waiting for the picture to load; the caller waits for
    // the outcome it expects. A failed ASSERT in here leaves Pick only, not the calling test.
    void Pick(AppProcess& app, const std::filesystem::path& file) {
        ASSERT_TRUE(Ok(app.Click(P + "Column/AvatarRow/Avatar")));
        ASSERT_TRUE(Ok(app.WaitActive(Prompt + "Path"))) << app.Log();
        ASSERT_TRUE(Ok(app.SetText(Prompt + "Path", file.string())));
        ASSERT_TRUE(Ok(app.Click(Prompt + "Buttons/Open")));
    }
};

TEST_F(ProfileE2E, NamesAndAnAvatarFromAPictureFileReachTheHeaderAndTheServer) {
    // The same number is registered in international form and typed in local form at sign-in. The
    // token lets the test read the account from the server independently of the app.
    const std::string token = RegisterDirectly("+94775550401", "secret12", "portrait");
    const auto photo = dir / "photo.jpg";
    Write(photo, Photo());
    AppProcess& app = Launch("portrait");
    SignInToHome(app, "0775550401", "secret12", "portrait");
    ASSERT_TRUE(Ok(app.Click(H + "Header/Profile")));
    ASSERT_TRUE(Ok(app.WaitText(P + "Column/Username", "portrait")));
    ASSERT_TRUE(Ok(app.WaitText(P + "Column/Bank/Details", "Not on file")));

    Pick(app, photo);
    ASSERT_TRUE(Ok(app.WaitText(P + "Column/Status", "Image selected — tap Save to upload"))) << app.Log();
    // The spaces are deliberate: the field must keep them as typed, while the server must end up
    // with "Ada".
    ASSERT_TRUE(Ok(app.SetText(P + "Column/FirstName/Input", "  Ada ")));
    ASSERT_TRUE(Ok(app.SetText(P + "Column/LastName/Input", "Lovelace")));
    EXPECT_EQ(app.Text(P + "Column/FirstName/Input"), "  Ada ");
    ASSERT_TRUE(Ok(app.Click(P + "Column/Save")));
    ASSERT_TRUE(Ok(app.WaitText(P + "Column/Status", "Saved!"))) << app.Log();
    Shot(app, "profile-avatar");

    json me = Me(token);
    // On failure the last 3000 characters of the server's log are printed; the size check keeps
    // the subtraction from wrapping when the log is shorter.
    EXPECT_EQ(me.value("firstName", ""), "Ada")
        << me.dump() << server->Log().substr(server->Log().size() > 3000 ? server->Log().size() - 3000 : 0);
    EXPECT_EQ(me.value("lastName", ""), "Lovelace");
    const std::string url = me.value("avatarUrl", "");
    ASSERT_FALSE(url.empty()) << me.dump();
    // The uploaded picture is the 512 x 512 centred square: green, the photo's middle third.
    ServerReply picture = server->Request("GET", url.substr(url.find('/', 8)));
    auto decoded = DecodedImage::Decode(picture.body);
    ASSERT_TRUE(decoded) << picture.status;
    EXPECT_EQ(decoded->width, 512);
    EXPECT_EQ(decoded->height, 512);
    // Row 256, column 256 of a 512-wide picture: byte (256 * 512 + 256) * 4 = 525312.
    const std::uint8_t* centre = &decoded->pixels[(size_t{256} * 512 + 256) * 4];
    // JPEG is lossy, so the bounds leave room around the painted 230 and 20. A centre taken from
    // the red or blue third would fail the green check.
    EXPECT_GT(centre[1], 180);
    EXPECT_LT(centre[0], 80);

    ASSERT_NO_FATAL_FAILURE(PressBack(app));  // the back key closes the panel
    ASSERT_TRUE(Ok(app.WaitInactive(P)));
    Shot(app, "home-avatar");
    EXPECT_EQ(app.Get(H + "Header/Profile/Avatar").value("sprite", ""), "avatar");
}

TEST_F(ProfileE2E, PicturesThatCannotBeUsedSayWhyAndUploadNothing) {
    const std::string token = RegisterDirectly("+94775550402", "secret12", "careful");
    const std::string good = Photo();
    const auto corrupt = dir / "corrupt.jpg", truncated = dir / "truncated.jpg", huge = dir / "huge.jpg",
               text = dir / "notes.jpg";
    std::string broken = good;
    for (size_t i = 200; i < broken.size(); i += 7) broken[i] = static_cast<char>(broken[i] ^ 0x5a);
    // Only the JPEG start marker is kept, followed by 400 filler bytes, so the file begins like a
    // picture but holds nothing decodable.
    Write(corrupt, broken.substr(0, 2) + std::string(400, '\x13'));
    // A genuine beginning that stops after 300 bytes, long before the image data is complete.
    Write(truncated, good.substr(0, 300));
    // A JPEG header claiming 20000 x 20000 pixels.
    Write(huge,
          std::string("\xff\xd8\xff\xc0\x00\x11\x08\x4e\x20\x4e\x20\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01"
                      "\xff\xd9",
                      23));
    // The name ends in .jpg, so only the content can give this one away.
    Write(text, "just some notes, not a picture\n");
    AppProcess& app = Launch("careful");
    SignInToHome(app, "0775550402", "secret12", "careful");
    ASSERT_TRUE(Ok(app.Click(H + "Header/Profile")));
    ASSERT_TRUE(Ok(app.WaitText(P + "Column/Username", "careful")));
    // Counts refusals in the whole log so far. The panel shows the same line for all four files,
    // so its text alone could not tell a new refusal from the previous one.
    auto refusals = [&] {
        const std::string log = app.Log();
        size_t n = 0;
        for (size_t at = log.find("Couldn't load the picked picture"); at != std::string::npos;
             at = log.find("Couldn't load the picked picture", at + 1))
            ++n;
        return n;
    };
    size_t expected = 0;
    for (const auto& file : {corrupt, truncated, huge, text}) {
        Pick(app, file);
        ++expected;
        // Polls for up to 300 * 50 ms = 15 s and stops as soon as this file's refusal is logged;
        // the equality below also fails if one file is refused twice.
        for (int i = 0; i < 300 && refusals() < expected; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(refusals(), expected) << file << "\n" << app.Log();
        EXPECT_EQ(app.Text(P + "Column/Status"), "Couldn't load that image") << file;
    }
    Shot(app, "profile-refused");
    // Saving must still work after four refusals, and the empty avatar address then shows that
    // none of those files was left selected for upload.
    ASSERT_TRUE(Ok(app.Click(P + "Column/Save")));
    ASSERT_TRUE(Ok(app.WaitText(P + "Column/Status", "Saved!")));
    EXPECT_EQ(Me(token).value("avatarUrl", ""), "") << "no picture went up";
}

}  // namespace
}  // namespace carrom::test

// The invoice screen end to end: a 4000 x 3000 photo picked from a file goes up as
// 1600 x 1200, its row shows the thumbnail and opens the full-screen viewer, and the
// administrator's approval with coins reaches the row and the wallet in the header; pictures
// that cannot be used (corrupt, truncated, a 20000 x 20000 header, not a picture, a file gone
// between pick and read) each end with a line on the screen and no upload; a cancelled pick
// changes nothing.
#include <fstream>
#include <thread>

#include "e2e/AccountE2EFixture.h"
#include "platform/media/DecodedImage.h"

namespace carrom::test {
namespace {

const std::string I = "MainMenuCanvas/InvoicePanel/";
const std::string Col = I + "Column/";
const std::string Rows = Col + "History/Scroll/Content/";
const std::string Prompt = "GalleryPathPrompt/Blocker/Panel/";

void Write(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// A photo whose left half is red and right half blue.
std::string Photo(int w, int h) {
    DecodedImage img;
    img.width = w;
    img.height = h;
    img.pixels.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = &img.pixels[(size_t(y) * w + x) * 4];
            px[0] = x < w / 2 ? 220 : 30;
            px[1] = 40;
            px[2] = x < w / 2 ? 30 : 220;
            px[3] = 255;
        }
    return img.EncodeJpeg(90);
}

// An amount as the header shows it below 100,000: "1,500".
std::string Grouped(int n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

class InvoiceE2E : public AccountE2E {
protected:
    // Through the in-app gallery prompt.
    void Pick(AppProcess& app, const std::filesystem::path& file) {
        ASSERT_TRUE(Ok(app.Click(Col + "HowTo/Upload")));
        ASSERT_TRUE(Ok(app.WaitActive(Prompt + "Path"))) << app.Log();
        ASSERT_TRUE(Ok(app.SetText(Prompt + "Path", file.string())));
        ASSERT_TRUE(Ok(app.Click(Prompt + "Buttons/Open")));
    }
    static std::string WaitSprite(AppProcess& app, const std::string& path, const std::string& want) {
        std::string sprite;
        for (int i = 0; i < 300 && sprite != want; ++i) {
            sprite = app.Get(path).value("sprite", "");
            if (sprite != want) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return sprite;
    }
    json Invoices(const std::string& token) {
        ServerReply r = server->Request("GET", "/invoices", {}, {{"Authorization", "Bearer " + token}});
        return json::parse(r.body, nullptr, false)["rows"];
    }
};

TEST_F(InvoiceE2E, AnApprovedPhotoCreditsTheWalletAndTheRowShowsIt) {
    const std::string token = RegisterDirectly("+94775550501", "secret12", "biller");
    const int coins = Me(token).value("coins", -1);
    const auto photo = dir / "invoice.jpg";
    Write(photo, Photo(4000, 3000));
    // Ten frames a second of virtual time: the 30 s poll comes round in 300 frames.
    AppProcess& app = Launch("biller", {"--frame-time", "0.1"});
    SignInToHome(app, "0775550501", "secret12", "biller");
    ASSERT_EQ(app.Text(H + "Header/Coins/Amount"), Grouped(coins));

    ASSERT_TRUE(Ok(app.Click(H + "HomePanel/Column/More/SendInvoice")));
    ASSERT_TRUE(Ok(app.WaitActive(Col + "History/Empty"))) << app.Log();
    // The empty list shows from the start; the upload button waits for the first load.
    ASSERT_TRUE(Ok(app.WaitInactive("LoadingOverlay/Overlay"))) << app.Log();
    Shot(app, "invoice-empty");

    Pick(app, photo);
    ASSERT_TRUE(Ok(app.WaitText(Dialog + "Title", "Invoice Sent", 60))) << app.Log();
    EXPECT_EQ(app.Text(Dialog + "Message"), "Your invoice was uploaded successfully.");
    ASSERT_TRUE(Ok(app.Click(Dialog + "Buttons/Confirm")));
    ASSERT_TRUE(Ok(app.WaitText(Rows + "Row0/Status", "Pending"))) << app.Log();
    EXPECT_FALSE(app.Get(Col + "History/Empty").value("active", true));
    EXPECT_NE(app.Text(Rows + "Row0/Date"), "");

    // What went up: the photo shrunk to 1600 x 1200, its halves where they were.
    json rows = Invoices(token);
    ASSERT_TRUE(rows.is_array() && rows.size() == 1) << rows.dump();
    const std::string url = rows[0].value("imageUrl", "");
    ServerReply stored = server->Request("GET", url.substr(url.find('/', 8)));
    auto decoded = DecodedImage::Decode(stored.body);
    ASSERT_TRUE(decoded) << stored.status;
    EXPECT_EQ(decoded->width, 1600);
    EXPECT_EQ(decoded->height, 1200);
    EXPECT_GT(decoded->pixels[(size_t{600} * 1600 + 200) * 4], 150) << "red on the left";
    EXPECT_GT(decoded->pixels[(size_t{600} * 1600 + 1400) * 4 + 2], 150) << "blue on the right";

    EXPECT_EQ(WaitSprite(app, Rows + "Row0/Thumbnail", "avatar"), "avatar") << "the thumbnail arrives";
    Shot(app, "invoice-history");

    ASSERT_TRUE(Ok(app.Click(Rows + "Row0")));
    ASSERT_TRUE(Ok(app.WaitActive(I + "Viewer")));
    EXPECT_EQ(WaitSprite(app, I + "Viewer/Photo", "avatar"), "avatar");
    Shot(app, "invoice-viewer");
    ASSERT_TRUE(Ok(app.Click(I + "Viewer/Close")));
    ASSERT_TRUE(Ok(app.WaitInactive(I + "Viewer")));

    // The administrator approves it with 500 coins; the next poll brings row and wallet.
    ServerReply pending = server->Admin("GET", "/admin/invoices?status=PENDING");
    json list = json::parse(pending.body, nullptr, false)["rows"];
    ASSERT_TRUE(list.is_array() && !list.empty()) << pending.body;
    const std::string id = list[0].value("id", "");
    ASSERT_EQ(server->Admin("POST", "/admin/invoices/" + id + "/approve", R"({"coins":500})").status, 200);
    // Within two rounds of the screen's 30 s poll, on the program's clock.
    ASSERT_TRUE(Ok(PolledText(app, Rows + "Row0/Status", "Approved · +500 coins", 65))) << app.Log();
    EXPECT_EQ(Me(token).value("coins", -1), coins + 500);
    Shot(app, "invoice-approved");
    // The back key closes the viewer first, then the screen.
    ASSERT_TRUE(Ok(app.Click(Rows + "Row0")));
    ASSERT_TRUE(Ok(app.WaitActive(I + "Viewer")));
    ASSERT_NO_FATAL_FAILURE(PressBack(app));
    ASSERT_TRUE(Ok(app.WaitInactive(I + "Viewer")));
    EXPECT_TRUE(app.Get(I).value("active", false));
    ASSERT_NO_FATAL_FAILURE(PressBack(app));
    ASSERT_TRUE(Ok(app.WaitInactive(I)));
    ASSERT_TRUE(Ok(app.WaitText(H + "Header/Coins/Amount", Grouped(coins + 500))))
        << app.Text(H + "Header/Coins/Amount");
}

TEST_F(InvoiceE2E, PicturesThatCannotBeUsedSayWhyAndUploadNothing) {
    const std::string token = RegisterDirectly("+94775550502", "secret12", "careless");
    const std::string good = Photo(800, 600);
    const auto corrupt = dir / "corrupt.jpg", truncated = dir / "truncated.jpg", huge = dir / "huge.jpg",
               text = dir / "notes.jpg", vanishing = dir / "vanishing.jpg";
    Write(corrupt, good.substr(0, 2) + std::string(400, '\x13'));
    Write(truncated, good.substr(0, 300));
    // A JPEG header claiming 20000 x 20000 pixels.
    Write(huge,
          std::string("\xff\xd8\xff\xc0\x00\x11\x08\x4e\x20\x4e\x20\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01"
                      "\xff\xd9",
                      23));
    Write(text, "just some notes, not a picture\n");
    AppProcess& app = Launch("careless");
    SignInToHome(app, "0775550502", "secret12", "careless");
    ASSERT_TRUE(Ok(app.Click(H + "HomePanel/Column/More/SendInvoice")));
    ASSERT_TRUE(Ok(app.WaitActive(Col + "History/Empty"))) << app.Log();
    // The empty list shows from the start; the upload button waits for the first load.
    ASSERT_TRUE(Ok(app.WaitInactive("LoadingOverlay/Overlay"))) << app.Log();

    // A cancelled pick leaves the screen as it was, and not busy.
    ASSERT_TRUE(Ok(app.Click(Col + "HowTo/Upload")));
    ASSERT_TRUE(Ok(app.WaitActive(Prompt + "Path")));
    ASSERT_TRUE(Ok(app.Click(Prompt + "Buttons/Cancel")));
    ASSERT_TRUE(Ok(app.WaitInactive(Prompt + "Path")));
    EXPECT_EQ(app.Text(Col + "Status"), "");
    EXPECT_TRUE(app.Get(Col + "HowTo/Upload").value("interactable", false));

    auto refusals = [&] {
        const std::string log = app.Log();
        size_t n = 0;
        for (size_t at = log.find("[Invoice] Couldn't load the picked photo"); at != std::string::npos;
             at = log.find("[Invoice] Couldn't load the picked photo", at + 1))
            ++n;
        return n;
    };
    size_t expected = 0;
    for (const auto& file : {corrupt, truncated, huge, text}) {
        Pick(app, file);
        ++expected;
        for (int i = 0; i < 300 && refusals() < expected; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(refusals(), expected) << file << "\n" << app.Log();
        EXPECT_EQ(app.Text(Col + "Status"), "Couldn't load that image") << file;
        EXPECT_TRUE(app.Get(Col + "HowTo/Upload").value("interactable", false)) << "not busy after " << file;
    }
    Shot(app, "invoice-refused");
    json rows = Invoices(token);
    EXPECT_TRUE(rows.is_array() && rows.empty()) << "nothing went up: " << rows.dump();
}

// The desktop chooser names a file that is gone by the time the program reads it.
TEST_F(InvoiceE2E, AFileGoneBetweenPickAndReadSaysSoAndUploadsNothing) {
    namespace fs = std::filesystem;
    const std::string token = RegisterDirectly("+94775550503", "secret12", "hasty");
    const fs::path bin = dir / "bin", photo = dir / "gone.jpg";
    fs::create_directories(bin);
    Write(photo, Photo(400, 300));
    Write(bin / "zenity", "#!/bin/sh\nrm -f '" + photo.string() + "'\necho '" + photo.string() + "'\n");
    fs::permissions(bin / "zenity", fs::perms::owner_all);
    // Only this test's process and the program it starts see the chooser.
    setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
    setenv("DISPLAY", ":carrom-test", 1);
    AppProcess& app = Launch("hasty");
    SignInToHome(app, "0775550503", "secret12", "hasty");
    ASSERT_TRUE(Ok(app.Click(H + "HomePanel/Column/More/SendInvoice")));
    ASSERT_TRUE(Ok(app.WaitActive(Col + "History/Empty"))) << app.Log();
    // The empty list shows from the start; the upload button waits for the first load.
    ASSERT_TRUE(Ok(app.WaitInactive("LoadingOverlay/Overlay"))) << app.Log();
    ASSERT_TRUE(Ok(app.Click(Col + "HowTo/Upload")));
    ASSERT_TRUE(Ok(app.WaitText(Col + "Status", "Couldn't load that image"))) << app.Log();
    EXPECT_TRUE(app.WaitLog("[Invoice] Couldn't load the picked photo: the file is gone or unreadable"))
        << app.Log();
    EXPECT_FALSE(fs::exists(photo)) << "the chooser ran";
    EXPECT_TRUE(app.Get(Col + "HowTo/Upload").value("interactable", false));
    json rows = Invoices(token);
    EXPECT_TRUE(rows.is_array() && rows.empty()) << rows.dump();
}

}  // namespace
}  // namespace carrom::test

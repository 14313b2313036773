// The account panels' pure rules in tables: the withdrawal buttons around the minimum
// balance, the bank-details gate, status texts of withdrawals and invoices, dates, picture
// sizes and the referral share text.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "account/AccountPanelText.h"
#include "account/AccountPictures.h"
#include "account/Base64.h"

namespace carrom::account_panels {
namespace {

// What remains may equal the minimum: 6000 - 5000 leaves exactly 1000 and passes, while 5999 -
// 5000 leaves 999 and does not. Being busy blocks even an affordable amount. There is no separate
// floor at zero, so 0 - 1000 passes against a minimum of -5000.
TEST(WithdrawPresets, ClickableExactlyWhenWhatRemainsKeepsTheMinimum) {
    struct Case {
        std::int32_t spendable, amount, minimum;
        bool busy, clickable;
    } cases[] = {
        {6000, 1000, 1000, false, true},   {6000, 5000, 1000, false, true}, {6000, 10000, 1000, false, false},
        {6000, 25000, 1000, false, false}, {5999, 1000, 1000, false, true}, {5999, 5000, 1000, false, false},
        {5000, 5000, 0, false, true},      {4999, 5000, 0, false, false},   {6000, 1000, 1000, true, false},
        {0, 1000, -5000, false, true},  // a negative minimum is the deployment's business
    };
    for (const Case& c : cases)
        EXPECT_EQ(PresetClickable(c.spendable, c.amount, c.minimum, c.busy), c.clickable)
            << c.spendable << " - " << c.amount << " vs " << c.minimum << (c.busy ? " busy" : "");
}

// Approval alone decides whether the presets show, so a player with an approved account can still
// withdraw while changed details wait. The add button appears only when details are neither
// approved nor pending, and nullopt stands for no text at all, which differs from an empty one.
TEST(WithdrawGate, FollowsApprovedAndPendingDetails) {
    struct Case {
        bool approved, pending, presets, gate, add;
        std::optional<std::string> text;
    } cases[] = {
        {false, false, false, true, true, "Add your bank details to withdraw."},
        {false, true, false, true, false, "Your bank details are awaiting admin approval."},
        {true, true, true, true, false,
         "Withdrawals will go to your current approved account. Your updated details are awaiting admin "
         "approval."},
        {true, false, true, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        GateView g = BankGate(c.approved, c.pending);
        EXPECT_EQ(g.presetsShown, c.presets);
        EXPECT_EQ(g.gateShown, c.gate);
        EXPECT_EQ(g.addButtonShown, c.add);
        EXPECT_EQ(g.gateText, c.text);
    }
}

TEST(StatusTexts, OfWithdrawalsAndInvoices) {
    auto withdrawal = [](bool approved, bool rejected, double cash, std::string reason) {
        WithdrawDto d;
        d.approved = approved;
        d.rejected = rejected;
        d.cashAmount = cash;
        d.rejectReason = std::move(reason);
        return WithdrawStatus(d).text;
    };
    EXPECT_EQ(withdrawal(false, false, 0, ""), "Pending");
    // The amount is printed without padding zeros: 12.5 gives "$12.5" and 10 gives "$10".
    EXPECT_EQ(withdrawal(true, false, 12.5, ""), "Approved · $12.5");
    EXPECT_EQ(withdrawal(true, false, 10, ""), "Approved · $10");
    EXPECT_EQ(withdrawal(false, true, 0, "Wrong account"), "Rejected · Wrong account");
    // An empty reason takes the separator away with it, leaving no dangling dot.
    EXPECT_EQ(withdrawal(false, true, 0, ""), "Rejected");

    auto invoice = [](std::string status, int coins, std::string reason) {
        InvoiceDto d;
        d.status = std::move(status);
        d.coinsAwarded = coins;
        d.rejectReason = std::move(reason);
        return InvoiceStatus(d);
    };
    EXPECT_EQ(invoice("APPROVED", 500, "").text, "Approved · +500 coins");
    EXPECT_EQ(invoice("approved", 500, "").text, "Pending") << "the status is compared exactly";
    EXPECT_EQ(invoice("REJECTED", 0, "Blurry").text, "Rejected · Blurry");
    EXPECT_EQ(invoice("REJECTED", 0, "").text, "Rejected");
    EXPECT_EQ(invoice("PENDING", 0, "").color.r, PendingColor.r);
    // The macro tolerates a few units of float rounding, which a computed or converted colour
    // value may carry.
    EXPECT_FLOAT_EQ(invoice("REJECTED", 0, "").color.r, 0.9f);
}

TEST(BalanceText, ShowsLockedCoinsOnlyWhenThereAreSome) {
    // The first number is printed as passed in: with 1000 and 5000 locked the text says 1,000, so
    // locked coins are neither added nor subtracted.
    EXPECT_EQ(BalanceText(6000, 0), "Balance: 6,000 coins");
    EXPECT_EQ(BalanceText(1000, 5000), "Balance: 1,000 coins (5,000 locked)");
    EXPECT_EQ(GroupedAmount(1234567), "1,234,567");
    // The minus sign does not count as a digit when the groups of three are formed.
    EXPECT_EQ(GroupedAmount(-50000), "-50,000");
    EXPECT_EQ(GroupedAmount(999), "999");
}

TEST(HistoryDates, LocalTimeOrTheTextAsReceived) {
    const char* oldTz = getenv("TZ");
    // The value is copied because a later setenv may invalidate the pointer from getenv. The
    // pointer itself is afterwards tested only for null, to tell an unset variable from an empty
    // one.
    const std::string saved = oldTz ? oldTz : "";
    // The half-hour offset exposes code that shifts whole hours only: 09:35 UTC must become 15:05.
    setenv("TZ", "Asia/Colombo", 1);  // +05:30
    // Makes the C library take up the new zone; localtime_r, for one, is not required to do that
    // by itself.
    tzset();
    // The cases cover a UTC time, one already at the local offset, both twelve o'clock forms
    // (00:10 is 12:10 AM, 12:00 is 12:00 PM) and text that does not parse. Month 13 and trailing
    // characters each make the whole input come back unchanged.
    struct Case {
        const char* iso;
        const char* shown;
    } cases[] = {
        {"2026-12-24T09:35:00.000Z", "Dec 24, 2026 3:05 PM"},
        {"2026-12-24T00:10:00+05:30", "Dec 24, 2026 12:10 AM"},
        {"2026-01-01T06:30:00Z", "Jan 1, 2026 12:00 PM"},
        {"2026-06-15T10:00:00", "Jun 15, 2026 10:00 AM"},  // no zone: already local
        {"", ""},
        {"yesterday", "yesterday"},
        {"2026-13-01T00:00:00Z", "2026-13-01T00:00:00Z"},
        {"2026-12-24T09:35:00Zjunk", "2026-12-24T09:35:00Zjunk"},
    };
    // EXPECT, unlike ASSERT, lets a failing row continue to the restore below, so the changed zone
    // does not leak into later tests.
    for (const Case& c : cases) EXPECT_EQ(FormatDate(c.iso), c.shown) << c.iso;
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(PictureSizes, ShrinkToTheLongestSideKeepingTheAspect) {
    // For 3000 x 2000 within 1024 the short side is 2000 * 1024 / 3000 = 682.67, rounded to 683.
    // For 20000 x 1 within 1600 it would be 0.08, yet a side never drops below 1 here. Pictures
    // already within the limit keep their size.
    struct Case {
        int w, h, max, ew, eh;
    } cases[] = {
        {4000, 3000, 1600, 1600, 1200}, {1200, 900, 1600, 1200, 900},   {3000, 2000, 1024, 1024, 683},
        {2000, 3000, 1024, 683, 1024},  {1600, 1600, 1600, 1600, 1600}, {20000, 1, 1600, 1600, 1},
    };
    for (const Case& c : cases) {
        PictureSize s = FitWithin(c.w, c.h, c.max);
        EXPECT_EQ(s.width, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(s.height, c.eh) << c.w << "x" << c.h;
    }
}

TEST(ShareText, ReplacesTheCode) {
    EXPECT_EQ(ShareText("Use my referral code {code}.", "ABC123"), "Use my referral code ABC123.");
    EXPECT_EQ(ShareText("Play Carrom with me! Use my referral code {code} when you sign up.", "XY9"),
              "Play Carrom with me! Use my referral code XY9 when you sign up.");
    // An empty template falls back to a built-in sentence, whereas a template that merely lacks
    // the placeholder is returned as it is.
    EXPECT_EQ(ShareText("", "ABC123"), "Use my referral code ABC123.");
    // Here the code is itself the placeholder, so a loop that searched its own output again would
    // never finish.
    EXPECT_EQ(ShareText("{code} and {code}", "{code}"), "{code} and {code}")
        << "replaced once each, not again";
    EXPECT_EQ(ShareText("no placeholder", "ABC"), "no placeholder");
}

TEST(Base64, StandardWithPadding) {
    EXPECT_EQ(Base64Encode(""), "");
    EXPECT_EQ(Base64Encode("f"), "Zg==");
    EXPECT_EQ(Base64Encode("fo"), "Zm8=");
    EXPECT_EQ(Base64Encode("foo"), "Zm9v");
    EXPECT_EQ(Base64Encode("foob"), "Zm9vYg==");
    // The length is explicit because the zero byte would otherwise end the string. The bits of ff
    // fe 00 split into 63, 63, 56 and 0, which covers the "/" of the standard alphabet.
    EXPECT_EQ(Base64Encode(std::string("\xff\xfe\x00", 3)), "//4A");
}

}  // namespace
}  // namespace carrom::account_panels

namespace carrom::account_pictures {
namespace {

// Makes a picture whose centre is green, since red stops at a third of the width, and whose alpha
// is 128, so that a result of 255 proves the alpha was not carried over.
DecodedImage Striped(int w, int h) {
    DecodedImage img;
    img.width = w;
    img.height = h;
    // Widening the first factor makes the whole product size_t, so large pictures do not overflow
    // int.
    img.pixels.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = &img.pixels[(size_t(y) * w + x) * 4];
            px[0] = x < w / 3 ? 255 : 0;  // red left third, green elsewhere
            px[1] = x < w / 3 ? 0 : 255;
            px[2] = 0;
            px[3] = 128;
        }
    return img;
}

TEST(AvatarCrop, TheCentredSquareAtTheOutputSize) {
    struct Case {
        int w, h, out;
    } cases[] = {{3000, 2000, 512}, {1024, 683, 512}, {200, 300, 512}, {900, 900, 2}, {10, 10, 1}};
    for (const Case& c : cases) {
        DecodedImage square = CropToSquare(Striped(c.w, c.h), c.out);
        // A requested side of 1 comes back as 2, the smallest output; the 10 x 10 case covers
        // this.
        const int side = std::max(c.out, 2);
        ASSERT_EQ(square.width, side) << c.w << "x" << c.h;
        ASSERT_EQ(square.height, side);
        // For a side of 512 this is row 256, column 256: pixel 256 * 512 + 256, times four bytes.
        const std::uint8_t* centre = &square.pixels[(size_t(side / 2) * side + side / 2) * 4];
        // The bound is below 255 to leave room for small losses in scaling.
        EXPECT_GT(centre[1], 200) << "the middle of the picture";
        EXPECT_EQ(centre[3], 255) << "read back without alpha";
    }
}

// Eight times 1024 * 1024 is 8388608, which is still accepted; one byte more is refused. An empty
// upload passes, because only the size is judged here.
TEST(InvoiceUpload, TheLimitIsExactlyEightMebibytes) {
    struct Case {
        std::size_t bytes;
        bool sent;
    } cases[] = {{0, true}, {8388607, true}, {8388608, true}, {8388609, false}, {48u << 20, false}};
    for (const Case& c : cases) EXPECT_EQ(FitsUploadLimit(c.bytes), c.sent) << c.bytes;
}

TEST(InvoicePhoto, ShrunkToTheLongestSideAndNeverEnlarged) {
    struct Case {
        int w, h, ew, eh;
    } cases[] = {{4000, 3000, 1600, 1200}, {1200, 900, 1200, 900}, {3000, 4000, 1200, 1600}};
    // The third picture is taller than wide, so its height is the side that meets the limit: 3000
    // * 1600 / 4000 = 1200.
    for (const Case& c : cases) {
        Loaded loaded = DecodeBounded(Striped(c.w, c.h).EncodeJpeg(85), 1600);
        // ASSERT ends the test here, before the lines below would dereference an absent image.
        ASSERT_TRUE(loaded.image) << c.w << "x" << c.h;
        EXPECT_EQ(loaded.image->width, c.ew);
        EXPECT_EQ(loaded.image->height, c.eh);
    }
}

TEST(BoundedPictureLoad, RefusesWhatCannotBeUsedBeforeDecoding) {
    const std::string png = Striped(40, 20).EncodePng();
    // The explicit length keeps the zero bytes, at the first of which a plain C string would end.
    const std::string huge(
        "\xff\xd8\xff\xc0\x00\x11\x08\x4e\x20\x4e\x20\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xd9", 23);
    EXPECT_EQ(DecodeBounded(png, 1600).problem, Problem::None);
    // A picture merely over the limit is shrunk, not refused: the 40 x 20 one comes back 10 wide.
    EXPECT_EQ(DecodeBounded(png, 10).image->width, 10);
    EXPECT_EQ(DecodeBounded(huge, 1600).problem, Problem::TooLarge) << "20000 x 20000 from the header alone";
    // A PNG cut off after 60 bytes is reported like plain text or empty input, although it begins
    // correctly.
    EXPECT_EQ(DecodeBounded(png.substr(0, 60), 1600).problem, Problem::NotAPicture);
    EXPECT_EQ(DecodeBounded("plain text", 1600).problem, Problem::NotAPicture);
    EXPECT_EQ(DecodeBounded("", 1600).problem, Problem::NotAPicture);
    // A path that cannot be opened has its own result, distinct from a file whose contents are no
    // picture.
    EXPECT_EQ(LoadBounded("/nonexistent/dir/picture.jpg", 1600).problem, Problem::Missing);
}

}  // namespace
}  // namespace carrom::account_pictures

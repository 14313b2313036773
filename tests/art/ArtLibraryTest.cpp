/*
 * Checks the sprites ArtLibrary draws against the names, world sizes and collider radii expected
 * of them, by reading their RGBA bytes. Most tests share the process-wide library, which draws on
 * demand, so none may rely on a sprite being still undrawn. Others draw a second library or a
 * single family to compare with it. EveryName supplies the full list of names, and AtWorld turns a
 * point in world units into a pixel.
 */
#include "art/ArtLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

#include "art/ArtNames.h"
#include "art/ArtParts.h"

namespace carrom {
namespace {

// The reference is const, yet Find can draw through it and TakeImage can carry pixels away.
const ArtLibrary& Lib() {
    return ArtLibrary::Get();
}

// Has to stay complete: the first test compares its length with the number of sprites in the
// library, so a new sprite must be added here too.
std::vector<std::string> EveryName() {
    using namespace art;
    std::vector<std::string> names = {
        Board,        BoardSmall,     CoinWhite,    CoinBlack,       Queen,           PieceShadow,
        PieceGloss,   QueenHighlight, StrikerRing,  IconCoin,        IconGem,         IconLock,
        IconCheck,    IconChat,       IconSettings, IconClose,       IconBack,        IconSoundOn,
        IconSoundOff, IconMusic,      IconTrophy,   UiButton,        UiButtonRound,   UiPanel,
        UiPill,       UiKnob,         UiCircle,     UiGlowRing,      UiTimerRing,     UiArrow,
        UiAimDot,     UiPowerCircle,  UiBackground, CoinWhiteMarked, CoinBlackMarked, QueenMarked};
    // Striker, avatar and room names are built from the art tables, so new entries there are
    // covered without a change here.
    for (const char* code : StrikerCodes) names.push_back(StrikerSprite(code));
    for (int i = 0; i < AvatarCount; ++i) names.push_back(AvatarSprite(i));
    for (const char* code : ThemeRoomCodes)
        for (ThemePart part :
             {ThemePart::Board, ThemePart::Background, ThemePart::GameOverBackground, ThemePart::Logo})
            names.push_back(ThemeSprite(code, part));
    return names;
}

// The pixel under a point given in world units from the sprite's centre (y up); outside the
// image everything is transparent.
const std::uint8_t* AtWorld(const SpriteArt& s, float wx, float wy) {
    // Static, because the caller gets a pointer to it that must outlive this call.
    static const std::uint8_t outside[4] = {0, 0, 0, 0};
    // Rounding down matters left of the image: at width 100 and 50 pixels per unit, x = -1.01
    // gives -0.5, which floor makes -1 and so outside, while a plain cast would give column 0.
    const int x = static_cast<int>(std::floor(s.image.width / 2.0f + wx * s.pixelsPerUnit));
    // The world's y points up but image rows run down, hence the minus.
    const int y = static_cast<int>(std::floor(s.image.height / 2.0f - wy * s.pixelsPerUnit));
    if (x < 0 || y < 0 || x >= s.image.width || y >= s.image.height) return outside;
    return s.image.At(x, y);
}

TEST(ArtLibraryTest, EveryNamedSpriteIsDrawnWithSaneSizeAndVisiblePixels) {
    const auto names = EveryName();
    EXPECT_GE(std::size(art::StrikerCodes), 6u);
    for (const auto& name : names) {
        const SpriteArt* s = Lib().Find(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_GE(s->image.width, 16) << name;
        EXPECT_LE(s->image.width, 1024) << name;
        EXPECT_EQ(s->image.rgba.size(), static_cast<size_t>(s->image.width) * s->image.height * 4) << name;
        size_t visible = 0;
        // Every fourth byte, starting at index 3, is the alpha of one pixel.
        for (size_t i = 3; i < s->image.rgba.size(); i += 4) visible += s->image.rgba[i] > 16;
        // Dividing by 4 gives the pixels and by 50 two percent of them: a 64 by 64 sprite has 4096
        // and needs more than 81 visible.
        EXPECT_GT(visible, s->image.rgba.size() / 4 / 50) << name << " is (almost) fully transparent";
    }
    EXPECT_EQ(Lib().sprites().size(), names.size());  // nothing drawn that has no name to ask for it
    EXPECT_EQ(Lib().Find("no_such_sprite"), nullptr);
}

TEST(ArtLibraryTest, BoardMatchesTheWorldGeometry) {
    // The board screen's board and the smaller one of the UI are the same picture.
    for (const char* name : {art::Board, art::BoardSmall}) {
        const SpriteArt& b = *Lib().Find(name);
        EXPECT_EQ(b.image.width, b.image.height) << name;
        EXPECT_NEAR(b.worldWidth(), 9.14f, 0.01f) << name;
        // Pocket centres at (±3.83, ±3.83): dark; the playing surface between: light wood.
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                const std::uint8_t* p = AtWorld(b, sx * 3.83f, sy * 3.83f);
                // The sum of red, green and blue runs up to 765. A transparent pixel could also be
                // dark, so the alpha is checked as well.
                EXPECT_LT(p[0] + p[1] + p[2], 60) << name << " " << sx << "," << sy;
                EXPECT_EQ(p[3], 255) << name;
                const std::uint8_t* wood = AtWorld(b, sx * 1.6f, sy * 0.3f);
                EXPECT_GT(wood[0] + wood[1] + wood[2], 450) << name << " " << sx << "," << sy;
            }
        // The frame is darker than the surface; the rounded outer corner is transparent.
        const std::uint8_t* frame = AtWorld(b, 0, 4.35f);
        EXPECT_LT(frame[0] + frame[1] + frame[2], 330) << name;
        EXPECT_EQ(b.image.At(0, 0)[3], 0) << name;
    }
    EXPECT_LT(Lib().Find(art::BoardSmall)->image.width, Lib().Find(art::Board)->image.width);
}

TEST(ArtLibraryTest, PiecesFillTheirColliderRadius) {
    struct Case {
        const char* name;
        float radius;
    };
    std::vector<Case> cases = {{art::CoinWhite, 0.31f},       {art::CoinBlack, 0.31f},
                               {art::Queen, 0.31f},           {art::CoinWhiteMarked, 0.31f},
                               {art::CoinBlackMarked, 0.31f}, {art::QueenMarked, 0.31f}};
    // The cases keep bare pointers into these strings. All of them are added before the first
    // pointer is taken, because a growing vector may move its strings and leave the pointers
    // dangling.
    std::vector<std::string> strikers;
    for (const char* code : art::StrikerCodes) strikers.push_back(art::StrikerSprite(code));
    for (const auto& name : strikers) cases.push_back({name.c_str(), 0.45f});
    for (const Case& c : cases) {
        const std::string name = c.name;
        const SpriteArt& s = *Lib().Find(name);
        EXPECT_GE(s.worldWidth(), 2 * c.radius) << name;
        // A coin of radius 0.31 may be 0.62 to 0.67 units wide: room for a soft edge, but not for
        // a visible gap around the collider.
        EXPECT_LE(s.worldWidth(), 2 * c.radius + 0.05f) << name;
        // Nine directions round the circle. For a coin, the point at 0.279 must be nearly opaque
        // and the one at 0.329 nearly clear, so the drawn edge lies close to the collider's.
        for (float a = 0; a < 6.28f; a += 0.7f) {
            EXPECT_GT(AtWorld(s, 0.9f * c.radius * std::cos(a), 0.9f * c.radius * std::sin(a))[3], 200)
                << name;
            EXPECT_LT(AtWorld(s, 1.06f * c.radius * std::cos(a), 1.06f * c.radius * std::sin(a))[3], 20)
                << name;
        }
    }
}

TEST(ArtLibraryTest, DrawingIsDeterministic) {
    // The process-wide library draws its families on first use and the first screen's on
    // workers; the pixels are those of a library drawn whole.
    ArtLibrary::DrawAhead({art::BoardSmall, art::UiBackground, art::Board});
    ASSERT_NE(Lib().Find(art::UiButton), nullptr);
    const ArtLibrary again = ArtLibrary::Build();
    // Equal counts come first: the loop below visits only the new library, so a sprite found just
    // in the shared one would go unnoticed.
    ASSERT_EQ(again.sprites().size(), Lib().sprites().size());
    for (const SpriteArt& s : again.sprites())
        EXPECT_EQ(s.image.rgba, Lib().Find(s.name)->image.rgba) << s.name;
}

TEST(ArtLibraryTest, EachNameLeadsToTheFamilyThatDrawsIt) {
    // A name outside the scheme still draws, but only after every other family.
    for (ArtLibrary::Family family :
         {art::AddUi, art::AddIcons, art::AddPieces, art::AddStrikers, art::AddBoard, art::AddRoomThemes}) {
        // Starting from an empty library, the sprites found afterwards are exactly those this one
        // family drew.
        ArtLibrary part;
        family(part);
        ASSERT_FALSE(part.sprites().empty());
        for (const SpriteArt& s : part.sprites()) EXPECT_EQ(ArtLibrary::FamilyOf(s.name), family) << s.name;
    }
    EXPECT_EQ(ArtLibrary::FamilyOf("no_such_sprite"), nullptr);
}

TEST(ArtLibraryTest, TakenPixelsAreDrawnAgainTheSame) {
    for (const char* name : {art::Queen, art::UiPanel, art::IconCoin}) {
        // A copy and not a reference, since the next line takes the pixels out of the library.
        const std::vector<std::uint8_t> drawn = Lib().Find(name)->image.rgba;
        const PixelImage taken = Lib().TakeImage(name);
        EXPECT_EQ(taken.rgba, drawn) << name;
        EXPECT_EQ(ArtLibrary::Redraw(name).rgba, drawn) << name;
        // The library keeps the sprite's size while the pixels are away, and draws them on request.
        EXPECT_EQ(Lib().sprites().size(), Lib().Names().size());
        EXPECT_EQ(Lib().Find(name)->image.rgba, drawn) << name;
    }
    // An unknown name gives an empty image and not a failure.
    EXPECT_TRUE(Lib().TakeImage("no_such_sprite").rgba.empty());
}

TEST(ArtLibraryTest, NineSliceBordersFitTheirSprites) {
    for (const SpriteArt& s : Lib().sprites()) {
        // Entries 0 and 2 are taken from the width, 1 and 3 from the height. Together they may use
        // up the whole side, but more would make the slices overlap.
        EXPECT_LE(s.border[0] + s.border[2], s.image.width) << s.name;
        EXPECT_LE(s.border[1] + s.border[3], s.image.height) << s.name;
    }
    // Sprites without borders would pass the loop above, so the two that must have them are
    // checked by name.
    EXPECT_GT(Lib().Find(art::UiButton)->border[0], 0);
    EXPECT_GT(Lib().Find(art::UiPanel)->border[0], 0);
}

}  // namespace
}  // namespace carrom

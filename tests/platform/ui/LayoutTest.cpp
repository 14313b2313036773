/*
 * Checks where UI rectangles end up in window pixels, from single anchored elements to nested
 * layout groups. Sizes are set in canvas units with y up, while screenRect answers in pixels with
 * y down; the default 540 x 960 window halves the 1080 x 1920 reference. Placement and scale are
 * read straight after the fields change, whereas groups arrange their children during an app step
 * or an explicit UpdateLayout. Tests that change the window size put it back.
 */
#include "UiFixture.h"
#include "platform/render/Screen.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/VerticalLayoutGroup.h"

using namespace carrom;
using namespace carrom::test;

namespace {

void ExpectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
    EXPECT_NEAR(got.width, want.width, 0.01f);
    EXPECT_NEAR(got.height, want.height, 0.01f);
}

using LayoutTest = UiTest;

TEST_F(LayoutTest, RectTransformPlacesByAnchorsPivotPositionAndSize) {
    // Parent: 600 x 400 canvas units with its bottom-left at (100, 200); at half scale,
    // window pixels (50, 660, 300, 200).
    RectTransform* parent = UIFactory::CreateRect(canvas, "P", {600, 400});
    parent->Place({0, 0}, {100, 200}, {600, 400});
    // Second case worked through: the parent's top-right is at canvas (700, 600), so the pivot
    // lands at (680, 560) and the 100 x 60 box spans x 580..680, y 500..560. Halved and flipped
    // within 960 px, that is (290, 680, 50, 30). Where the anchors are apart, the size is added to
    // the span between them: 600 - 20 = 580 units, or 290 px.
    struct Case {
        Vector2 anchorMin, anchorMax, pivot, position, size;
        Rect want;
    } cases[] = {
        // Centred, fixed size.
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {150, 735, 100, 50}},
        // Pivot at the top-right, anchored at the parent's top-right, moved left/down.
        {{1, 1}, {1, 1}, {1, 1}, {-20, -40}, {100, 60}, {290, 680, 50, 30}},
        // Stretched over the parent with a 10-unit margin (size -20 on each axis).
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {55, 665, 290, 190}},
        // Stretched across the top quarter.
        {{0, 0.75f}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0}, {50, 660, 300, 50}},
    };
    for (const Case& c : cases) {
        RectTransform* rt = UIFactory::CreateRect(parent->gameObject(), "C");
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.position;
        rt->sizeDelta = c.size;
        SCOPED_TRACE(testing::Message() << "pivot " << c.pivot.x << "," << c.pivot.y);
        // No step is taken first, so the rectangle has to follow from the field values as they
        // stand.
        ExpectRect(rt->screenRect(), c.want);
    }
}

TEST_F(LayoutTest, ScaleAboutThePivotAndRotationMoveChildrenAndHits) {
    RectTransform* parent = UIFactory::CreateRect(canvas, "P", {400, 200});
    parent->Place({0.5f, 0.5f}, {0, 0}, {400, 200});  // window (170, 430, 200, 100)
    // The centre pivot stays at window (270, 480) while 200 x 100 px grows to 400 x 200, so the
    // left edge moves to 270 - 200 = 70.
    parent->transform().SetLocalScale({2, 2});
    ExpectRect(parent->screenRect(), {70, 380, 400, 200});
    RectTransform* child = UIFactory::CreateRect(parent->gameObject(), "C", {100, 100});
    // Right edges coincide at 270 + 200 = 470. The child is 100 units * 0.5 canvas scale * 2
    // parent scale = 100 px wide, so it starts at 370.
    child->Place({1, 0.5f}, {0, 0}, {100, 100});  // right edge, centred: scaled with the parent
    ExpectRect(child->screenRect(), {370, 430, 100, 100});
    parent->transform().SetLocalScale({1, 1});
    parent->transform().SetLocalEulerZ(90);  // the right edge turns to the top
    // At scale 1 the child was centred at (345, 480), 75 px right of the pivot. A quarter turn
    // takes that centre to 75 px above it, (270, 405), and the old spot must no longer hit.
    UIFrame f = child->ScreenFrame();
    EXPECT_TRUE(f.Contains({270, 405}));
    EXPECT_FALSE(f.Contains({345, 480}));
}

TEST_F(LayoutTest, CanvasScaleKeepsTheReferenceAreaVisible) {
    // Expand takes the smaller of the two ratios to the reference: 1080 x 960 gives 1.0 and 0.5,
    // so 0.5. Matching blends from the width ratio at 0 to the height ratio at 1. For 2160 x 1920
    // these are 2 and 1, and halfway is their geometric mean, the square root of 2.
    struct Case {
        int w, h;
        ScreenMatchMode mode;
        float match, scale;
    } cases[] = {
        {540, 960, ScreenMatchMode::Expand, 0, 0.5f},
        {1080, 960, ScreenMatchMode::Expand, 0, 0.5f},  // wide: height decides
        {540, 1920, ScreenMatchMode::Expand, 0, 0.5f},  // tall: width decides
        {2160, 1920, ScreenMatchMode::MatchWidthOrHeight, 0, 2.0f},
        {2160, 1920, ScreenMatchMode::MatchWidthOrHeight, 1, 1.0f},
        {2160, 1920, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1.41421f},
    };
    auto* c = canvas->GetComponent<Canvas>();
    for (const Case& k : cases) {
        Screen::Set(k.w, k.h);
        c->screenMatchMode = k.mode;
        c->matchWidthOrHeight = k.match;
        EXPECT_NEAR(c->scaleFactor(), k.scale, 1e-4f) << k.w << "x" << k.h;
    }
    // The screen size is shared static state, so the window's real size is restored.
    Screen::Set(540, 960);
}

TEST_F(LayoutTest, WindowResizeReachesTheCanvas) {
    // Goes through the application instead of Screen::Set, so the step has to carry the new size
    // to the canvas.
    app->app().SetWindowSize(1080, 1920);
    app->Step();
    EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), 1.0f);
    app->app().SetWindowSize(540, 960);
    app->Step();
}

TEST_F(LayoutTest, VerticalLayoutStacksActiveChildrenAndFitsItsHeight) {
    RectTransform* list = UIFactory::CreateRect(canvas, "List", {800, 10});
    list->Place({0, 1}, {0, 0}, {800, 10});  // top-left corner of the canvas
    auto* v = list->gameObject()->AddComponent<VerticalLayoutGroup>();
    // Left, right, top, bottom. Children are widened to 800 - 20 - 20 = 760 units, 380 px,
    // although they were created with width 0.
    v->padding = {20, 20, 10, 30};
    v->spacing = 40;
    v->fitContentHeight = true;
    RectTransform* a = UIFactory::CreateRect(list->gameObject(), "A", {0, 100});
    RectTransform* hidden = UIFactory::CreateRect(list->gameObject(), "Hidden", {0, 500});
    // An inactive child must add neither its 500 units nor a second gap of 40; otherwise B would
    // not start at 10 + 100 + 40 = 150 units, 75 px.
    hidden->gameObject()->SetActive(false);
    RectTransform* b = UIFactory::CreateRect(list->gameObject(), "B", {0, 200});
    app->Step();
    // 10 + 100 + 40 + 200 + 30 canvas units.
    EXPECT_FLOAT_EQ(list->sizeDelta.y, 380);
    ExpectRect(a->screenRect(), {10, 5, 380, 50});
    ExpectRect(b->screenRect(), {10, 75, 380, 100});
}

TEST_F(LayoutTest, NestedFittedGroupsSettleInOnePass) {
    // A list of cards, each fitting its own rows: the list must place the second card
    // under the first card's fitted height at once (screens read positions on the first frame).
    RectTransform* list = UIFactory::CreateRect(canvas, "List", {800, 0});
    list->Place({0, 1}, {0, 0}, {800, 0});
    auto* v = list->gameObject()->AddComponent<VerticalLayoutGroup>();
    v->fitContentHeight = true;
    RectTransform* cards[2];
    for (auto& card : cards) {
        card = UIFactory::CreateRect(list->gameObject(), "Card", {800, 0});
        auto* cv = card->gameObject()->AddComponent<VerticalLayoutGroup>();
        cv->fitContentHeight = true;
        cv->padding = {0, 0, 10, 10};
        UIFactory::CreateRect(card->gameObject(), "Row", {800, 300});
    }
    // Called directly so that exactly one pass runs. Cards start with height 0, so they must be
    // fitted before the list places them: 10 + 300 + 10 = 320 units each, which puts the second
    // card at 160 px.
    canvas->GetComponent<Canvas>()->UpdateLayout();
    EXPECT_FLOAT_EQ(cards[0]->sizeDelta.y, 320);
    EXPECT_FLOAT_EQ(list->sizeDelta.y, 640);
    EXPECT_FLOAT_EQ(cards[1]->screenRect().y, 160);
}

TEST_F(LayoutTest, GridFillsRowsLeftToRight) {
    RectTransform* grid = UIFactory::CreateRect(canvas, "Grid", {700, 10});
    grid->Place({0, 1}, {0, 0}, {700, 10});
    auto* g = grid->gameObject()->AddComponent<GridLayoutGroup>();
    g->cellSize = {200, 100};
    g->spacing = {20, 10};
    g->childAlignment = TextAnchor::UpperLeft;
    g->fitContentHeight = true;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 4; ++i) cells.push_back(UIFactory::CreateRect(grid->gameObject(), "c"));
    app->Step();
    app->Step();  // the fitted height uses the width of the first arrangement
    // Three cells need 3 * 200 + 2 * 20 = 640 of the 700 units and four would need 860. The fourth
    // cell therefore opens a second row at 110 units, and two rows make 2 * 100 + 10 = 210.
    EXPECT_EQ(g->ColumnCount(700), 3);
    ExpectRect(cells[2]->screenRect(), {220, 0, 100, 50});
    ExpectRect(cells[3]->screenRect(), {0, 55, 100, 50});
    EXPECT_FLOAT_EQ(grid->sizeDelta.y, 210);
}

}  // namespace

/*
 * Checks the string vocabulary that names pieces, colours and teams: tags against colours in both
 * directions, piece numbers against identifiers, and the baseline taken from a striker's position.
 * Unknown names come back as an empty string or an empty optional.
 */
#include <gtest/gtest.h>

#include "board/BoardVocabulary.h"

namespace carrom {
namespace {

TEST(BoardVocabularyTest, TagsAndColoursMapBothWays) {
    const std::pair<std::string_view, std::string_view> pieces[] = {
        {"White", "white"}, {"Black", "black"}, {"Queen", "red"}};
    for (auto [tag, color] : pieces) {
        EXPECT_EQ(ColorForTag(tag), color);
        EXPECT_EQ(TagForColor(color), tag);
        EXPECT_TRUE(IsPieceTag(tag));
    }
    // Non-piece tags have no colour, and a colour is never taken for a tag.
    for (std::string_view tag : {"Striker", "Board", "Pocket", "white", ""}) {
        EXPECT_EQ(ColorForTag(tag), "") << tag;
        EXPECT_FALSE(IsPieceTag(tag)) << tag;
    }
    EXPECT_EQ(TagForColor("White"), "");
    EXPECT_EQ(OpponentColor("white"), "black");
    EXPECT_EQ(OpponentColor("black"), "white");
}

TEST(BoardVocabularyTest, PieceIdentifiers) {
    EXPECT_EQ(PieceId(0), kQueenId);
    EXPECT_EQ(PieceId(18), "piece_18");
    // Round trip for the whole valid range; the list after it holds near misses, such as a leading
    // zero, a trailing space or a capital letter, that must not parse.
    for (int n = 0; n < kPieceCount; ++n) EXPECT_EQ(PieceIndex(PieceId(n)), n);
    for (std::string_view bad : {"piece_", "piece_x", "piece_01", "piece_-1", "Piece_1", "queen", "piece_1 "})
        EXPECT_EQ(PieceIndex(bad), std::nullopt) << bad;
}

TEST(BoardVocabularyTest, BaselineFromTheStriker) {
    // The side does not matter, so -3.05 gives 3.05; a position as near the middle as 0.01 falls
    // back to 4.57 instead.
    EXPECT_FLOAT_EQ(BaselineMagnitude(-3.05f), 3.05f);
    EXPECT_FLOAT_EQ(BaselineMagnitude(0.01f), 4.57f);  // a striker created at the centre line
    EXPECT_FLOAT_EQ(BaselineYForTeam(0, 3.05f), -3.05f);
    EXPECT_FLOAT_EQ(BaselineYForTeam(1, 3.05f), 3.05f);
}

}  // namespace
}  // namespace carrom

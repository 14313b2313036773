/*
 * Checks how records declared with CARROM_JSON_RECORD are read from JSON text and written back.
 * Reading is lenient about absent, null and unknown keys but gives no record at all for wrong
 * types or broken text. Writing puts out every listed field. ParseJson is also tested alone, for
 * its nesting limit.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/net/Json.h"

namespace carrom {
namespace {

struct SeatDto {
    std::string name;
    // A default other than 0 lets the tests tell a key that was left out from a number read as
    // zero.
    int rating = 1200;
};
CARROM_JSON_RECORD(SeatDto, name, rating)

struct TableDto {
    std::string id;
    int entryFee = 100;
    double reward = 0;
    bool open = true;
    std::optional<std::string> theme;
    std::vector<SeatDto> seats;
    SeatDto host;
    std::map<std::string, int> counts;
};
CARROM_JSON_RECORD(TableDto, id, entryFee, reward, open, theme, seats, host, counts)

TEST(HttpJsonTest, MissingAndNullKeysKeepDefaultsAndUnknownKeysAreIgnored) {
    auto t = FromJson<TableDto>(
        R"({"id":"t1","reward":2.5,"theme":null,"seats":[{"name":"a"},{"name":"b","rating":1500,"extra":1}],
            "host":null,"counts":{"x":1},"surprise":{"deep":[1,2]}})");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->id, "t1");
    EXPECT_EQ(t->entryFee, 100);  // the record's own default, not 0
    EXPECT_EQ(t->reward, 2.5);
    EXPECT_TRUE(t->open);
    EXPECT_FALSE(t->theme);
    ASSERT_EQ(t->seats.size(), 2u);
    EXPECT_EQ(t->seats[0].rating, 1200);
    EXPECT_EQ(t->seats[1].rating, 1500);
    EXPECT_EQ(t->host.rating, 1200);
    EXPECT_EQ(t->counts.at("x"), 1);

    auto empty = FromJson<TableDto>("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->id, "");
    EXPECT_EQ(empty->entryFee, 100);
}

TEST(HttpJsonTest, EveryFieldIsWrittenAndReadsBackEqual) {
    TableDto t;
    t.seats.push_back({"p", 1300});
    // The text is parsed without the record type, so a key missing from the output is seen here
    // and not hidden by a default on reading.
    const auto written = ParseJson(ToJson(t));
    ASSERT_TRUE(written);
    for (const char* key : {"id", "entryFee", "reward", "open", "theme", "seats", "host", "counts"})
        EXPECT_TRUE(written->contains(key)) << key;
    EXPECT_EQ((*written)["id"], "");  // unset text is written as ""
    EXPECT_TRUE((*written)["theme"].is_null());

    t.id = "t2";
    t.theme = "ocean";
    t.counts["y"] = 2;
    auto back = FromJson<TableDto>(ToJson(t));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, "t2");
    EXPECT_EQ(back->theme, "ocean");
    EXPECT_EQ(back->seats[0].name, "p");
    EXPECT_EQ(back->seats[0].rating, 1300);
    EXPECT_EQ(back->counts, t.counts);
}

TEST(HttpJsonTest, BadInputIsNoneAndNeverThrows) {
    // The brackets balance, so this is well-formed JSON that goes one level past the limit even
    // before the record around it is counted.
    const std::string deep = std::string(MaxJsonDepth + 1, '[') + std::string(MaxJsonDepth + 1, ']');
    const std::string cases[] = {
        "",
        "{",
        "not json",
        R"({"id": 5})",                 // wrong type
        R"({"seats": {"name": "a"}})",  // object where a list belongs
        R"({"seats": [5]})",            // list of the wrong things
        "[1, 2]",                       // not a record at all
        "\"text\"",
        R"({"id":"a"} trailing)",
        R"({"id":"a","counts":)" + deep + "}",
    };
    for (const std::string& text : cases) {
        EXPECT_FALSE(FromJson<TableDto>(text)) << text;
    }
}

TEST(HttpJsonTest, NestingLimitCountsOnlyStructure) {
    const std::string atLimit = std::string(MaxJsonDepth, '[') + std::string(MaxJsonDepth, ']');
    EXPECT_TRUE(ParseJson(atLimit));
    EXPECT_FALSE(ParseJson("[" + atLimit + "]"));
    // Brackets inside strings are text.
    const auto text = ParseJson("{\"id\":\"" + std::string(500, '[') + "\\\"{\"}");
    ASSERT_TRUE(text);
    // 500 brackets, the escaped quote and the brace after it make 502 characters. The escaped
    // quote does not end the string, so that brace is text too.
    EXPECT_EQ((*text)["id"].get<std::string>().size(), 502u);
}

TEST(HttpJsonTest, InvalidUtf8IsWrittenWithoutThrowing) {
    SeatDto s;
    s.name = "bad \xff byte";
    const std::string out = ToJson(s);
    auto back = FromJson<SeatDto>(out);
    ASSERT_TRUE(back);
    // The byte 0xff can never occur in UTF-8. It is written as the replacement character U+FFFD,
    // which is the three bytes EF BF BD.
    EXPECT_EQ(back->name, "bad \xEF\xBF\xBD byte");
}

}  // namespace
}  // namespace carrom

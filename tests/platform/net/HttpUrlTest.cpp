/*
 * Checks how Url percent-encodes text as a path segment, as a query value and as a whole query
 * string.
 */
#include <gtest/gtest.h>

#include "platform/net/Url.h"

namespace carrom {
namespace {

TEST(HttpUrlTest, OutsideTextCannotChangeThePathOrTheParameters) {
    struct Case {
        std::string input, segment, query;
    };
    // A segment that is exactly "." or ".." is encoded because it would otherwise move within the
    // path. "..x" is an ordinary name, and dots mean nothing special in a query.
    const Case cases[] = {
        {"abc-XYZ_0.9~", "abc-XYZ_0.9~", "abc-XYZ_0.9~"},
        {"a/b", "a%2Fb", "a%2Fb"},
        {"x?admin=1#frag", "x%3Fadmin%3D1%23frag", "x%3Fadmin%3D1%23frag"},
        {"a b+c&d=e", "a%20b%2Bc%26d%3De", "a%20b%2Bc%26d%3De"},
        {"100%", "100%25", "100%25"},
        {"..", "%2E%2E", ".."},
        {".", "%2E", "."},
        {"..x", "..x", "..x"},
        {"नम", "%E0%A4%A8%E0%A4%AE", "%E0%A4%A8%E0%A4%AE"},
        {std::string("nul\0in", 6), "nul%00in", "nul%00in"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Url::EncodePathSegment(c.input), c.segment) << c.input;
        EXPECT_EQ(Url::EncodeQueryValue(c.input), c.query) << c.input;
    }
}

TEST(HttpUrlTest, QueryKeepsOrderAndEncodesKeysAndValues) {
    // An empty value keeps its equals sign.
    EXPECT_EQ(Url::Query({{"phone", "+91 98"}, {"a&b", "c=d"}, {"empty", ""}}),
              "phone=%2B91%2098&a%26b=c%3Dd&empty=");
    EXPECT_EQ(Url::Query({}), "");
}

}  // namespace
}  // namespace carrom

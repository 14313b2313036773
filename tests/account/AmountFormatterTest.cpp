#include "account/AmountFormatter.h"

#include <gtest/gtest.h>

#include <climits>

namespace carrom {
namespace {

TEST(AmountFormatter, GroupsSmallAmountsAndShortensLargeOnes) {
    const std::pair<std::int32_t, std::string> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {99999, "99,999"},
        {100000, "100K"},
        {150000, "150K"},
        {123456, "123.5K"},
        {100250, "100.3K"},   // a half rounds away from zero
        {999999, "1000.0K"},  // 999.999 rounds to one decimal; it does not become 1M
        {1000000, "1M"},
        {2500000, "2.5M"},
        {-1500, "-1,500"},
        {-2500000, "-2.5M"},
        {INT_MAX, "2147.5M"},
        {INT_MIN, "-2147.5M"},
    };
    for (const auto& [n, text] : cases) EXPECT_EQ(AmountFormatter::Format(n), text) << n;
}

}  // namespace
}  // namespace carrom

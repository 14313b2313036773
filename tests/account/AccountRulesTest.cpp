// Phone numbers, error texts and avatar cache keys of AuthManager.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "account/AuthManager.h"
#include "account/AuthRecords.h"
#include "account/ServiceAnswer.h"

namespace carrom {
namespace {

// A nullopt in raw stands for a caller with no number at all, and a nullopt in e164 for a refusal.
// Both differ from an empty string, which has a row of its own.
struct PhoneCase {
    std::optional<std::string> raw;
    std::optional<std::string> e164;
};

TEST(AuthManagerPhone, NormalizesLocalAndInternationalForms) {
    // The length rows sit on both sides of each limit: after a "+", 8 and 15 digits pass while 7
    // and 16 give nothing. Without "+" or 00 a number is taken only as a Sri Lankan mobile.
    const PhoneCase cases[] = {
        {"077 123 4567", "+94771234567"},
        {"0771234567", "+94771234567"},
        {"771234567", "+94771234567"},
        {"94771234567", "+94771234567"},
        {"0094771234567", "+94771234567"},
        {"+94 77 123 4567", "+94771234567"},
        {"  (077) 123-4567  ", "+94771234567"},
        {"+94+771234567", "+94771234567"},   // a later "+" is dropped
        {"+447911123456", "+447911123456"},  // another country, given with "+"
        {"00447911123456", "+447911123456"},
        {"+1234567", std::nullopt},                // 7 digits
        {"+12345678", "+12345678"},                // 8 digits
        {"+123456789012345", "+123456789012345"},  // 15 digits
        {"+1234567890123456", std::nullopt},       // 16 digits
        {"0612345678", std::nullopt},              // local, but not a mobile (7) after the trunk 0
        {"77123456", std::nullopt},                // 8 local digits
        {"9477123456", std::nullopt},              // 94 but 10 digits
        {"447911123456", std::nullopt},            // foreign without "+" or 00
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"+", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        std::optional<std::string_view> raw;
        // The view is set only when the row has text, so that a missing number arrives as nullopt.
        // It points into c.raw, which lives in the table and outlasts the call.
        if (c.raw) raw = *c.raw;
        EXPECT_EQ(AuthManager::NormalizePhone(raw), c.e164) << "raw: " << c.raw.value_or("<none>");
    }
}

TEST(AuthManagerPhone, DisplaysSriLankanMobilesLocallyAndOthersUnchanged) {
    // +94771234567 trades its +94 for a 0 and is grouped as 3, 3 and 4 digits. +9477123456 has 11
    // characters and comes back as it was.
    const std::pair<std::string, std::string> cases[] = {
        {"+94771234567", "077 123 4567"},
        {"+447911123456", "+447911123456"},
        {"+9477123456", "+9477123456"},  // not 12 characters
        {"", ""},
    };
    for (const auto& [e164, shown] : cases)
        EXPECT_EQ(AuthManager::FormatPhoneForDisplay(e164), shown) << e164;
}

TEST(AuthManagerErrors, ParseErrorPrefersErrorThenMsgThenMessageElseTheBody) {
    // An empty text counts as absent, so the fourth row passes over error and msg and ends at
    // "third". A body without a usable text, JSON or not, comes back whole.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"error":"Username taken","msg":"ignored","message":"ignored"})", "Username taken"},
        {R"({"code":403,"error_code":"otp_expired","msg":"Token has expired or is invalid"})",
         "Token has expired or is invalid"},
        {R"({"message":"Invalid API key"})", "Invalid API key"},
        {R"({"error":"","msg":"","message":"third"})", "third"},
        {R"({"status":"down"})", R"({"status":"down"})"},                  // none of the three
        {R"({"error":{"nested":true}})", R"({"error":{"nested":true}})"},  // not a text
        {"<html>Bad Gateway</html>", "<html>Bad Gateway</html>"},
        {"[1,2]", "[1,2]"},
        {"", ""},
    };
    for (const auto& [body, text] : cases) EXPECT_EQ(AuthManager::ParseError(body), text) << body;
}

TEST(ServiceAnswers, BecomeAValueOrTheTextThePlayerSees) {
    // Builds the response by hand and sends it through the same two steps, ToServiceResult and
    // then ReadAnswer, so no server is needed.
    auto answer = [](bool completed, long status, std::string body, std::string error = {}) {
        HttpResponse r;
        r.completed = completed;
        r.status = status;
        r.body = std::move(body);
        r.error = std::move(error);
        return ReadAnswer<AvailabilityResponse>(ToServiceResult(std::move(r)));
    };
    // The flags separate four kinds of failure: 409 is answered and refused, 503 is answered but
    // not refused, a 200 that does not parse is answered and unreadable, and a request that never
    // completed is none of the three.
    struct Case {
        const char* what;
        ServiceResult<AvailabilityResponse> result;
        bool ok;
        std::string error;
        bool answered, refused, unreadable;
    } cases[] = {
        {"a record", answer(true, 200, R"({"available":true})"), true, "", true, false, false},
        {"a refusal", answer(true, 409, R"({"error":"Username taken"})"), false, "Username taken", true, true,
         false},
        {"a fault with a plain body", answer(true, 503, "busy"), false, "busy", true, false, false},
        {"a success that is no record", answer(true, 200, "<html>"), false, std::string(UnreadableAnswerText),
         true, false, true},
        {"no answer", answer(false, 0, "", "timed out"), false, "", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result.ok(), c.ok) << c.what;
        EXPECT_EQ(c.result.error, c.error) << c.what;
        EXPECT_EQ(c.result.answered(), c.answered) << c.what;
        EXPECT_EQ(c.result.refused(), c.refused) << c.what;
        EXPECT_EQ(c.result.unreadable(), c.unreadable) << c.what;
        EXPECT_TRUE(c.result.sent()) << c.what;
        // The fallback appears only for a failure without a text. The "no answer" row shows why it
        // is needed: its transport error "timed out" is not carried into result.error, so the
        // player gets "fallback".
        EXPECT_EQ(c.result.ToOpResult("fallback").message, c.ok              ? ""
                                                           : c.error.empty() ? "fallback"
                                                                             : c.error)
            << c.what;
    }
    // Relies on the readable record staying first in the table.
    EXPECT_TRUE(cases[0].result->available);
    // A failure made locally reports that nothing was sent, unlike the timed-out request above,
    // which was sent but not answered.
    EXPECT_FALSE(ServiceResult<int>::Fail("Not authenticated").sent());
}

TEST(AuthManagerAvatars, CacheKeyKeepsOnlyTheFirstVersionParameter) {
    // The rest of the query is left out of the key, so an address whose other parameters change
    // still finds the same picture: ?x=1&v=3 and ?v=3&x=2 both give ?v=3.
    const std::pair<std::string, std::string> cases[] = {
        {"https://img.example/a.png?x=1&v=3", "https://img.example/a.png?v=3"},
        {"https://img.example/a.png?v=3&x=2", "https://img.example/a.png?v=3"},
        {"https://img.example/a.png?v=3&v=4", "https://img.example/a.png?v=3"},
        {"https://img.example/a.png?x=1", "https://img.example/a.png"},
        {"https://img.example/a.png?sig=abc&V=2", "https://img.example/a.png"},  // case-sensitive
        {"https://img.example/a.png?xv=2", "https://img.example/a.png"},         // must start with v=
        {"https://img.example/a.png", "https://img.example/a.png"},
        {"", ""},
    };
    for (const auto& [url, key] : cases) EXPECT_EQ(AuthManager::CacheKeyFor(url), key) << url;
}

}  // namespace
}  // namespace carrom

// Withdrawals and bank details end to end: the program against the reference server, the
// admin API playing the administrator — details submitted, shown pending, approved; the
// amount buttons by the balance; a request that follows pending → approved, another rejected
// with its reason; no account number or holder name in the program's log.
#include <fstream>
#include <iterator>

#include "e2e/AccountE2EFixture.h"

namespace carrom::test {
namespace {

const std::string W = "MainMenuCanvas/WithdrawPanel/";
const std::string Col = W + "Column/";
const std::string Bank = "MainMenuCanvas/BankDetailsPanel/Panel/";
// Three rounds of the screen's 5 s poll: what the administrator did shows by then.
constexpr double kPolls = 15;

class WithdrawE2E : public AccountE2E {
protected:
    // The first pending item of an admin list.
    std::string PendingId(const std::string& what) {
        ServerReply r = server->Admin("GET", "/admin/" + what + "?status=PENDING");
        json rows = json::parse(r.body, nullptr, false)["rows"];
        return rows.is_array() && !rows.empty() ? rows[0].value("id", "") : "";
    }
    // The closed dialog keeps its last title: the same title again shows only once it is open.
    static void DismissInfo(AppProcess& app, const std::string& title) {
        ASSERT_TRUE(Ok(app.WaitActive("ConfirmDialog/Dialog"))) << app.Log();
        ASSERT_TRUE(Ok(app.WaitText(Dialog + "Title", title))) << app.Log();
        json r = app.Click(Dialog + "Buttons/Confirm");
        ASSERT_TRUE(Ok(r)) << r.dump();
    }
    static bool Clickable(AppProcess& app, int amount) {
        return app.Get(Col + "Presets/Preset" + std::to_string(amount)).value("interactable", false);
    }
};

TEST_F(WithdrawE2E, BankDetailsApprovedThenAWithdrawalFollowsTheAdministratorsDecision) {
    const std::string token = RegisterDirectly("+94775550301", "secret12", "saver");
    ASSERT_EQ(server->Admin("POST", "/admin/users/saver/credit", R"({"coins":5500})").status, 200);
    // Ten frames a second of virtual time: a poll round is 50 frames.
    AppProcess& app = Launch("saver", {"--frame-time", "0.1"});
    SignInToHome(app, "0775550301", "secret12", "saver");

    ASSERT_TRUE(Ok(app.Click(H + "HomePanel/Column/More/Withdraw")));
    ASSERT_TRUE(Ok(app.WaitText(Col + "Gate/Text", "Add your bank details to withdraw."))) << app.Log();
    EXPECT_FALSE(app.Get(Col + "Presets").value("active", true));
    EXPECT_EQ(app.Text(Col + "BalanceCard/Balance"), "Balance: 6,000 coins");
    EXPECT_TRUE(app.Get(Col + "History/Empty").value("active", false));
    Shot(app, "withdraw-no-details");

    // The form: all four are required; the line saying so goes once the last one is filled in.
    const std::string required = "Account name, bank name, branch, and account number are all required.";
    ASSERT_TRUE(Ok(app.Click(Col + "Gate/AddBankDetails")));
    ASSERT_TRUE(Ok(app.WaitActive(Bank + "Form/Submit")));
    Shot(app, "bank-details-empty");
    ASSERT_TRUE(Ok(app.Type(Bank + "Form/AccountName/Input", "Saver Perera")));
    Shot(app, "bank-details-partly");
    ASSERT_TRUE(Ok(app.Click(Bank + "Form/Submit")));
    EXPECT_EQ(app.Text(Bank + "Status"), required);
    Shot(app, "bank-details-refused");
    ASSERT_TRUE(Ok(app.Type(Bank + "Form/BankName/Input", "People's Bank")));
    ASSERT_TRUE(Ok(app.Type(Bank + "Form/Branch/Input", "Kandy")));
    EXPECT_EQ(app.Text(Bank + "Status"), required) << "the account number is still missing";
    ASSERT_TRUE(Ok(app.Type(Bank + "Form/AccountNumber/Input", "987654321012")));
    EXPECT_EQ(app.Text(Bank + "Status"), "");
    Shot(app, "bank-details-form");
    ASSERT_TRUE(Ok(app.Click(Bank + "Form/Submit")));
    ASSERT_NO_FATAL_FAILURE(DismissInfo(app, "Submitted"));
    ASSERT_TRUE(
        Ok(app.WaitText(Bank + "Pending/Text",
                        "Awaiting admin approval:\nSaver Perera · People's Bank · Kandy · 987654321012")));
    Shot(app, "bank-details-pending");
    // The back key closes the form alone; the withdrawal screen under it stays.
    ASSERT_NO_FATAL_FAILURE(PressBack(app));
    ASSERT_TRUE(Ok(app.WaitInactive("MainMenuCanvas/BankDetailsPanel")));
    EXPECT_TRUE(app.Get(W).value("active", false));
    ASSERT_TRUE(
        Ok(PolledText(app, Col + "Gate/Text", "Your bank details are awaiting admin approval.", kPolls)));
    EXPECT_FALSE(app.Get(Col + "Gate/AddBankDetails").value("active", true));
    Shot(app, "withdraw-details-pending");

    // Approved: the amount buttons, by what stays after each.
    const std::string bankId = PendingId("bank-details");
    ASSERT_FALSE(bankId.empty());
    ASSERT_EQ(server->Admin("POST", "/admin/bank-details/" + bankId + "/approve", "{}").status, 200);
    ASSERT_TRUE(Ok(PolledActive(app, Col + "Presets", kPolls))) << app.Log();
    EXPECT_FALSE(app.Get(Col + "Gate").value("active", true));
    EXPECT_TRUE(Clickable(app, 1000));
    EXPECT_TRUE(Clickable(app, 5000));
    EXPECT_FALSE(Clickable(app, 10000));
    EXPECT_FALSE(Clickable(app, 50000));
    Shot(app, "withdraw-approved");

    ASSERT_TRUE(Ok(app.Click(Col + "Presets/Preset5000")));
    ASSERT_NO_FATAL_FAILURE(DismissInfo(app, "Request Sent"));
    json row = PolledText(app, Col + "History/Scroll/Content/Row0/Status", "Pending", kPolls);
    ASSERT_TRUE(Ok(row)) << row.dump()
                         << app.Ask({{"cmd", "list"}, {"path", Col + "History/Scroll/Content/Row0"}}).dump();
    EXPECT_EQ(app.Text(Col + "History/Scroll/Content/Row0/Title"), "-5,000");
    ASSERT_TRUE(
        Ok(PolledText(app, Col + "BalanceCard/Balance", "Balance: 1,000 coins (5,000 locked)", kPolls)));
    EXPECT_FALSE(Clickable(app, 5000));
    const std::string first = PendingId("withdrawals");
    ASSERT_EQ(
        server->Admin("POST", "/admin/withdrawals/" + first + "/approve", R"({"cashAmount":12.5})").status,
        200);
    ASSERT_TRUE(Ok(PolledText(app, Col + "History/Scroll/Content/Row0/Status", "Approved · $12.5", kPolls)));

    ASSERT_TRUE(Ok(app.Click(Col + "Presets/Preset1000")));
    ASSERT_NO_FATAL_FAILURE(DismissInfo(app, "Request Sent"));
    ASSERT_TRUE(Ok(PolledText(app, Col + "History/Scroll/Content/Row0/Status", "Pending", kPolls)));
    const std::string second = PendingId("withdrawals");
    ASSERT_EQ(
        server->Admin("POST", "/admin/withdrawals/" + second + "/reject", R"({"reason":"Wrong account"})")
            .status,
        200);
    ASSERT_TRUE(
        Ok(PolledText(app, Col + "History/Scroll/Content/Row0/Status", "Rejected · Wrong account", kPolls)));
    EXPECT_EQ(app.Text(Col + "History/Scroll/Content/Row1/Status"), "Approved · $12.5");
    ASSERT_TRUE(Ok(PolledText(app, Col + "BalanceCard/Balance", "Balance: 1,000 coins", kPolls)));
    Shot(app, "withdraw-history");

    // A change of the approved details awaits review: the amounts stay, paid to the approved account.
    const json change{{"bankName", "Bank of Ceylon"},
                      {"bankBranch", "Galle"},
                      {"accountNumber", "1122334455"},
                      {"accountName", "Saver Perera"}};
    ASSERT_EQ(server->Request("POST", "/bank-details", change.dump(), {{"Authorization", "Bearer " + token}})
                  .status,
              201);
    ASSERT_TRUE(Ok(PolledText(app, Col + "Gate/Text",
                              "Withdrawals will go to your current approved account. Your updated details "
                              "are awaiting admin approval.",
                              kPolls)));
    EXPECT_TRUE(app.Get(Col + "Presets").value("active", false));
    EXPECT_FALSE(app.Get(Col + "Gate/AddBankDetails").value("active", true));
    Shot(app, "withdraw-change-pending");

    // The back key closes the screen, as its own back button does.
    ASSERT_NO_FATAL_FAILURE(PressBack(app));
    ASSERT_TRUE(Ok(app.WaitInactive(W)));
    EXPECT_EQ(app.Screen(), "MainMenu");
    EXPECT_EQ(app.Quit(), 0);
    std::ifstream log(dir / "saver" / "run.log");
    const std::string text(std::istreambuf_iterator<char>(log), {});
    EXPECT_EQ(text.find("987654321012"), std::string::npos);
    EXPECT_EQ(text.find("Saver Perera"), std::string::npos);
}

// A deployment that keeps 1,000 coins after every withdrawal: the screen greys out by the
// server's own minimum, which it reads from the app configuration.
class MinimumBalanceE2E : public WithdrawE2E {
protected:
    ServerEnv ExtraEnv() const override { return {{"MIN_BALANCE_AFTER_WITHDRAW", "1000"}}; }
};

TEST_F(MinimumBalanceE2E, TheAmountButtonsFollowTheServersMinimum) {
    const std::string token = RegisterDirectly("+94775550311", "secret12", "keeper");
    ASSERT_EQ(server->Admin("POST", "/admin/users/keeper/credit", R"({"coins":5000})").status, 200);
    const json details{
        {"bankName", "Bank"}, {"bankBranch", "Main"}, {"accountNumber", "1234"}, {"accountName", "Keeper"}};
    ASSERT_EQ(server->Request("POST", "/bank-details", details.dump(), {{"Authorization", "Bearer " + token}})
                  .status,
              201);
    ASSERT_EQ(
        server->Admin("POST", "/admin/bank-details/" + PendingId("bank-details") + "/approve", "{}").status,
        200);
    AppProcess& app = Launch("keeper");
    SignInToHome(app, "0775550311", "secret12", "keeper");
    ASSERT_TRUE(Ok(app.Click(H + "HomePanel/Column/More/Withdraw")));
    ASSERT_TRUE(Ok(app.WaitActive(Col + "Presets"))) << app.Log();
    ASSERT_TRUE(Ok(app.WaitText(Col + "BalanceCard/Balance", "Balance: 5,500 coins")));
    // 5,500 - 5,000 would leave 500: below the server's 1,000.
    Eventually([&] { return !Clickable(app, 5000); }, 10);  // the minimum comes with the configuration
    EXPECT_TRUE(Clickable(app, 1000));
    EXPECT_FALSE(Clickable(app, 5000));
    EXPECT_FALSE(Clickable(app, 10000));
}

}  // namespace
}  // namespace carrom::test

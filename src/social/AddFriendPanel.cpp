/*
 * Lets the player add friends by username search or by friend code, with the requests going
 * through FriendsManager. Typing starts a delayed search whose results become rows, and a row's
 * action sends a request. Opening, closing and each edit of the search text raise a shared
 * generation counter; a search compares its own number after each wait and gives up when it is out
 * of date. Successful requests refresh the friends list.
 */
#include "social/AddFriendPanel.h"

#include <algorithm>

#include "account/AccountText.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/device/Clipboard.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"
#include "social/AddFriendResultRow.h"
#include "social/FriendsManager.h"

namespace carrom {

namespace {
constexpr const char* StartMessage = "Search for a username to add a friend";

// Text made up only of whitespace gives an empty string.
std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n";
    size_t a = s.find_first_not_of(ws);
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(ws);
    return s.substr(a, b - a + 1);
}

}  // namespace

void AddFriendPanel::Wire() {
    // Handlers hold a Ref and test it, so a call arriving after the panel is gone does nothing.
    Ref<AddFriendPanel> self = this;
    if (searchField)
        _searchChanged = searchField->onValueChanged.Subscribe([self](const std::string& text) {
            if (self) self->OnSearchChanged(text);
        });
    UIKit::OnClick(sendCodeButton, this, [](AddFriendPanel& p) { p.StartCoroutine(p.SendByCode()); });
    UIKit::OnClick(closeButton, this, &AddFriendPanel::Close);
    if (FriendsManager::Instance)
        _friendsChanged = FriendsManager::Instance->OnFriendsChanged.Subscribe([self] {
            if (self && self->myCodeText) self->myCodeText->text = FriendsManager::Instance->MyFriendCode();
        });
    UIKit::OnClick(copyCodeButton, this, &AddFriendPanel::OnCopyCode);
}

bool AddFriendPanel::IsOpen() const {
    return root && root->activeSelf();
}

void AddFriendPanel::Open() {
    if (root) root->SetActive(true);
    ++_generation;  // a search still on its way belongs to the last opening
    // Set without notifying, as OnSearchChanged would otherwise run and replace the start message
    // with the typing hint.
    if (searchField) searchField->SetTextWithoutNotify("");
    if (codeField) codeField->SetTextWithoutNotify("");
    if (codeStatusText) codeStatusText->text = "";
    if (searchingIndicator) searchingIndicator->SetActive(false);
    ClearResults();
    ShowEmpty(StartMessage);
    if (myCodeText)
        myCodeText->text = FriendsManager::Instance ? FriendsManager::Instance->MyFriendCode() : "";
}

void AddFriendPanel::Close() {
    // Drops a search still under way, so it cannot fill the list of a closed panel.
    ++_generation;
    if (root) root->SetActive(false);
}

void AddFriendPanel::OnCopyCode() {
    const std::string code = FriendsManager::Instance ? FriendsManager::Instance->MyFriendCode() : "";
    if (code.empty()) return;
    Clipboard::SetText(code);
    if (codeStatusText)
        UIKit::SetStatus(codeStatusText.get(), "Your friend code was copied", UIKit::Tone::Success);
}

// ---- Search ----

void AddFriendPanel::OnSearchChanged(const std::string& text) {
    // Raised even when the text is too short, so deleting characters also cancels the search
    // started by the longer text.
    const int generation = ++_generation;
    if (account_text::Utf16Length(Trim(text)) >= static_cast<size_t>(MIN_QUERY_LEN)) {
        StartCoroutine(DebouncedSearch(text, generation));
        return;
    }
    // Needed here because a search that finds itself out of date leaves without hiding the
    // indicator.
    if (searchingIndicator) searchingIndicator->SetActive(false);
    ClearResults();
    ShowEmpty("Keep typing (min " + std::to_string(MIN_QUERY_LEN) + " characters)");
}

Task<> AddFriendPanel::DebouncedSearch(std::string query, int generation) {
    co_await WaitForSecondsRealtime(DEBOUNCE_SECONDS);
    // Typing three letters quickly starts three of these coroutines; only the last still matches
    // after the delay, so one search is sent.
    if (generation != _generation || !FriendsManager::Instance) co_return;
    if (searchingIndicator) searchingIndicator->SetActive(true);
    auto search = FriendsManager::Instance->SearchUsers(query);
    ServiceResult<std::vector<SearchResultDto>> found = co_await search;
    if (generation != _generation) co_return;  // newer typing owns the indicator and the list
    if (searchingIndicator) searchingIndicator->SetActive(false);
    if (found) {
        RenderResults(*found);
    } else {
        ClearResults();
        ShowEmpty(found.error);
    }
}

void AddFriendPanel::ShowEmpty(const std::string& message) {
    if (emptyStateText) emptyStateText->text = message;
    if (emptyState) emptyState->SetActive(true);
}

void AddFriendPanel::ClearResults() {
    for (Ref<GameObject>& row : _rows)
        if (row) {
            // Hides the row at once, whenever the destruction itself takes effect.
            row->SetActive(false);
            GameObject::Destroy(row.get());
        }
    _rows.clear();
}

void AddFriendPanel::RenderResults(const std::vector<SearchResultDto>& results) {
    ClearResults();
    // The old rows are already gone here, so the message never appears beside earlier results.
    if (results.empty()) return ShowEmpty("No players found");
    if (emptyState) emptyState->SetActive(false);
    if (!makeResultRow || !resultsContainer) return;
    Ref<AddFriendPanel> self = this;
    for (const SearchResultDto& r : results) {
        AddFriendResultRow* row = makeResultRow(resultsContainer.get());
        if (!row) continue;
        row->Bind(r);
        std::string name = r.username.empty() ? "_" : r.username;  // the row's automation name
        // A slash in a username is replaced, so "a/b" names the row "a_b".
        std::replace(name.begin(), name.end(), '/', '_');
        row->gameObject()->SetName(name);
        row->OnActionClicked.Listen([self](AddFriendResultRow* clicked) {
            if (self) self->StartCoroutine(self->SendRequest(clicked));
        });
        // Remembered so that ClearResults can remove the row before the next list.
        _rows.emplace_back(row->gameObject());
    }
}

// Takes a Ref because a new search may destroy the row while the request is under way. The row is
// tested again before it is marked, and the friends list is refreshed either way.
Task<> AddFriendPanel::SendRequest(Ref<AddFriendResultRow> row) {
    if (!row || !FriendsManager::Instance) co_return;
    auto send = FriendsManager::Instance->SendRequestByUsername(row->Username());
    OpResult r = co_await send;
    if (!r.ok) {
        Log::Warning("[AddFriend] request failed: {}", r.message);
        if (codeStatusText) UIKit::SetStatus(codeStatusText.get(), r.message, UIKit::Tone::Error);
        co_return;
    }
    if (row) row->MarkRequested();
    if (FriendsManager::Instance) {
        auto refresh = FriendsManager::Instance->FetchFriends();
        co_await refresh;
    }
}

// ---- Friend code ----

Task<> AddFriendPanel::SendByCode() {
    const std::string code = codeField ? Trim(codeField->text()) : std::string();
    if (code.empty()) {
        if (codeStatusText) UIKit::SetStatus(codeStatusText.get(), "Enter a friend code", UIKit::Tone::Error);
        co_return;
    }
    if (!FriendsManager::Instance) co_return;
    // Disabled while the request runs so a second press cannot send the code twice, and enabled
    // again on success and failure alike.
    if (sendCodeButton) sendCodeButton->interactable = false;
    auto send = FriendsManager::Instance->SendRequestByCode(code);
    OpResult r = co_await send;
    if (sendCodeButton) sendCodeButton->interactable = true;
    if (codeStatusText)
        UIKit::SetStatus(codeStatusText.get(), r.ok ? "Friend request sent!" : r.message,
                         r.ok ? UIKit::Tone::Success : UIKit::Tone::Error);
    // After a failure the code stays in the field, ready to be corrected.
    if (!r.ok) co_return;
    if (codeField) codeField->SetTextWithoutNotify("");
    // Looked up again, since the manager may have gone during the wait.
    if (FriendsManager::Instance) {
        auto refresh = FriendsManager::Instance->FetchFriends();
        co_await refresh;
    }
}

}  // namespace carrom

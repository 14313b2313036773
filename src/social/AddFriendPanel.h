#pragma once
// AddFriendPanel: finds players by name (a search 0.35 s after the last keystroke, from two
// characters; only the newest search reaches the screen) and sends friend requests by name
// from the results or by friend code; shows the player's own code.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ObjectCoroutines.h"
#include "platform/core/Task.h"
#include "social/FriendRecords.h"

namespace carrom {

class AddFriendResultRow;
class Button;
class GameObject;
class InputField;
class Text;

class AddFriendPanel : public Component {
public:
    static constexpr double DEBOUNCE_SECONDS = 0.35;
    static constexpr int MIN_QUERY_LEN = 2;

    Ref<GameObject> root;
    Ref<InputField> searchField, codeField;
    Ref<Text> codeStatusText, emptyStateText, myCodeText;
    Ref<GameObject> emptyState, searchingIndicator;
    Ref<GameObject> resultsContainer;
    Ref<Button> sendCodeButton, closeButton, copyCodeButton;
    // Makes one result row under the container.
    std::function<AddFriendResultRow*(GameObject* container)> makeResultRow;

    void Open();
    void Close();
    bool IsOpen() const;
    int SearchGeneration() const { return _generation; }

    // Connects the widgets; the builder calls it once they are set.
    void Wire();
    bool WantsUpdate() const override { return false; }

private:
    void OnSearchChanged(const std::string& text);
    Task<> DebouncedSearch(std::string query, int generation);
    void RenderResults(const std::vector<SearchResultDto>& results);
    void ClearResults();
    void ShowEmpty(const std::string& message);
    Task<> SendRequest(Ref<AddFriendResultRow> row);
    Task<> SendByCode();
    void OnCopyCode();

    int _generation = 0;
    std::vector<Ref<GameObject>> _rows;
    Subscription _searchChanged, _friendsChanged;
};

}  // namespace carrom

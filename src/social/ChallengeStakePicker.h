#pragma once
// ChallengeStakePicker: the choice of stake for a friend challenge — one row per room type of
// the catalogue, with its fee. Choosing a row closes the picker and hands its room code on;
// the close button closes it without a choice.
#include <functional>
#include <string>
#include <vector>

#include "account/RoomCatalogue.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ObjectCoroutines.h"
#include "platform/core/Task.h"

namespace carrom {

class Button;
class GameObject;
class Text;

// One stake on the picker.
class ChallengeStakeOptionRow : public Component {
public:
    Ref<Text> nameText, feeText;
    Ref<Button> button;

    const std::string& RoomCode() const { return _roomCode; }
    Event<ChallengeStakeOptionRow*> OnChosen;

    void Bind(const RoomDto& room);
    static std::string FeeText(const RoomDto& room);
    void Wire();
    bool WantsUpdate() const override { return false; }

private:
    std::string _roomCode;
};

class ChallengeStakePicker : public Component {
public:
    Ref<GameObject> root, rowsContainer, loadingIndicator;
    Ref<Text> titleText;
    Ref<Button> closeButton;
    std::function<ChallengeStakeOptionRow*(GameObject* container)> makeRow;

    void Open(const std::string& friendUsername, std::function<void(const std::string& roomCode)> onChosen);
    void Close();
    bool IsOpen() const;

    void Wire();
    bool WantsUpdate() const override { return false; }

private:
    Task<> Fill(int opening);
    void AddRows(const RoomCatalogue* catalogue);
    void ClearRows();

    std::function<void(const std::string&)> _onChosen;
    std::vector<Ref<GameObject>> _rows;
    int _opening = 0;
};

}  // namespace carrom

#pragma once
// FriendRow: one friend on the friends list — avatar, name, level, coins and tier, the rank
// medal of the first three, the live status with its coloured dot, and the challenge (play),
// gift and remove buttons. Play is enabled only while the friend is online and free.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/render/Color.h"
#include "social/FriendRecords.h"

namespace carrom {

class Button;
class GameObject;
class Image;
class PlayerAvatarView;
class Text;

class FriendRow : public Component {
public:
    static constexpr Color OnlineColor{0.35f, 0.85f, 0.45f, 1};
    static constexpr Color InGameColor{1, 0.75f, 0.15f, 1};
    static constexpr Color OfflineColor{0.6f, 0.6f, 0.6f, 1};
    static constexpr Color GoldColor{1, 0.8f, 0.2f, 1};
    static constexpr Color SilverColor{0.78f, 0.8f, 0.86f, 1};
    static constexpr Color BronzeColor{0.8f, 0.5f, 0.25f, 1};

    Ref<Text> usernameText, levelText, coinsText, tierText, statusText, rankText;
    Ref<Image> tierIcon, statusDot, medalImage;
    Ref<GameObject> rankBadge;
    Ref<PlayerAvatarView> avatar;
    Ref<Button> playButton, giftButton, removeButton;

    const std::string& UserId() const { return _userId; }
    const std::string& Username() const { return _username; }
    const std::string& ShownStatus() const { return _status; }

    Event<FriendRow*> OnGiftClicked, OnRemoveClicked, OnPlayClicked;

    // `rank` 1 to 3 shows a medal; anything else none.
    void Bind(const FriendDto& friendInfo, const std::string& liveStatus, int rank);

    // Connects the buttons to the events; the builder calls it once the widgets are set.
    void Wire();
    bool WantsUpdate() const override { return false; }

private:
    std::string _userId, _username, _status, _avatarUrl;
};

}  // namespace carrom

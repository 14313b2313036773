#pragma once
// AnnouncementPopupUI: the active announcement's picture as a popup over the home screen,
// fetched each time the view starts. WelcomeBannerUI: the active welcome banner on the home
// panel, opening its link when pressed, or the view's own banner when none is active.
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Task.h"
#include "platform/render/Color.h"

namespace carrom {

class Button;
class GameObject;
class Image;
class Sprite;

class AnnouncementPopupUI : public Component {
public:
    Ref<GameObject> root;  // the popup: hidden until a picture is ready
    Ref<Image> image;
    Ref<Button> closeButton;
    float delaySeconds = 0.3f;  // wait before asking the server, seconds

    const std::string& shownId() const { return _shownId; }
    void OnCloseClicked();

    void Start() override;
    bool WantsUpdate() const override { return false; }

private:
    Task<> Run();
    std::string _shownId;
};

class WelcomeBannerUI : public Component {
public:
    Ref<GameObject> root;                   // the banner
    Ref<Image> image;                       // shows the server's picture, or `defaultSprite`
    Ref<GameObject> defaultContent;         // drawn over the default banner only (its own texts)
    std::shared_ptr<Sprite> defaultSprite;  // none: the image's own shape and colours
    Ref<Button> bannerButton;

    const std::string& link() const { return _link; }
    bool showingDefault() const { return _default; }
    void OnBannerClicked();

    void Start() override;
    bool WantsUpdate() const override { return false; }

private:
    Task<> Run();
    void ShowDefault();
    void ShowPicture(std::shared_ptr<Sprite> picture);
    std::string _link;
    // The default banner's own look, put back over a picture's plain one.
    Color _defaultColor = Color::White();
    bool _defaultGradient = false;
    float _defaultGloss = 0;
    bool _default = true;
};

}  // namespace carrom

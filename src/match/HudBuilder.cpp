/*
 * Assembles the match HUD from code: an event banner, a turn clock and the rings round the
 * avatars. Each builder makes child objects under the parent it is given, styles them, then stores
 * them in the component that runs that piece. CreateMatchHud calls the clock builder and then the
 * banner builder, and the clock builder calls the ring builder for each avatar it receives. The
 * builders keep no state between calls; what they return are plain pointers to components living
 * on the new objects.
 */
#include "match/HudBuilder.h"

#include <cmath>
#include <string>

#include "art/ArtNames.h"
#include "art/SoundLibrary.h"
#include "match/EventBannerUI.h"
#include "match/TimerScript.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/ui/ArtSprites.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIStyle.h"

namespace carrom {
namespace {

constexpr float kWarningVolume = 0.8f;
constexpr float kRingOverhang = 0.12f;  // of the avatar's size, on each side

// HUD pieces show; they never catch the pointer meant for the board.
void PassThrough(GameObject* g) {
    // An object that already has a CanvasGroup keeps it and only has its two flags changed, so no
    // second group is added.
    auto* group = g->GetComponent<CanvasGroup>();
    if (!group) group = g->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    group->interactable = false;
}

}  // namespace

EventBannerUI* HudBuilder::CreateEventBanner(GameObject* canvasParent) {
    RectTransform* rt = UIFactory::CreateRect(canvasParent, "EventBannerUI");
    rt->Place({0.5f, 0.5f}, {0, 360}, {940, 150});
    GameObject* self = rt->gameObject();
    PassThrough(self);

    Image* panel = UIFactory::CreatePanel(self, "Root", UIStyle::Panel, 75);
    panel->GetComponent<RectTransform>()->Stretch();
    panel->gradientColor = UIStyle::BackgroundBottom;
    panel->outlineWidth = 5;
    panel->outlineColor = UIStyle::Accent;
    panel->gloss = 0.25f;
    panel->raycastTarget = false;
    GameObject* root = panel->gameObject();
    root->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    auto* animator = root->AddComponent<BannerAnimator>();

    Text* message = UIFactory::CreateText(root, "MessageText", "", 56, TextAnchor::MiddleCenter);
    message->GetComponent<RectTransform>()->Stretch(48, 48, 10, 10);
    message->fontStyle = FontStyle::Bold;
    message->wrap = false;
    // With wrapping off, a long message shrinks from 56 towards 28 instead of breaking onto a
    // second line.
    message->bestFit = true;
    message->minFontSize = 28;
    message->shadowColor = {0, 0, 0, 0.45f};

    // The component sits on the outer object and points at the inner panel, so the panel can be
    // hidden or animated while the outer object keeps its place.
    auto* banner = self->AddComponent<EventBannerUI>();
    banner->root = root;
    banner->messageText = message;
    banner->animator = animator;
    return banner;
}

Image* HudBuilder::CreateAvatarRing(GameObject* avatar, const std::string& name) {
    auto ring = ArtSprites::Get(art::UiTimerRing);
    // Anchors beyond 0 and 1 with a zero sizeDelta tie the ring's size to the avatar, whatever
    // size it was created with. With 0.12 on each side the ring spans 1.24 of the avatar: 150
    // units give 186, which is 18 more on each side.
    auto outside = [](Image* img) {
        auto* rt = img->GetComponent<RectTransform>();
        rt->SetAnchors({-kRingOverhang, -kRingOverhang}, {1 + kRingOverhang, 1 + kRingOverhang});
        rt->sizeDelta = {0, 0};
        rt->anchoredPosition = {0, 0};
        img->preserveAspect = true;
        img->raycastTarget = false;
    };
    // Made before the fill so that it lies beneath it.
    Image* track = UIFactory::CreateImage(avatar, name + "Track", ring, {100, 100});
    outside(track);
    track->color = Color::Black().WithAlpha(0.35f);
    Image* fill = UIFactory::CreateImage(avatar, name, ring, {100, 100});
    outside(fill);
    fill->type = ImageType::Filled;
    fill->fillMethod = FillMethod::Radial360;
    fill->fillOrigin = 2;  // from the top
    fill->fillClockwise = true;
    // A starting colour only: CreateTurnClock replaces it with the timer's ringColor.
    fill->color = Color::Hex(0x4cd964);
    return fill;
}

TimerScript* HudBuilder::CreateTurnClock(GameObject* canvasParent, GameObject* myAvatar,
                                         GameObject* oppAvatar) {
    RectTransform* rt = UIFactory::CreateRect(canvasParent, "TimerScript");
    // The badge and the text stretch with this rect, so a caller can resize the clock later
    // through this one object.
    rt->Place({0.5f, 1}, {0, -210}, {190, 190});
    GameObject* self = rt->gameObject();
    PassThrough(self);

    Image* badge = UIFactory::CreatePanel(self, "Badge", UIStyle::PanelLight, 95);
    badge->GetComponent<RectTransform>()->Stretch();
    badge->gradientColor = UIStyle::Field;
    badge->outlineWidth = 5;
    badge->outlineColor = UIStyle::FieldOutline;
    badge->raycastTarget = false;

    Text* text = UIFactory::CreateText(self, "TimerText", "", 76, TextAnchor::MiddleCenter);
    text->GetComponent<RectTransform>()->Stretch(12, 12, 12, 12);
    text->fontStyle = FontStyle::Bold;
    // "Time's Up!" goes on two lines, large enough to read at a glance; the seconds never wrap.
    text->wrap = true;
    text->bestFit = true;
    text->minFontSize = 20;
    text->lineSpacing = 0.9f;
    text->shadowColor = {0, 0, 0, 0.4f};

    // The sound goes on first: the clock applies the sound switch to it when it wakes.
    auto* sound = self->AddComponent<AudioSource>();
    sound->clip = SoundLibrary::Get().Find(sound::TimerWarning);
    sound->volume = kWarningVolume;
    auto* timer = self->AddComponent<TimerScript>();
    timer->timerText = text;
    // A missing avatar leaves its fill empty, and the colour loop below skips it.
    if (myAvatar) timer->myAvatarFill = CreateAvatarRing(myAvatar, "MyAvatarFill");
    if (oppAvatar) timer->oppAvatarFill = CreateAvatarRing(oppAvatar, "OppAvatarFill");
    for (Image* ring : {timer->myAvatarFill.get(), timer->oppAvatarFill.get()})
        if (ring) ring->color = timer->ringColor;
    // Rounding up counts a started second as a whole one: 14.2 left reads 15, and 0 does not show
    // while time remains.
    text->text = std::to_string(static_cast<int>(std::ceil(timer->timeLeft)));
    text->color = timer->textColor;
    return timer;
}

MatchHud HudBuilder::CreateMatchHud(GameObject* canvasParent, GameObject* myAvatar, GameObject* oppAvatar) {
    MatchHud hud;
    hud.timer = CreateTurnClock(canvasParent, myAvatar, oppAvatar);
    hud.banner = CreateEventBanner(canvasParent);
    return hud;
}

}  // namespace carrom

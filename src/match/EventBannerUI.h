#pragma once
// Shared HUD component: used by practice and online matches.
// EventBannerUI: the one-line banner that announces match events. Banners queue up (or
// interrupt one another) and a persistent banner stays up through a disconnect. Every
// banner timing runs on real time, so a paused or slowed game still shows them.
#include <deque>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SingleInstance.h"

namespace carrom {

class GameObject;
class Text;

// BannerAnimator: the banner's pop-in and fade-out on the "Show" and "Hide" triggers (real
// time). It fades a CanvasGroup on its object and scales the object from `startScale`; a
// trigger starts from the pose on screen, so an interrupting banner does not flicker.
class BannerAnimator : public Component {
public:
    float showSeconds = 0.22f;
    float hideSeconds = 0.25f;
    float startScale = 0.85f;

    void SetTrigger(const std::string& name);
    // 0 hidden .. 1 fully shown.
    float level() const { return _level; }

    void Update() override;
    // Hidden at once (the panel switched off): the next show pops in from nothing.
    void OnDisable() override;

private:
    void Apply();

    int _direction = 0;  // 1 showing, -1 hiding, 0 at rest
    float _level = 0;
};

class EventBannerUI : public SingleInstance<EventBannerUI> {
public:
    enum class Mode { Queue = 0, Interrupt = 1 };

    Ref<GameObject> root;  // the panel, a child of the banner object
    Ref<Text> messageText;
    Ref<BannerAnimator> animator;  // optional
    Mode mode = Mode::Queue;
    float defaultDisplaySeconds = 2;              // real time
    float gapBetweenBannersSeconds = 0.15f;       // real time between queued banners
    float hideAnimationSeconds = 0.25f;           // real time, only with an animator
    float duplicateSuppressWindowSeconds = 1.5f;  // 0 or less: never suppress

    // Announces `message` for `durationSeconds` (default: defaultDisplaySeconds).
    void Show(const std::string& message, std::optional<float> durationSeconds = std::nullopt);
    // A banner that stays until EndPersistent or a later Show.
    void ShowPersistent(const std::string& message);
    void UpdatePersistentText(const std::string& message);
    // An empty `finalMessage` hides at once; otherwise it shows as an ordinary banner.
    void EndPersistent(const std::string& finalMessage, float finalDurationSeconds);
    // Hides at once and drops what was queued (a panel that now says it all opens over the banner).
    void Clear();

    // What is on screen now (empty when hidden).
    std::string ShownText() const;
    bool IsShowing() const;
    bool IsPersistent() const { return _persistent; }
    size_t QueueLength() const { return _queue.size(); }

    void Awake() override { ClaimInstance(false); }
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override { ReleaseInstance(); }
    bool WantsUpdate() const override { return false; }

private:
    struct Entry {
        std::string message;
        float seconds;
    };
    bool PanelIsSelf() const;
    bool Idle() const { return !_processing && !_hasRunning && !_persistent; }
    void SetText(const std::string& message);
    void Reveal(const std::string& message);
    void Conceal();
    void Fire(const char* trigger);
    void StopRunning();
    void Run(Task<> task);
    Task<> ProcessQueue();
    Task<> ShowOne(Entry entry);
    Task<> ShowAlone(Entry entry);  // an interrupting banner, outside the queue

    std::deque<Entry> _queue;
    CoroutineId _running = 0;
    bool _hasRunning = false;  // _running names a live banner coroutine
    bool _processing = false;
    bool _persistent = false;
    std::string _lastMessage;
    double _lastTime = -999;  // real time of the last accepted request
};

}  // namespace carrom

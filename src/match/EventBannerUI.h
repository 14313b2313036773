#pragma once
// Shared HUD component: used by practice and online matches.
// EventBannerUI: the one-line banner that announces match events. Banners queue up (or
// interrupt one another) and a persistent banner stays up through a disconnect.
#include <deque>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SingleInstance.h"

namespace carrom {

class CanvasGroup;
class GameObject;
class Text;

// BannerAnimator: the banner's pop-in and fade-out, played on the "Show" and "Hide" triggers
// (unscaled time, so a paused game still animates).
class BannerAnimator : public Component {
public:
    float showSeconds = 0.22f;
    float hideSeconds = 0.25f;
    float startScale = 0.85f;

    void SetTrigger(const std::string& name);
    void Update() override;

private:
    int _direction = 0;  // 1 showing, -1 hiding
    float _t = 1;
};

class EventBannerUI : public SingleInstance<EventBannerUI> {
public:
    enum class Mode { Queue = 0, Interrupt = 1 };

    Ref<GameObject> root;  // the panel, a child of the banner object
    Ref<Text> messageText;
    Ref<BannerAnimator> animator;  // optional
    Mode mode = Mode::Queue;
    float defaultDisplaySeconds = 2;
    float gapBetweenBannersSeconds = 0.15f;
    float hideAnimationSeconds = 0.25f;
    float duplicateSuppressWindowSeconds = 1.5f;

    void Show(const std::string& message, std::optional<float> durationSeconds = std::nullopt);
    void ShowPersistent(const std::string& message);
    void UpdatePersistentText(const std::string& message);
    void EndPersistent(const std::string& finalMessage, float finalDurationSeconds);

    // What is on screen now (empty when hidden).
    std::string ShownText() const;
    bool IsShowing() const;
    size_t QueueLength() const { return _queue.size(); }

    void Awake() override { ClaimInstance(false); }
    void Start() override;
    void OnDestroy() override { ReleaseInstance(); }

private:
    struct Entry {
        std::string message;
        float seconds;
    };
    bool PanelIsSelf() const;
    void SetText(const std::string& message);
    void Reveal(const std::string& message);
    void Conceal();
    void Fire(const char* trigger);
    void StopRunning();
    Task<> ProcessQueue();
    Task<> ShowOne(Entry entry);

    std::deque<Entry> _queue;
    CoroutineId _running = 0;
    bool _hasRunning = false;
    bool _processing = false;
    std::string _lastMessage;
    double _lastTime = -999;
};

}  // namespace carrom

/*
 * Keeps the open layers in one list, newest last, and sends a press to the last one, or to onBack
 * when the list is empty. Layer adds an entry and hands back a Subscription that carries the list
 * and the entry's token, by which Remove finds it again.
 */
#include "platform/ui/BackKey.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace carrom {

namespace {

// The open layers, oldest first.
class Layers final : public detail::EventStateBase {
public:
    // Tokens count up from 1 and are not reused, so an old token can't remove a newer layer.
    EventToken Push(std::function<void()> onPress) {
        _layers.push_back({++_next, std::move(onPress)});
        return _next;
    }
    // Goes by token, not position, so layers may close in any order; an unknown token changes
    // nothing.
    void Remove(EventToken token) override {
        std::erase_if(_layers, [token](const Entry& e) { return e.token == token; });
    }
    bool Contains(EventToken token) const override {
        return std::any_of(_layers.begin(), _layers.end(),
                           [token](const Entry& e) { return e.token == token; });
    }
    // A copy of the top layer's handler: it may close its layer while it runs.
    std::function<void()> Top() const { return _layers.empty() ? nullptr : _layers.back().onPress; }

private:
    struct Entry {
        EventToken token;
        std::function<void()> onPress;
    };
    std::vector<Entry> _layers;
    EventToken _next = 0;
};

const std::shared_ptr<Layers>& OpenLayers() {
    static const auto layers = std::make_shared<Layers>();
    return layers;
}

}  // namespace

Event<>& BackKey::onBack() {
    static Event<> event;
    return event;
}

Subscription BackKey::Layer(std::function<void()> onPress) {
    const std::shared_ptr<Layers>& layers = OpenLayers();
    const EventToken token = layers->Push(std::move(onPress));
    return Subscription(layers, token);
}

void BackKey::Press() {
    // The handler is picked once per press, so a layer opened or uncovered while it runs waits for
    // the next press.
    if (std::function<void()> top = OpenLayers()->Top())
        top();
    else
        onBack().Raise();
}

}  // namespace carrom

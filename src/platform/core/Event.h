#pragma once
// Event: a multicast notification; subscribing or unsubscribing while raising is safe.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace carrom {

using EventToken = std::uint64_t;

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    EventToken Subscribe(Handler handler) {
        EventToken token = ++_nextToken;
        _handlers.push_back({token, std::make_shared<Handler>(std::move(handler))});
        return token;
    }

    void Unsubscribe(EventToken token) {
        for (auto it = _handlers.begin(); it != _handlers.end(); ++it) {
            if (it->token == token) {
                _handlers.erase(it);
                return;
            }
        }
    }

    // Handlers added during Raise are not called this time; removed ones are skipped.
    void Raise(Args... args) {
        if (_handlers.empty()) return;
        auto snapshot = _handlers;
        for (auto& entry : snapshot) {
            if (IsSubscribed(entry.token)) (*entry.handler)(args...);
        }
    }

    bool IsSubscribed(EventToken token) const {
        for (auto& e : _handlers)
            if (e.token == token) return true;
        return false;
    }

    size_t SubscriberCount() const { return _handlers.size(); }
    void Clear() { _handlers.clear(); }

private:
    struct Entry {
        EventToken token;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Entry> _handlers;
    EventToken _nextToken = 0;
};

}  // namespace carrom

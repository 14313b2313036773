#pragma once
// ChallengeCountdown: the seconds left of a challenge, counted down each frame on its text
// ("24s" … "1s", then "0s"). Reaching 0 ends nothing: the server's "challenge_expired" does.
#include <string>

#include "platform/core/Component.h"

namespace carrom {

class Text;

class ChallengeCountdown : public Component {
public:
    Ref<Text> text;

    void Begin(int expiresInMs);
    void Stop();  // and empty the text
    bool running() const { return _running; }
    static std::string Format(double remainingSeconds);

    void Update() override;
    bool WantsUpdate() const override { return true; }

private:
    void Show();
    double _remaining = 0;
    bool _running = false;
};

}  // namespace carrom

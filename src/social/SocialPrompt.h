#pragma once
// SocialPrompt: how the social screens ask the player through the app's shared confirm
// dialog, which lives in the shell above them; the shell installs it. Unset (tests, tools),
// a question takes its confirming answer at once.
#include <functional>
#include <string>

namespace carrom {

struct SocialPrompt {
    using Show = std::function<void(const std::string& title, const std::string& message,
                                    const std::string& confirmLabel, std::function<void()> onConfirm,
                                    bool showCancel)>;
    static inline Show show;

    static void Ask(const std::string& title, const std::string& message, const std::string& confirmLabel,
                    std::function<void()> onConfirm, bool showCancel) {
        if (show)
            show(title, message, confirmLabel, std::move(onConfirm), showCancel);
        else if (onConfirm)
            onConfirm();
    }
};

}  // namespace carrom

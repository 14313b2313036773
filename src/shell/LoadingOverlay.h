#pragma once
// LoadingOverlay: the busy overlay of the app, counted so nested busy periods are safe: it
// goes only when every Show has been matched by a Hide (or on ForceHide). It lives for the
// whole process on its own canvas over every screen; a later copy destroys itself.
#include <optional>
#include <string>

#include "platform/core/SingleInstance.h"

namespace carrom {

class Text;

class LoadingOverlay : public SingleInstance<LoadingOverlay> {
public:
    static constexpr int kSortingOrder = 800;

    Ref<GameObject> root;  // the overlay child that is shown and hidden
    Ref<Text> statusText;  // optional

    // The instance, made on its persistent canvas when there is none.
    static LoadingOverlay* Ensure();

    // Counts one more busy period; a message replaces the status text (none keeps it).
    void Show(std::optional<std::string> message = std::nullopt);
    void Hide();
    void ForceHide();
    int count() const { return _count; }
    bool isShown() const;

    void Awake() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }

private:
    void Build();
    void SetShown(bool shown);
    int _count = 0;
};

}  // namespace carrom

/*
 * Gives lifecycle tests one ordered list to compare against. Several recorders can share a
 * journal, and each entry reads id.callback, such as a.Awake, so the order across objects is
 * visible too.
 */
#pragma once
// A component that writes each lifecycle callback it receives into a shared journal.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace carrom::test {

struct Journal {
    std::vector<std::string> entries;
    void Add(const std::string& who, const char* what) { entries.push_back(who + "." + what); }
    // Returns the entries and leaves the list empty, so each call covers only what happened since
    // the one before.
    std::vector<std::string> Take() { return std::exchange(entries, {}); }
};

class Recorder : public Component {
public:
    Recorder(Journal* journal, std::string id, bool recordFrames = true)
        : _j(journal), _id(std::move(id)), _frames(recordFrames) {}
    std::function<void()> onUpdate;

    void Awake() override { _j->Add(_id, "Awake"); }
    void OnEnable() override { _j->Add(_id, "OnEnable"); }
    void Start() override { _j->Add(_id, "Start"); }
    void FixedUpdate() override {
        if (_frames) _j->Add(_id, "FixedUpdate");
    }
    void Update() override {
        if (_frames) _j->Add(_id, "Update");
        // The hook runs after the entry is noted, and also when frame recording is off.
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override {
        if (_frames) _j->Add(_id, "LateUpdate");
    }
    void OnDisable() override { _j->Add(_id, "OnDisable"); }
    void OnDestroy() override { _j->Add(_id, "OnDestroy"); }

private:
    // Not owned. The journal must outlive the component, since OnDestroy still writes to it.
    Journal* _j;
    std::string _id;
    bool _frames;
};

}  // namespace carrom::test

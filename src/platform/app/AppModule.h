#pragma once
// AppModule: a platform service plugged into the main loop (render backend, audio,
// network pumps). The Application calls the hooks in the order of the frame.
#include <string>

namespace carrom {

class Application;

class AppModule {
public:
    virtual ~AppModule() = default;
    virtual const char* Name() const = 0;
    // Returns false (with a log line) when the module cannot start; the app then stops.
    virtual bool Init(Application& app) { return true; }
    // OS events, first in the frame; push input into app.Events().
    virtual void PollEvents(Application& app) {}
    // After LateUpdate.
    virtual void Render(Application& app) {}
    virtual void Shutdown(Application& app) {}
};

}  // namespace carrom

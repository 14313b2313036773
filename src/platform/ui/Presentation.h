#pragma once
// Presentation: wires the window, drawing, UI input and (with --automation) the
// automation driver into an application. main calls InstallPresentation before
// app.Init(); tests pass `nullRenderer` to run without any window or pixels.
namespace carrom {

class Application;

struct PresentationOptions {
    bool nullRenderer = false;  // draw nothing (layout and hit-testing still work)
};

// Adds the render module (SDL, off screen when the app is headless) drawing the world
// and every canvas, routes the app's input through the UI event system (and, where no
// UI element is hit, to the colliders under the pointer), and adds the automation
// driver when the options name a socket.
void InstallPresentation(Application& app, const PresentationOptions& options = {});

}  // namespace carrom

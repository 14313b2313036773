/*
 * Sets up and takes down the process-wide state that board tests share: the storage root, the
 * audio backend, the match and net links and the loaded scene. Open clears the links and installs
 * the backend before it creates the application, then loads a scene whose builder fills `parts`.
 * TearDown destroys the application before it clears the links and the backend. The pointer
 * helpers convert world points through the main camera, so they need a scene that has one. A
 * recorder hears calls only after a test assigns it to the matching Instance.
 */
#pragma once
// The real board (BoardLayout) in a headless application with UI routing and a recording
// audio backend, plus recorders for what the board tells the match and the net.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/AudioSettings.h"
#include "board/BoardLayout.h"
#include "board/BoardScript.h"
#include "board/BoardTurnState.h"
#include "board/CameraScript.h"
#include "board/MatchLinks.h"
#include "board/StrikerController.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/storage/Settings.h"
#include "platform/storage/StoragePaths.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Presentation.h"
#include "support/HeadlessApp.h"

namespace carrom::test {

// Keeps one list per kind of message, each in order of arrival; the order between kinds is not
// recorded.
struct NetRecorder : BoardNetLink {
    struct Aim {
        float x, y, dx, dy;
        bool aiming;
    };
    std::vector<Vector2> positions;
    std::vector<Aim> aims;
    std::vector<std::pair<Vector2, Vector2>> strikes;  // force, position
    void SendStrikerPosition(float x, float y) override { positions.push_back({x, y}); }
    void SendStrikerAim(float x, float y, float dx, float dy, bool aiming) override {
        aims.push_back({x, y, dx, dy, aiming});
    }
    void SendStrike(float fx, float fy, float px, float py) override {
        strikes.push_back({{fx, fy}, {px, py}});
    }
};

// Puts every call into one list, so a test can check the order across kinds. A colour preview
// carries its tag, as in "preview:white".
struct MatchRecorder : BoardMatchController {
    std::vector<std::string> calls;
    void PreviewPocketByColor(std::string_view tag) override {
        calls.push_back("preview:" + std::string(tag));
    }
    void PreviewQueenPocketed() override { calls.push_back("preview:queen"); }
    void PreviewStrikerFoul() override { calls.push_back("preview:foul"); }
    void OnSimDone() override { calls.push_back("simdone"); }
    void HideQueenHighlight() override { calls.push_back("hidequeen"); }
    void SetPiecesDynamic() override { calls.push_back("dynamic"); }
};

// Settings kept in a throwaway folder for the life of the object.
class TempStorage {
public:
    TempStorage() {
        std::string pattern = (std::filesystem::temp_directory_path() / "carrom-board-XXXXXX").string();
        // mkdtemp replaces the XXXXXX inside `pattern` itself, hence data(). If it fails, the root
        // becomes an empty path.
        _dir = mkdtemp(pattern.data()) ? pattern : std::string();
        StoragePaths::SetRoot(_dir);
        // Both follow SetRoot, so that values read under the previous root do not carry over.
        Settings::Reload();
        AudioSettings::Forget();
    }
    // Moves the root away before deleting the folder. The error_code overload reports a failed
    // removal without throwing from the destructor, and an empty path is never passed to
    // remove_all.
    ~TempStorage() {
        StoragePaths::SetRoot({});
        Settings::Reload();
        AudioSettings::Forget();
        std::error_code ec;
        if (!_dir.empty()) std::filesystem::remove_all(_dir, ec);
    }
    const std::filesystem::path& dir() const { return _dir; }

private:
    std::filesystem::path _dir;
};

// Forgets the recorders a case put in for the match and the net.
inline void ResetMatchLinks() {
    BoardNetLink::Instance = nullptr;
    BoardMatchController::Instance = nullptr;
}

class BoardScene : public ::testing::Test {
protected:
    // `withBoard` false gives an empty screen for tests that build their own objects.
    void Open(bool withBoard = true) {
        ResetMatchLinks();
        // Current before the application exists, so sounds played while the scene loads are
        // recorded too.
        AudioBackend::SetCurrent(&audio);
        app = std::make_unique<HeadlessApp>(
            [](Application& a) { InstallPresentation(a, PresentationOptions{true}); });
        // The builder captures this fixture, so "BoardTest" may be loaded only while the fixture
        // lives. Without a board, `parts` stays as it was.
        SceneManager::Register("BoardTest", [this, withBoard] {
            if (withBoard) parts = BoardLayout::Build();
        });
        app->Load("BoardTest");
        app->Step();
    }
    void SetUp() override { Open(); }
    void TearDown() override {
        // The application goes first, while the audio backend it may still use is in place.
        app.reset();
        ResetMatchLinks();
        AudioBackend::SetCurrent(nullptr);
    }

    Vector2 ToScreen(Vector2 world) const { return Camera::main()->WorldToScreenPoint(world); }
    void PointerDownAt(Vector2 world) {
        Vector2 s = ToScreen(world);
        app->PointerDown(s.x, s.y);
    }
    void PointerMoveTo(Vector2 world) {
        Vector2 s = ToScreen(world);
        app->PointerMove(s.x, s.y);
    }
    void PointerUpAt(Vector2 world) {
        Vector2 s = ToScreen(world);
        app->PointerUp(s.x, s.y);
    }
    Vector2 StrikerAt() const { return parts.striker->transform().position().xy(); }

    // Declared first and so destroyed last: the folder outlives the application and the audio
    // recorder.
    TempStorage storage;
    NullAudioBackend audio;
    std::unique_ptr<HeadlessApp> app;
    BoardParts parts;
};

}  // namespace carrom::test

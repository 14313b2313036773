#pragma once
// The real board screen "MainScene" driven by scripted room states and messages through the net
// manager, as a room would deliver them. A test derives from ScriptedRoomTest (directly or
// through its own fixture) and gets the loaded screen, its controller and the helpers below:
//
//   State(turn)       a playing state on the scene's own layout, both colours assigned, the local
//                     player (kMe) white on team 0, the opponent (kThem) black on team 1
//   Start(state)      the state delivered and the controller started on it, one second played
//   Message(type, …)  a room message delivered, one frame played
//   PieceIn(state,id) a piece of a state, to move it before it is delivered
//   At(id)            where the board shows a piece
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "board/SceneQuery.h"
#include "match/CarromState.h"
#include "match/GameStateManager.h"
#include "match/MainScene.h"
#include "match/NetManager.h"
#include "platform/core/GameObject.h"
#include "platform/net/MsgPack.h"
#include "platform/ui/Presentation.h"
#include "support/HeadlessApp.h"

namespace carrom::test {

class ScriptedRoomTest : public ::testing::Test {
protected:
    static constexpr const char* kMe = "me_sid";
    static constexpr const char* kThem = "them_sid";

    void SetUp() override {
        app = std::make_unique<HeadlessApp>(
            [](Application& a) { InstallPresentation(a, {.nullRenderer = true}); });
        RegisterMainScene();
        net = &NetManager::Ensure();
        app->Load(MainSceneName);
        app->Step(2);
        gsm = GameStateManager::Instance;
        ASSERT_NE(gsm, nullptr);
    }
    void TearDown() override { app.reset(); }

    // The first `pieces` pieces of the scene, where the scene has them.
    CarromState State(const std::string& turn, int pieces = 19) {
        CarromState s;
        PlayerState me, them;
        me.id = kMe, me.username = "Me", me.team = 0, me.assignedColor = "white", me.colorAssigned = true;
        them.id = kThem, them.username = "Them", them.team = 1, them.assignedColor = "black";
        them.colorAssigned = true;
        s.players.Set(kMe, me);
        s.players.Set(kThem, them);
        for (int i = 0; i < pieces; ++i) {
            PieceState p;
            p.id = "piece_" + std::to_string(i);
            if (GameObject* g = FindObjectByName(p.id)) {
                Vector3 at = g->transform().position();
                p.x = at.x, p.y = at.y;
            }
            p.color = i == 0 ? "red" : i % 2 ? "white" : "black";
            s.pieces.push_back(p);
        }
        s.phase = "playing";
        s.currentTurn = turn;
        s.colorsAssigned = true;
        s.turnTimeRemaining = 25;
        return s;
    }
    void Start(const CarromState& s) {
        net->DeliverState(s);
        gsm->Init(kMe, s);
        app->StepSeconds(1);
    }
    void Message(const std::string& type, const MsgPackMap& payload = {}) {
        net->DeliverMessage(type, *MsgPackValue::Parse(payload.Encode()));
        app->Step();
    }
    static PieceState& PieceIn(CarromState& s, const std::string& id) {
        for (PieceState& p : s.pieces)
            if (p.id == id) return p;
        throw std::runtime_error("no " + id);
    }
    Vector2 At(const std::string& id) { return gsm->Piece(id)->transform().position().xy(); }

    std::unique_ptr<HeadlessApp> app;
    NetManager* net = nullptr;
    GameStateManager* gsm = nullptr;
};

}  // namespace carrom::test

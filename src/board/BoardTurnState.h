#pragma once
// BoardTurnState: whose turn the board is in and what the running shot has pocketed, for one
// board screen. The layout puts it on the board's root and hands it to the striker, the
// pockets and the camera; it is destroyed with the screen, so the next screen starts clean.
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace carrom {

class BoardTurnState : public Component {
public:
    bool playerTurn = false;               // the local player may place and shoot
    bool isPositioning = false;            // the striker is being placed this frame
    std::vector<std::string> pocketOrder;  // this shot's pocketed piece identifiers, each once
    bool strikerPocketedThisTurn = false;  // read and reset by the online match controller
    int CurrentTeam = -1;                  // the view's team; negative reads as team 0
    bool paused = false;                   // a question is open over the board: the striker takes no input

    bool IsFlipped() const { return CurrentTeam == 1; }
    void ClearPocketOrder() { pocketOrder.clear(); }
    bool InPocketOrder(const std::string& id) const;

    bool WantsUpdate() const override { return false; }
};

}  // namespace carrom

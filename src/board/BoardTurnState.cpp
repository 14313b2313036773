/*
 * Tells whether a piece identifier is already in the running shot's pocket order.
 */
#include "board/BoardTurnState.h"

#include <algorithm>

namespace carrom {

bool BoardTurnState::InPocketOrder(const std::string& id) const {
    return std::find(pocketOrder.begin(), pocketOrder.end(), id) != pocketOrder.end();
}

}  // namespace carrom

/*
 * Numbers objects from 1 and clears their shared alive flag on destruction.
 */
#include "platform/core/Object.h"

namespace carrom {
namespace {
std::int64_t g_nextInstanceId = 0;
}

Object::Object() : _instanceId(++g_nextInstanceId), _alive(std::make_shared<bool>(true)) {}
Object::~Object() {
    *_alive = false;
}

}  // namespace carrom

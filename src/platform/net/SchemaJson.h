#pragma once
// Writes a decoded state record as JSON: field names as keys, maps as objects in
// insertion order, arrays as arrays, integral numbers as integers.
#include <nlohmann/json.hpp>

#include "platform/net/SchemaTypes.h"

namespace carrom {

nlohmann::ordered_json SchemaToJson(const SchemaType& type, const void* record);

template <typename R>
nlohmann::ordered_json SchemaToJson(const R& record) {
    return SchemaToJson(SchemaOf<R>(), &record);
}

}  // namespace carrom

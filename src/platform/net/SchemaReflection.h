#pragma once
// The type reflection a room sends at join, and its comparison with a compiled-in
// state type: a mismatch would otherwise desynchronise decoding silently.
#include <string>
#include <string_view>

#include "platform/core/OpResult.h"
#include "platform/net/SchemaTypes.h"

namespace carrom {

struct ReflectionQuantized {
    double min = 0;
    double max = 0;
    std::uint8_t bits = 0;
    std::uint8_t mode = 0;
};

struct ReflectionField {
    std::string name;
    std::string type;
    double referencedType = -1;
    std::string childPrimitive;
    ReflectionQuantized quantized;
};

struct ReflectionType {
    double id = -1;
    double extendsId = -1;
    SchemaArray<ReflectionField> fields;
};

struct Reflection {
    SchemaArray<ReflectionType> types;
    double rootType = 0;
};

CARROM_SCHEMA(ReflectionQuantized, MakeField(0, "min", &ReflectionQuantized::min, WireKind::Float64),
              MakeField(1, "max", &ReflectionQuantized::max, WireKind::Float64),
              MakeField(2, "bits", &ReflectionQuantized::bits),
              MakeField(3, "mode", &ReflectionQuantized::mode))
CARROM_SCHEMA(ReflectionField, MakeField(0, "name", &ReflectionField::name),
              MakeField(1, "type", &ReflectionField::type),
              MakeField(2, "referencedType", &ReflectionField::referencedType),
              MakeField(3, "childPrimitive", &ReflectionField::childPrimitive),
              MakeField(4, "quantized", &ReflectionField::quantized))
CARROM_SCHEMA(ReflectionType, MakeField(0, "id", &ReflectionType::id),
              MakeField(1, "extendsId", &ReflectionType::extendsId),
              MakeField(2, "fields", &ReflectionType::fields))
CARROM_SCHEMA(Reflection, MakeField(0, "types", &Reflection::types),
              MakeField(1, "rootType", &Reflection::rootType))

// Decodes reflection bytes and checks that `expected` matches the room's root type
// field by field (index, name, wire type, nested types). The message names the first difference.
OpResult CheckReflection(std::string_view reflectionBytes, const SchemaType& expected);

}  // namespace carrom

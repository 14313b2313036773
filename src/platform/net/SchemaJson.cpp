/*
 * SchemaToJson walks a record's fields in wire order and recurses for nested records, while
 * CollectionJson converts arrays and maps and calls back into SchemaToJson for record elements.
 * Primitives pass through a WireValue to PrimitiveJson, which picks the JSON type from the wire
 * kind.
 */
#include "platform/net/SchemaJson.h"

#include <cmath>

namespace carrom {

namespace {
nlohmann::ordered_json PrimitiveJson(WireKind kind, const WireValue& v) {
    switch (kind) {
        case WireKind::String:
            return v.text;
        case WireKind::Boolean:
            return v.boolean;
        // The 64-bit kinds use their exact members, because number would round integers beyond
        // 2^53.
        case WireKind::Int64:
            return v.i64;
        case WireKind::UInt64:
            return v.u64;
        default:
            break;
    }
    // The narrower integers land here too, since LoadWire fills number for them. The finite and
    // range tests come before the cast, which is undefined for values an int64 cannot hold: 3.0
    // prints as 3, 2.5 stays 2.5, and NaN falls through to null.
    double d = v.number;
    // What a JavaScript peer prints: integral values without a fraction.
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) <= 9007199254740991.0)
        return static_cast<std::int64_t>(d);
    if (!std::isfinite(d)) return nullptr;
    return d;
}

nlohmann::ordered_json CollectionJson(const SchemaCollection& c) {
    const SchemaType* element = c.ElementType();
    auto item = [&](const SchemaCollection::Slot& s) -> nlohmann::ordered_json {
        // A hole becomes null, so later array elements keep their positions.
        if (!s.value) return nullptr;
        if (element) return SchemaToJson(*element, s.value.get());
        WireValue v;
        c.LoadPrimitive(s.value.get(), v);
        return PrimitiveJson(c.ElementKind(), v);
    };
    if (c.IsMap()) {
        auto out = nlohmann::ordered_json::object();
        for (size_t i = 0; i < c.Slots().size(); ++i) out[c.Keys()[i]] = item(c.Slots()[i]);
        return out;
    }
    auto out = nlohmann::ordered_json::array();
    for (auto& s : c.Slots()) out.push_back(item(s));
    return out;
}
}  // namespace

nlohmann::ordered_json SchemaToJson(const SchemaType& type, const void* record) {
    auto out = nlohmann::ordered_json::object();
    void* mutableRecord = const_cast<void*>(record);  // accessors are shared with the decoder
    for (const SchemaField& f : type.fields) {
        if (IsPrimitive(f.kind)) {
            WireValue v;
            f.access->Load(record, v);
            out[f.name] = PrimitiveJson(f.kind, v);
        } else if (f.kind == WireKind::Ref) {
            out[f.name] = SchemaToJson(*f.type, f.access->Nested(mutableRecord));
        } else {
            out[f.name] = CollectionJson(*f.access->Collection(mutableRecord));
        }
    }
    return out;
}

}  // namespace carrom

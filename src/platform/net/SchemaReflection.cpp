/*
 * Decodes a type description with a SchemaDecoder and checks it against a compiled-in schema.
 * CheckReflection finds the root type, then Compare walks both sides in parallel, using Flatten to
 * line up inherited fields and FindType to follow type ids. An empty string from Compare means a
 * match; otherwise the first difference travels back up the recursion and becomes the error
 * message.
 */
#include "platform/net/SchemaReflection.h"

#include <fmt/format.h>

#include <vector>

#include "platform/net/SchemaDecoder.h"

namespace carrom {

namespace {
// Bounds both the ancestor chain and the record nesting: depths 0 to 16 pass and 17 fails. Without
// it, two types that extend each other would recurse without end.
constexpr int MaxTypeDepth = 16;

// Ids are compared as doubles, the type they are decoded into. If an id occurs twice, the first
// entry wins.
const ReflectionType* FindType(const Reflection& r, double id) {
    for (const ReflectionType& t : r.types)
        if (t.id == id) return &t;
    return nullptr;
}

// Fields of a type with its ancestors' fields first, as the wire indexes them.
bool Flatten(const Reflection& r, const ReflectionType& t, std::vector<const ReflectionField*>& out,
             int depth) {
    if (depth > MaxTypeDepth) return false;
    // A negative id, such as the default -1, means no parent, and a type that names itself is
    // treated the same way. An unknown parent contributes no fields.
    if (t.extendsId >= 0 && t.extendsId != t.id) {
        if (const ReflectionType* parent = FindType(r, t.extendsId))
            if (!Flatten(r, *parent, out, depth + 1)) return false;
    }
    for (const ReflectionField& f : t.fields) out.push_back(&f);
    return true;
}

std::string Compare(const Reflection& r, const ReflectionType& theirs, const SchemaType& ours, int depth) {
    if (depth > MaxTypeDepth) return fmt::format("{}: types nest too deeply", ours.name);
    std::vector<const ReflectionField*> fields;
    if (!Flatten(r, theirs, fields, 0)) return fmt::format("{}: inheritance too deep", ours.name);
    // Equal counts are what make indexing both lists with the same i valid below.
    if (fields.size() != ours.fields.size())
        return fmt::format("{}: the room has {} fields, we have {}", ours.name, fields.size(),
                           ours.fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        const ReflectionField& tf = *fields[i];
        const SchemaField& of = ours.fields[i];
        if (tf.name != of.name)
            return fmt::format("{} field {}: the room has \"{}\", we have \"{}\"", ours.name, i, tf.name,
                               of.name);
        if (tf.type != WireKindName(of.kind))
            return fmt::format("{}.{}: the room has type {}, we have {}", ours.name, of.name, tf.type,
                               WireKindName(of.kind));
        // Null for primitives and for collections of primitives; otherwise the record type of the
        // field or of its elements.
        const SchemaType* nested =
            of.kind == WireKind::Ref ? of.type : (IsPrimitive(of.kind) ? nullptr : of.type);
        if (!IsPrimitive(of.kind) && !nested) {
            if (tf.childPrimitive != WireKindName(of.elementKind))
                return fmt::format("{}.{}: the room holds {}, we hold {}", ours.name, of.name,
                                   tf.childPrimitive, WireKindName(of.elementKind));
            continue;
        }
        if (nested) {
            // Records are matched by shape alone, so a difference in type names cannot be reported
            // here.
            const ReflectionType* child = FindType(r, tf.referencedType);
            if (!child) return fmt::format("{}.{}: the room names an unknown type", ours.name, of.name);
            std::string diff = Compare(r, *child, *nested, depth + 1);
            if (!diff.empty()) return diff;
        }
    }
    return {};
}
}  // namespace

OpResult CheckReflection(std::string_view reflectionBytes, const SchemaType& expected) {
    Reflection reflection;
    // The decoder writes through this pointer, so reflection is declared first and outlives it.
    SchemaDecoder decoder(SchemaOf<Reflection>(), &reflection);
    OpResult decoded = decoder.Apply(reflectionBytes);
    if (!decoded.ok) return OpResult::Fail("bad type reflection: " + decoded.message);
    const ReflectionType* root = FindType(reflection, reflection.rootType);
    if (!root) return OpResult::Fail("type reflection without its root type");
    std::string diff = Compare(reflection, *root, expected, 0);
    if (!diff.empty()) return OpResult::Fail("state schema mismatch: " + diff);
    return OpResult::Ok();
}

}  // namespace carrom

/*
 * Applies a room's state bytes to compiled-in records and their collections. Apply reads operation
 * after operation; a switch marker names, by reference id, the structure that the next ones
 * change, starting from the root, id 0. The reference table tells where each id's data lives:
 * inside its parent record (byValue) or in an object the entry owns. Instances whose count falls
 * to zero wait in _deleted and arrays with emptied slots in _holes, so ids and indices hold still
 * until a switch or the end of the bytes. Reset clears the record and these tables together, as
 * they must agree.
 */
#include "platform/net/SchemaDecoder.h"

#include <algorithm>

#include <fmt/format.h>

namespace carrom {

namespace {
constexpr std::uint8_t SwitchToStructure = 0xff;
constexpr std::uint8_t TypeIdMarker = 0xd5;

// REPLACE (0x00), MOVE (0x20) and MOVE_AND_ADD (0xa0) need no case of their own: they are
// told apart from the others by their ADD and DELETE bits alone.
constexpr std::uint8_t OpAdd = 0x80;
constexpr std::uint8_t OpDelete = 0x40;
// Both bits set, so HasAdd and HasDelete are both true for it. 0x60 has just the DELETE bit and
// 0x81 just the ADD bit, while 0x0a, 0x0f and 0x21 have neither and must be compared whole.
constexpr std::uint8_t OpDeleteAndAdd = 0xc0;
constexpr std::uint8_t OpClear = 0x0a;
constexpr std::uint8_t OpReverse = 0x0f;
constexpr std::uint8_t OpDeleteByRefId = 0x21;
constexpr std::uint8_t OpDeleteAndMove = 0x60;
constexpr std::uint8_t OpAddByRefId = 0x81;

// Collection element structures nest only through compiled-in types; this is far beyond them.
constexpr int MaxDepth = 64;

bool HasAdd(std::uint8_t op) {
    return (op & OpAdd) == OpAdd;
}
bool HasDelete(std::uint8_t op) {
    return (op & OpDelete) == OpDelete;
}
}  // namespace

// Closes the gaps in place and keeps the order: A, empty, B becomes A, B. Map keys move in step
// with their slots; an array has no keys, so that part is skipped.
void SchemaCollection::Compact() {
    size_t w = 0;
    for (size_t i = 0; i < _slots.size(); ++i) {
        if (!_slots[i].value) continue;
        // Until the first gap both indices are equal, and moving a slot onto itself could lose its
        // value.
        if (w != i) {
            _slots[w] = std::move(_slots[i]);
            if (!_keys.empty()) _keys[w] = std::move(_keys[i]);
        }
        ++w;
    }
    _slots.resize(w);
    if (!_keys.empty()) _keys.resize(w);
}

std::string_view WireKindName(WireKind kind) {
    switch (kind) {
        case WireKind::String:
            return "string";
        case WireKind::Number:
            return "number";
        case WireKind::Boolean:
            return "boolean";
        case WireKind::Int8:
            return "int8";
        case WireKind::UInt8:
            return "uint8";
        case WireKind::Int16:
            return "int16";
        case WireKind::UInt16:
            return "uint16";
        case WireKind::Int32:
            return "int32";
        case WireKind::UInt32:
            return "uint32";
        case WireKind::Int64:
            return "int64";
        case WireKind::UInt64:
            return "uint64";
        case WireKind::Float32:
            return "float32";
        case WireKind::Float64:
            return "float64";
        case WireKind::Ref:
            return "ref";
        case WireKind::Array:
            return "array";
        case WireKind::Map:
            return "map";
    }
    // Reached only by a value outside the enum.
    return "?";
}

// The root may not be constructed yet (a member of the decoder's owner): only remember it.
SchemaDecoder::SchemaDecoder(const SchemaType& rootType, void* root) : _rootType(rootType), _root(root) {
    ResetRefs();
}

// Unlike the constructor, this writes to the root record, so the record must be fully constructed
// by now.
void SchemaDecoder::Reset() {
    _rootType.reset(_root);
    ResetRefs();
}

// Returns the existing entry if there is one. Entries are held by pointer, so a Ref keeps its
// address when the vector grows, which Apply relies on. The vector at least doubles, up to
// DenseIds: with 8 places, id 8 makes it 16. A negative id turns into a large unsigned one and
// falls outside the dense range.
SchemaDecoder::Ref& SchemaDecoder::RefTable::Add(std::int32_t id) {
    if (Ref* existing = Find(id)) return *existing;
    ++_size;
    if (static_cast<std::uint32_t>(id) < DenseIds) {
        if (static_cast<std::uint32_t>(id) >= _dense.size())
            _dense.resize(std::min<size_t>(DenseIds, std::max<size_t>(size_t(id) + 1, _dense.size() * 2)));
        return *(_dense[id] = std::make_unique<Ref>());
    }
    return *(_sparse[id] = std::make_unique<Ref>());
}

void SchemaDecoder::RefTable::Erase(std::int32_t id) {
    // Tests the current size, not DenseIds: an id in the dense range but past the end is in
    // neither container, and the sparse erase then removes nothing.
    if (static_cast<std::uint32_t>(id) < _dense.size()) {
        if (_dense[id]) --_size;
        _dense[id].reset();
    } else if (_sparse.erase(id)) {
        --_size;
    }
}

void SchemaDecoder::RefTable::Clear() {
    _dense.clear();
    _sparse.clear();
    _size = 0;
}

void SchemaDecoder::ResetRefs() {
    _refs.Clear();
    // Tells a holder of a Ref pointer that it may be gone and has to be looked up again.
    ++_erased;
    _deleted.clear();
    _holes.clear();
    Ref& root = _refs.Add(0);
    root.obj = _root;
    root.type = &_rootType;
    root.byValue = true;
    root.count = 1;
    // One place per field for the id bound to it; -1 means none.
    root.children.assign(_rootType.fields.size(), -1);
}

// Keeps the first message, so a general failure reported further out does not hide the exact
// cause. The false result lets callers write `return Fail(...)`.
bool SchemaDecoder::Fail(const char* why, size_t at) {
    if (_error.empty()) _error = fmt::format("{} at byte {}", why, at);
    return false;
}

OpResult SchemaDecoder::Apply(std::string_view bytes) {
    ByteReader r(bytes);
    _error.clear();
    // The structure the operations apply to, resolved once per switch. Its entry stays put
    // while others are added; an erase (a dropped child) re-resolves it, in case it went too.
    std::int32_t currentId = 0;
    Ref* current = _refs.Find(0);
    bool ok = true;
    while (ok && !r.AtEnd()) {
        if (r.Peek() == SwitchToStructure) {
            r.Skip(1);
            // Operations on one array use positions that still count its emptied slots, so the
            // gaps close only when the bytes leave that structure.
            CompactPending();
            std::int32_t next;
            if (!r.Index(next)) {
                ok = Fail("bad reference id", r.Position());
                break;
            }
            Ref* found = _refs.Find(next);
            if (!found || !found->obj) {
                // The peer refers to something we never had: skip to the next known structure.
                SkipToKnown(r);
                // The reader now stands on a marker for a known structure or at the end, so no
                // operation is applied without a target.
                current = nullptr;
                continue;
            }
            currentId = next;
            current = found;
            continue;
        }
        if (!current) {
            ok = Fail("operation outside any structure", r.Position());
            break;
        }
        if (!current->collection) {
            ok = DecodeRecordOps(r, currentId, current);
        } else {
            std::uint64_t erased = _erased;
            auto& c = *static_cast<SchemaCollection*>(current->obj);
            ok = c.IsMap() ? DecodeMapOp(r, c) : DecodeArrayOp(r, c);
            // The operation may have dropped the very structure it belongs to. The lookup then
            // gives null, and the next byte has to be a switch.
            if (erased != _erased) current = _refs.Find(currentId);
        }
    }
    // Runs after a failure too. Compacting comes first because _holes has raw pointers to
    // collections, and collecting can free the records that contain them.
    CompactPending();
    // Waiting until the end lets an instance move: a removal takes its count from 1 to 0 and
    // queues it, a later add brings it back to 1, and Collect then leaves it alone.
    CollectDeleted();
    if (!ok) return OpResult::Fail(_error.empty() ? "malformed state" : _error);
    return OpResult::Ok();
}

// The type of an unknown structure is not known, so neither are the lengths of its operations, and
// the search goes byte by byte. A 0xff can also be plain data, so it counts as a marker only if a
// known id follows. The reader is left on the marker for Apply to read.
void SchemaDecoder::SkipToKnown(ByteReader& r) {
    while (!r.AtEnd()) {
        if (r.Peek() == SwitchToStructure) {
            size_t at = r.Position();
            r.Skip(1);
            std::int32_t id;
            Ref* ref = r.Index(id) ? _refs.Find(id) : nullptr;
            bool known = ref && ref->obj;
            r.Seek(at);
            if (known) return;
        }
        r.Skip(1);
    }
}

// ---- records ----

bool SchemaDecoder::DecodeRecordOps(ByteReader& r, std::int32_t refId, Ref*& ref) {
    // A record's primitive fields are most of a patch: they loop here, the rest goes through
    // DecodeRecordRef. Nothing a primitive does can drop a reference.
    const SchemaType* type = ref->type;
    void* record = ref->obj;
    while (!r.AtEnd() && r.Peek() != SwitchToStructure) {
        size_t at = r.Position();
        // Peeked, not consumed, because DecodeRecordRef reads the same byte again.
        std::uint8_t b = r.Here()[0];
        // The top two bits are the operation and the low six the field index: 0x82 is an ADD of
        // field 2.
        const SchemaField* field = type->Field(b & 0x3f);
        if (!field) return Fail("unknown field", at);
        if (!IsPrimitive(field->kind)) {
            std::uint64_t erased = _erased;
            if (!DecodeRecordRef(r, refId, *ref, *field)) return false;
            if (erased != _erased) {
                // The record itself went with the dropped child; Apply sees the null and expects a
                // switch next.
                if (!(ref = _refs.Find(refId))) return true;
                type = ref->type;
                record = ref->obj;
            }
            continue;
        }
        r.Skip(1);
        // Compares both bits, so DELETE_AND_ADD (0xc0) goes on to read the value that follows it.
        if ((b & 0xc0) == OpDelete) {
            field->access->Reset(record);
            continue;
        }
        bool read = field->kind == WireKind::Number ? r.Number(_value) : r.Primitive(field->kind, _value);
        if (!read) return Fail("bad field value", at);
        field->access->Store(record, _value);
    }
    return true;
}

bool SchemaDecoder::DecodeRecordRef(ByteReader& r, std::int32_t refId, Ref& ref, const SchemaField& field) {
    size_t at = r.Position();
    std::uint8_t b = 0;
    r.U8(b);
    std::uint8_t op = b & 0xc0;
    // A plain delete has no reference id after it, so nothing more is read.
    if (op == OpDelete) {
        DropByValue(refId, field);
        return true;
    }
    std::int32_t child;
    if (!r.Index(child)) return Fail("bad reference id", at);
    if (field.kind == WireKind::Ref && !r.AtEnd() && r.Peek() == TypeIdMarker) {
        // A subclass instance; our records have none, so the type id only has to be well formed.
        r.Skip(1);
        std::int32_t typeId;
        if (!r.Index(typeId)) return Fail("bad type id", at);
    }
    if (field.kind == WireKind::Ref && !HasAdd(op)) {
        // A replace names an instance we must already hold in this very place.
        if (ref.children[field.index] == child) return true;
        // An id we do not hold is ignored and the field keeps its present content.
        if (!_refs.Find(child)) return true;
        return Fail("reference moved between fields", at);
    }
    return BindByValue(refId, field, child) || Fail("reference reused", at);
}

// Null means the table is full. Callers check first that the id is unused, since Add would hand
// back the existing entry.
SchemaDecoder::Ref* SchemaDecoder::NewRef(std::int32_t refId) {
    if (_refs.Size() >= MaxReferences) return nullptr;
    return &_refs.Add(refId);
}

// Ties an id to storage inside the parent record. Such storage has one place, so an id already in
// use elsewhere is refused.
bool SchemaDecoder::BindByValue(std::int32_t parentId, const SchemaField& field, std::int32_t refId) {
    Ref* parent = _refs.Find(parentId);
    std::int32_t old = parent->children[field.index];
    if (old == refId) return true;  // the same instance again (a join's first patch repeats additions)
    if (_refs.Find(refId)) return false;
    // The old child uses the same storage, so its entry and references have to go before the new
    // one is set up there.
    DropByValue(parentId, field);
    Ref* child = NewRef(refId);
    if (!child) return false;
    void* record = parent->obj;
    child->byValue = true;
    child->count = 1;
    if (field.kind == WireKind::Ref) {
        child->obj = field.access->Nested(record);
        child->type = field.type;
        child->children.assign(field.type->fields.size(), -1);
        field.type->reset(child->obj);
    } else {
        auto* c = field.access->Collection(record);
        c->ClearAll();
        child->obj = c;
        // Apply goes by this flag to choose between record and collection operations.
        child->collection = true;
    }
    parent->children[field.index] = refId;
    return true;
}

void SchemaDecoder::DropByValue(std::int32_t parentId, const SchemaField& field) {
    Ref& parent = *_refs.Find(parentId);
    // The link is cut before anything is collected, so the parent no longer names the dropped id.
    std::int32_t old = std::exchange(parent.children[field.index], -1);
    void* record = parent.obj;
    if (Ref* child = old >= 0 ? _refs.Find(old) : nullptr) {
        // Collect ignores entries with a positive count, and this one is dropped whatever its
        // count. It must run before the storage is cleared below, because it finds the elements to
        // release in the slots.
        child->count = 0;
        Collect(old, 0);
    }
    if (field.kind == WireKind::Ref) {
        field.type->reset(field.access->Nested(record));
    } else if (auto* c = field.access->Collection(record)) {
        c->ClearAll();
    }
}

// ---- collections ----

bool SchemaDecoder::ReadElement(ByteReader& r, std::uint8_t op, SchemaCollection& c,
                                const SchemaCollection::Slot* previous, SchemaCollection::Slot& out,
                                bool& present) {
    size_t at = r.Position();
    // True with `present` still false means the bytes were well formed but name an instance we do
    // not hold; callers then store nothing.
    present = false;
    if (IsPrimitive(c.ElementKind())) {
        WireValue v;
        if (!r.Primitive(c.ElementKind(), v)) return Fail("bad element value", at);
        out.value = c.MakePrimitive(v);
        out.refId = -1;
        present = true;
        return true;
    }
    std::int32_t id;
    if (!r.Index(id)) return Fail("bad reference id", at);
    Ref* ref = _refs.Find(id);
    if (!HasAdd(op)) {
        // Without the ADD bit no instance is created: the id must belong to one held by its own
        // pointer, not to storage inside a record.
        if (!ref || !ref->owner) return true;
        if (ref->type != c.ElementType()) return Fail("element of another type", at);
        out.value = ref->owner;
        out.refId = id;
        present = true;
        return true;
    }
    if (!r.AtEnd() && r.Peek() == TypeIdMarker) {
        r.Skip(1);
        std::int32_t typeId;
        if (!r.Index(typeId)) return Fail("bad type id", at);
    }
    if (!ref) {
        ref = NewRef(id);
        if (!ref) return Fail("too many references", at);
        const SchemaType* type = c.ElementType();
        ref->owner = type->make();
        ref->obj = ref->owner.get();
        ref->type = type;
        ref->children.assign(type->fields.size(), -1);
    } else if (!ref->owner || ref->type != c.ElementType()) {
        return Fail("reference reused", at);
    }
    // Adding the instance that already sits in the slot is not a second reference. DELETE_AND_ADD
    // counts it anyway, because the caller has just released it: 1 to 0, then back to 1.
    bool same = previous && previous->value == ref->owner;
    AddRef(id, !same || op == OpDeleteAndAdd);
    out.value = ref->owner;
    out.refId = id;
    present = true;
    return true;
}

bool SchemaDecoder::DecodeMapOp(ByteReader& r, SchemaCollection& c) {
    size_t at = r.Position();
    std::uint8_t op = 0;
    r.U8(op);
    if (op == OpClear) {
        // Has to come before ClearAll, as the reference ids are read from the slots.
        ReleaseSlots(c);
        c.ClearAll();
        return true;
    }
    std::int32_t index;
    if (!r.Index(index)) return Fail("bad map index", at);
    // Only operations with the ADD bit carry the key; the table remembers it for the others. An
    // ADD of index 3 with key "p1" stores that pair, and a later replace of index 3 finds "p1"
    // here.
    auto& table = c.IndexTable();
    auto entry =
        std::find_if(table.begin(), table.end(), [&](auto& e) { return e.first == std::uint32_t(index); });
    std::string key;
    bool haveKey = false;
    if (HasAdd(op)) {
        if (!r.String(key)) return Fail("bad map key", at);
        if (entry != table.end())
            entry->second = key;
        else if (table.size() >= MaxCollectionSize)
            return Fail("map too large", at);
        else
            table.emplace_back(std::uint32_t(index), key);
        haveKey = true;
    } else if (entry != table.end()) {
        key = entry->second;
        haveKey = true;
    }

    auto& keys = c.Keys();
    auto& slots = c.Slots();
    // Without a key the position is one past the end, which counts as not present.
    size_t pos = haveKey ? size_t(std::find(keys.begin(), keys.end(), key) - keys.begin()) : keys.size();
    bool exists = pos < keys.size();
    // A copy, because the slot may be erased below while its id and value are still needed.
    SchemaCollection::Slot previous = exists ? slots[pos] : SchemaCollection::Slot{};

    bool released = false;
    if (HasDelete(op)) {
        if (previous.refId >= 0) RemoveRef(previous.refId);
        released = true;
        // DELETE_AND_ADD keeps the slot, so the new value takes the same place in the map's order.
        if (op != OpDeleteAndAdd && exists) {
            keys.erase(keys.begin() + long(pos));
            slots.erase(slots.begin() + long(pos));
            exists = false;
            // Matches by key, so that no index is left pointing at the removed entry.
            table.erase(std::remove_if(table.begin(), table.end(), [&](auto& e) { return e.second == key; }),
                        table.end());
        }
    }
    if (op == OpDelete) return true;

    SchemaCollection::Slot value;
    bool present;
    if (!ReadElement(r, op, c, exists ? &previous : nullptr, value, present)) return false;
    // Tested after the element has been read, so the reader already stands on the next operation.
    if (!present || !haveKey) return true;
    if (exists) {
        // The replaced instance loses its reference, unless the delete step took it already or the
        // same instance is stored again.
        if (!released && previous.refId >= 0 && previous.value != value.value) RemoveRef(previous.refId);
        slots[pos] = std::move(value);
    } else {
        if (slots.size() >= MaxCollectionSize) return Fail("map too large", at);
        keys.push_back(key);
        slots.push_back(std::move(value));
    }
    return true;
}

bool SchemaDecoder::DecodeArrayOp(ByteReader& r, SchemaCollection& c) {
    size_t at = r.Position();
    std::uint8_t op = 0;
    r.U8(op);
    auto& slots = c.Slots();
    if (op == OpClear) {
        ReleaseSlots(c);
        c.ClearAll();
        return true;
    }
    if (op == OpReverse) {
        std::reverse(slots.begin(), slots.end());
        return true;
    }
    std::int32_t index = 0;
    if (op == OpDeleteByRefId) {
        std::int32_t id;
        if (!r.Index(id)) return Fail("bad reference id", at);
        Ref* ref = _refs.Find(id);
        if (!ref) return true;  // already gone for us
        std::shared_ptr<void> target = ref->owner;
        RemoveRef(id);
        for (auto& s : slots) {
            if (s.value && s.value == target) {
                // Emptied rather than erased, so that the indices of the operations that follow
                // still fit.
                s = {};
                _holes.push_back(&c);
                break;
            }
        }
        return true;
    }
    if (op == OpAddByRefId) {
        std::int32_t id;
        if (!r.Index(id)) return Fail("bad reference id", at);
        // Appends by default; if the instance is already in the array, its own position is used
        // instead.
        index = std::int32_t(slots.size());
        if (Ref* ref = _refs.Find(id)) {
            for (size_t i = 0; i < slots.size(); ++i)
                if (slots[i].value && slots[i].value == ref->owner) index = std::int32_t(i);
        }
    } else if (!r.Index(index)) {
        return Fail("bad array index", at);
    }
    // The cast turns a negative index into a huge one, so this refuses both ends of the range.
    if (size_t(index) >= MaxCollectionSize) return Fail("array index out of range", at);

    bool inRange = size_t(index) < slots.size();
    SchemaCollection::Slot previous = inRange ? slots[index] : SchemaCollection::Slot{};
    bool released = false;
    if (HasDelete(op)) {
        if (previous.refId >= 0) RemoveRef(previous.refId);
        released = true;
        if (op != OpDeleteAndAdd && inRange) {
            slots[index] = {};
            _holes.push_back(&c);
        }
    }
    if (op == OpDelete) return true;

    SchemaCollection::Slot value;
    bool present;
    if (!ReadElement(r, op, c, previous.value ? &previous : nullptr, value, present)) return false;
    if (!present) return true;
    // The same instance is already in place, so it must not be inserted a second time.
    if (previous.value && value.value == previous.value && op != OpDeleteAndMove) {
        if (inRange && !slots[index].value) slots[index] = std::move(value);  // re-added after a delete
        return true;
    }
    // ADD on an occupied slot shifts the rest up: adding X at 1 to A, B gives A, X, B. An emptied
    // slot is filled instead, by the last branch.
    if ((op == OpAdd || op == OpAddByRefId) && inRange && slots[index].value) {
        if (slots.size() >= MaxCollectionSize) return Fail("array too large", at);
        slots.insert(slots.begin() + index, std::move(value));  // an insert (unshift, splice)
    } else if (op == OpDeleteAndMove && inRange) {
        // The slot was emptied above and is now removed, then the value overwrites what moved into
        // its place. Moving C to 1 in A, B, C goes through A, empty, C to A, C and ends as A, C.
        slots.erase(slots.begin() + index);
        // When the removed slot was the last one, the index is now one past the end and the slot
        // has to be made again.
        if (size_t(index) >= slots.size()) slots.resize(size_t(index) + 1);
        slots[index] = std::move(value);
    } else {
        // An index past the end leaves empty slots before it: adding X at 3 to an array holding
        // just A leaves 1 and 2 empty until the array is compacted.
        if (size_t(index) > slots.size()) _holes.push_back(&c);
        if (size_t(index) >= slots.size()) slots.resize(size_t(index) + 1);
        SchemaCollection::Slot& slot = slots[index];
        if (!released && slot.refId >= 0 && slot.value != value.value) RemoveRef(slot.refId);
        slot = std::move(value);
    }
    return true;
}

// ---- reference counting ----

void SchemaDecoder::AddRef(std::int32_t refId, bool increment) {
    Ref* ref = _refs.Find(refId);
    if (ref && increment) ++ref->count;
}

// Queues at zero instead of erasing, so the entry can still be revived. An entry already at zero
// is not queued again by this, and the root is never released.
void SchemaDecoder::RemoveRef(std::int32_t refId) {
    Ref* ref = _refs.Find(refId);
    if (!ref || ref->count <= 0 || refId == 0) return;
    if (--ref->count <= 0) _deleted.push_back(refId);
}

void SchemaDecoder::ReleaseSlots(SchemaCollection& c) {
    for (auto& s : c.Slots())
        if (s.refId >= 0) RemoveRef(s.refId);
}

// Erases an unreferenced entry and releases what it holds. Children stored by value go with it at
// once, whatever their count; shared ones lose one reference and are queued if that was the last.
// A positive count means the instance was added again in the meantime.
void SchemaDecoder::Collect(std::int32_t refId, int depth) {
    Ref* found = _refs.Find(refId);
    if (!found || refId == 0 || found->count > 0 || depth > MaxDepth) return;
    Ref& ref = *found;
    if (ref.obj) {
        if (ref.collection) {
            auto* c = static_cast<SchemaCollection*>(ref.obj);
            for (auto& s : c->Slots()) {
                if (s.refId < 0) continue;
                RemoveRef(s.refId);
            }
        } else {
            for (std::int32_t child : ref.children) {
                if (child < 0) continue;
                Ref* c = _refs.Find(child);
                if (!c) continue;
                if (c->byValue) {
                    // Its storage dies with this record.
                    c->count = 0;
                    Collect(child, depth + 1);
                } else {
                    RemoveRef(child);
                }
            }
        }
    }
    _refs.Erase(refId);
    // Makes Apply and DecodeRecordOps look up the Ref pointers they hold again.
    ++_erased;
}

// Goes by index because RemoveRef may make the vector reallocate. An id listed twice is harmless,
// as its entry is gone the second time.
void SchemaDecoder::CollectDeleted() {
    // Collecting may release further references; the list grows while we walk it.
    for (size_t i = 0; i < _deleted.size(); ++i) Collect(_deleted[i], 0);
    _deleted.clear();
}

void SchemaDecoder::CompactPending() {
    // A collection may be listed several times; after the first pass there are no gaps left to
    // close.
    for (SchemaCollection* c : _holes) c->Compact();
    _holes.clear();
}

}  // namespace carrom

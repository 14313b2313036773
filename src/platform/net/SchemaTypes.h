/*
 * Turns ordinary C++ structs into tables that let untyped code read and write them through void
 * pointers. CARROM_SCHEMA builds one static SchemaType per record from SchemaField entries made by
 * MakeField, which deduces the wire kind from the member's C++ type and attaches a MemberAccess
 * that casts back to the record. Primitive values travel as a WireValue, filled by LoadWire and
 * consumed by AssignWire. Collections keep elements behind shared pointers in SchemaCollection,
 * and SchemaArray and SchemaMap add typed access on top. A void pointer must refer to exactly the
 * record type its schema was made for, since nothing checks the cast.
 */
#pragma once
// Compiled-in descriptions of synchronised room-state records: each record lists its
// fields with wire index, name and wire type, and the decoder writes through them.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace carrom {

// Wire types of the state encoding.
enum class WireKind : std::uint8_t {
    String,
    Number,
    Boolean,
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Float32,
    Float64,
    // Also serves as a marker: DefaultKindOf returns it for a type it does not recognise, and
    // MakeField reads it as "no override given".
    Ref,
    Array,
    Map
};

// The reflection's name of a wire type ("number", "ref", "array", ...).
std::string_view WireKindName(WireKind kind);
// Defined by exclusion, so a newly added kind counts as primitive unless it is listed here.
inline bool IsPrimitive(WireKind k) {
    return k != WireKind::Ref && k != WireKind::Array && k != WireKind::Map;
}

// One decoded primitive, before it is stored into a field of its C++ type.
struct WireValue {
    WireKind kind = WireKind::Number;
    double number = 0;     // every numeric kind, as the JavaScript peer sees it
    std::int64_t i64 = 0;  // exact value of the 64-bit integer kinds
    std::uint64_t u64 = 0;
    bool boolean = false;
    std::string text;
};

// The collection templates are declared this early because IsCollectionType is specialised on them
// before their definitions appear.
class SchemaCollection;
struct SchemaType;
template <typename T>
class SchemaArray;
template <typename T>
class SchemaMap;

// There is no general definition, so using a record that lacks a CARROM_SCHEMA fails at link time.
// Declare a nested or element record's schema before that of the record containing it, because a
// specialisation must precede its first use.
template <typename R>
const SchemaType& SchemaOf();  // specialised per record, see CARROM_SCHEMA below

// Typed access to one field of a record, erased behind a virtual interface.
class FieldAccess {
public:
    virtual ~FieldAccess() = default;
    virtual void Store(void* record, const WireValue& v) const = 0;  // primitive fields
    virtual void Load(const void* record, WireValue& v) const = 0;   // primitive fields
    virtual void Reset(void* record) const = 0;                      // back to the record's default
    virtual void* Nested(void* record) const = 0;                    // Ref fields
    virtual SchemaCollection* Collection(void* record) const = 0;    // Array and Map fields
};

// For a collection, a null type together with elementKind tells that the elements are primitives.
// The type pointer refers to a function-local static in SchemaOf, so it needs no owner.
struct SchemaField {
    int index = 0;
    std::string name;
    WireKind kind = WireKind::Number;
    WireKind elementKind = WireKind::Number;  // Array and Map: the element's kind
    const SchemaType* type = nullptr;         // Ref: the record; Array/Map of records: the element record
    // Shared because CARROM_SCHEMA passes the fields in an initializer list, whose entries are
    // copied into the vector; the copies then refer to one accessor.
    std::shared_ptr<const FieldAccess> access;
};

struct SchemaType {
    std::string name;
    // Lookup goes by position and nothing sorts the list by SchemaField::index, so MakeField
    // entries must be listed from 0 upwards without gaps. With entries numbered 0 and 2, Field(1)
    // would return the one numbered 2.
    std::vector<SchemaField> fields;  // position == wire index
    // Creates a default record on the heap, for elements that do not live inside a parent.
    std::shared_ptr<void> (*make)() = nullptr;
    // Restores the defaults in place, so pointers to the record itself stay valid.
    void (*reset)(void*) = nullptr;
    // Returns null for a negative index or one past the end, so an index read from input can be
    // tested through the result.
    const SchemaField* Field(int index) const {
        return index >= 0 && index < static_cast<int>(fields.size()) ? &fields[index] : nullptr;
    }
};

// A collection of the state (array or map), erased for the decoder. Elements are held
// by shared pointers so that a record keeps its address while the decoder refers to it,
// and so that an element moved within one patch survives its removal.
class SchemaCollection {
public:
    struct Slot {
        std::shared_ptr<void> value;  // empty = a hole left by a deletion within a patch
        // Stays -1 for elements added in code through push_back or Set.
        std::int32_t refId = -1;      // reference id of a record element
    };
    virtual ~SchemaCollection() = default;
    virtual bool IsMap() const = 0;
    virtual WireKind ElementKind() const = 0;
    virtual const SchemaType* ElementType() const = 0;
    // The typed versions return null when the elements are records; those are created through
    // SchemaType::make instead.
    virtual std::shared_ptr<void> MakePrimitive(const WireValue& v) const = 0;
    virtual void LoadPrimitive(const void* element, WireValue& v) const = 0;

    std::vector<Slot>& Slots() { return _slots; }
    const std::vector<Slot>& Slots() const { return _slots; }
    // Map only: entry keys, parallel to the slots, and the wire index → key table.
    std::vector<std::string>& Keys() { return _keys; }
    const std::vector<std::string>& Keys() const { return _keys; }
    std::vector<std::pair<std::uint32_t, std::string>>& IndexTable() { return _indexToKey; }

    void Compact();
    // The three vectors are emptied together because slots and keys are parallel and the index
    // table refers to those keys. An element is destroyed here unless another shared pointer still
    // holds it.
    void ClearAll() {
        _slots.clear();
        _keys.clear();
        _indexToKey.clear();
    }

protected:
    std::vector<Slot> _slots;
    std::vector<std::string> _keys;
    std::vector<std::pair<std::uint32_t, std::string>> _indexToKey;
};

namespace detail {
template <typename T>
struct IsCollectionType : std::false_type {};
template <typename T>
struct IsCollectionType<SchemaArray<T>> : std::true_type {};
template <typename T>
struct IsCollectionType<SchemaMap<T>> : std::true_type {};

// Anything that is neither a primitive nor a collection is a record with a CARROM_SCHEMA.
template <typename T>
struct IsRecordType {
    // Works by exclusion, so an enum or a pointer also counts as a record and would then need its
    // own SchemaOf.
    static constexpr bool value =
        !std::is_arithmetic_v<T> && !std::is_same_v<T, std::string> && !IsCollectionType<T>::value;
};

// Matches exact types rather than widths: char is distinct from both int8_t and uint8_t, so it
// ends at Ref and MakeField rejects it.
template <typename T>
constexpr WireKind DefaultKindOf() {
    if constexpr (std::is_same_v<T, std::string>)
        return WireKind::String;
    else if constexpr (std::is_same_v<T, bool>)
        return WireKind::Boolean;
    else if constexpr (std::is_same_v<T, double>)
        return WireKind::Number;
    else if constexpr (std::is_same_v<T, float>)
        return WireKind::Float32;
    else if constexpr (std::is_same_v<T, std::int8_t>)
        return WireKind::Int8;
    else if constexpr (std::is_same_v<T, std::uint8_t>)
        return WireKind::UInt8;
    else if constexpr (std::is_same_v<T, std::int16_t>)
        return WireKind::Int16;
    else if constexpr (std::is_same_v<T, std::uint16_t>)
        return WireKind::UInt16;
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return WireKind::Int32;
    else if constexpr (std::is_same_v<T, std::uint32_t>)
        return WireKind::UInt32;
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return WireKind::Int64;
    else if constexpr (std::is_same_v<T, std::uint64_t>)
        return WireKind::UInt64;
    else
        return WireKind::Ref;
}

// Sets kind and the members that belong to T, leaving the others as they were, so a reused
// WireValue may still hold older text or numbers. For 64-bit integers number is a rounded
// companion: 9007199254740993 is kept exactly in i64, while number becomes 9007199254740992.
template <typename T>
void LoadWire(const T& src, WireValue& v) {
    v.kind = DefaultKindOf<T>();
    if constexpr (std::is_same_v<T, std::string>)
        v.text = src;
    else if constexpr (std::is_same_v<T, bool>)
        v.boolean = src;
    else if constexpr (std::is_same_v<T, std::int64_t>)
        v.i64 = src, v.number = static_cast<double>(src);
    else if constexpr (std::is_same_v<T, std::uint64_t>)
        v.u64 = src, v.number = static_cast<double>(src);
    else if constexpr (std::is_arithmetic_v<T>)
        v.number = static_cast<double>(src);
}

// The destination's C++ type, not v.kind, selects the member that is read. Integers of up to 32
// bits come from i64 and not from number, so code that fills a WireValue for storing must set i64
// for them too; the cast then narrows without a range check.
template <typename T>
void AssignWire(T& dst, const WireValue& v) {
    if constexpr (std::is_same_v<T, std::string>)
        dst = v.text;
    else if constexpr (std::is_same_v<T, bool>)
        dst = v.boolean;
    else if constexpr (std::is_same_v<T, std::int64_t>)
        dst = v.i64;
    else if constexpr (std::is_same_v<T, std::uint64_t>)
        dst = v.u64;
    else if constexpr (std::is_floating_point_v<T>)
        dst = static_cast<T>(v.number);
    else
        dst = static_cast<T>(v.i64);
}
}  // namespace detail

// The element plumbing that arrays and maps of one element type share.
template <typename T>
class TypedCollection : public SchemaCollection {
public:
    WireKind ElementKind() const override { return detail::DefaultKindOf<T>(); }
    // Null tells callers that the elements are primitives, to be handled through MakePrimitive and
    // LoadPrimitive.
    const SchemaType* ElementType() const override {
        if constexpr (detail::IsRecordType<T>::value)
            return &SchemaOf<T>();
        else
            return nullptr;
    }
    std::shared_ptr<void> MakePrimitive(const WireValue& v) const override {
        if constexpr (detail::IsRecordType<T>::value)
            return nullptr;
        else {
            // Allocates a new element on each call instead of writing into an old one. The
            // conversion to shared_ptr<void> keeps the deleter for T.
            auto p = std::make_shared<T>();
            detail::AssignWire(*p, v);
            return p;
        }
    }
    void LoadPrimitive(const void* element, WireValue& v) const override {
        // The branch is discarded at compile time for records, which leaves v untouched.
        if constexpr (!detail::IsRecordType<T>::value) detail::LoadWire(*static_cast<const T*>(element), v);
    }
};

// Array of primitives or records, in server order.
template <typename T>
class SchemaArray : public TypedCollection<T> {
public:
    using typename TypedCollection<T>::Slot;

protected:
    using TypedCollection<T>::_slots;
    using TypedCollection<T>::_keys;
    using TypedCollection<T>::ClearAll;

public:
    SchemaArray() = default;
    SchemaArray(const SchemaArray& o) { CopyFrom(o); }
    SchemaArray& operator=(const SchemaArray& o) {
        // CopyFrom clears the destination before reading the source, so self-assignment would lose
        // the contents without this test.
        if (this != &o) CopyFrom(o);
        return *this;
    }
    SchemaArray(SchemaArray&&) noexcept = default;
    SchemaArray& operator=(SchemaArray&&) noexcept = default;

    bool IsMap() const override { return false; }

    size_t size() const { return _slots.size(); }
    bool empty() const { return _slots.empty(); }
    // There is no bounds check and no check for a hole; the index must be below size() and the
    // slot must hold a value.
    T& operator[](size_t i) { return *static_cast<T*>(_slots[i].value.get()); }
    const T& operator[](size_t i) const { return *static_cast<const T*>(_slots[i].value.get()); }
    // The element gets its own allocation, so references to elements survive growth of the slot
    // vector, although iterators into that vector do not.
    void push_back(T v) { _slots.push_back({std::make_shared<T>(std::move(v)), -1}); }
    void clear() { ClearAll(); }

    // One template serves both forms: S is the slot type and V the element type, each const for a
    // const array. Dereferencing steps through the slot to the element, so holes must be gone
    // before iterating.
    template <typename S, typename V>
    class Iter {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::remove_const_t<V>;
        using difference_type = std::ptrdiff_t;
        using pointer = V*;
        using reference = V&;
        // Forward iterators have to be default-constructible.
        Iter() = default;
        Iter(S* s) : _s(s) {}
        Iter operator++(int) {
            Iter old = *this;
            ++_s;
            return old;
        }
        V& operator*() const { return *static_cast<V*>(_s->value.get()); }
        V* operator->() const { return static_cast<V*>(_s->value.get()); }
        Iter& operator++() {
            ++_s;
            return *this;
        }
        bool operator!=(const Iter& o) const { return _s != o._s; }
        bool operator==(const Iter& o) const { return _s == o._s; }

    private:
        S* _s = nullptr;
    };
    // For an empty array begin and end are the same pointer, so the loop body never runs.
    auto begin() { return Iter<Slot, T>(_slots.data()); }
    auto end() { return Iter<Slot, T>(_slots.data() + _slots.size()); }
    auto begin() const { return Iter<const Slot, const T>(_slots.data()); }
    auto end() const { return Iter<const Slot, const T>(_slots.data() + _slots.size()); }

private:
    // Clones the elements instead of sharing them, so later changes to one array do not show in
    // the other. Holes are skipped and reference ids are not carried over: three slots with a hole
    // in the middle give two elements, both with refId -1.
    void CopyFrom(const SchemaArray& o) {
        ClearAll();
        for (auto& s : o._slots)
            if (s.value) push_back(*static_cast<const T*>(s.value.get()));
    }
};

// Map keyed by string, iterated in insertion order.
template <typename T>
class SchemaMap : public TypedCollection<T> {
public:
    using typename TypedCollection<T>::Slot;

protected:
    using TypedCollection<T>::_slots;
    using TypedCollection<T>::_keys;
    using TypedCollection<T>::ClearAll;

public:
    SchemaMap() = default;
    SchemaMap(const SchemaMap& o) { CopyFrom(o); }
    SchemaMap& operator=(const SchemaMap& o) {
        if (this != &o) CopyFrom(o);
        return *this;
    }
    SchemaMap(SchemaMap&&) noexcept = default;
    SchemaMap& operator=(SchemaMap&&) noexcept = default;

    bool IsMap() const override { return true; }

    size_t size() const { return _slots.size(); }
    bool empty() const { return _slots.empty(); }
    const std::string& KeyAt(size_t i) const { return _keys[i]; }
    T& ValueAt(size_t i) { return *static_cast<T*>(_slots[i].value.get()); }
    const T& ValueAt(size_t i) const { return *static_cast<const T*>(_slots[i].value.get()); }
    // A linear scan over the keys, which uses the same index in both vectors and so depends on
    // their staying parallel. The result is null for an absent key and also for a key whose slot
    // is a hole, and Contains then reports false.
    const T* Find(std::string_view key) const {
        for (size_t i = 0; i < _keys.size(); ++i)
            if (_keys[i] == key) return static_cast<const T*>(_slots[i].value.get());
        return nullptr;
    }
    // Reuses the const search; casting const away is valid because this overload is called on a
    // non-const map.
    T* Find(std::string_view key) { return const_cast<T*>(static_cast<const SchemaMap*>(this)->Find(key)); }
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    // Adds or replaces an entry (for building states in code; the decoder has its own path).
    void Set(std::string key, T v) {
        // Replacing assigns into the existing element, which keeps its address, its reference id
        // and its place in the order: after setting "a", "b" and "a" again, iteration still gives
        // "a" then "b".
        if (T* existing = Find(key)) {
            *existing = std::move(v);
            return;
        }
        // Key and slot are appended as a pair, which gives both the same index.
        _keys.push_back(std::move(key));
        _slots.push_back({std::make_shared<T>(std::move(v)), -1});
    }
    void clear() { ClearAll(); }

    // Holds references into the map, so an entry must not be kept across an insertion: growth of
    // the key vector would leave key dangling.
    struct Entry {
        const std::string& key;
        T& value;
    };
    struct ConstEntry {
        const std::string& key;
        const T& value;
    };
    // Walks by index because each step needs both the key and the slot. The star operator builds
    // an Entry by value, so loops take it as auto or const auto&, not auto&.
    template <typename M, typename E, typename V>
    class Iter {
    public:
        Iter(M* m, size_t i) : _m(m), _i(i) {}
        E operator*() const { return E{_m->_keys[_i], *static_cast<V*>(_m->_slots[_i].value.get())}; }
        Iter& operator++() {
            ++_i;
            return *this;
        }
        bool operator!=(const Iter& o) const { return _i != o._i; }

    private:
        M* _m;
        size_t _i;
    };
    // The end index is fixed when end() is called, so entries added during a loop are not visited
    // by it.
    auto begin() { return Iter<SchemaMap, Entry, T>(this, 0); }
    auto end() { return Iter<SchemaMap, Entry, T>(this, _slots.size()); }
    auto begin() const { return Iter<const SchemaMap, ConstEntry, const T>(this, 0); }
    auto end() const { return Iter<const SchemaMap, ConstEntry, const T>(this, _slots.size()); }

private:
    // Going through Set gives the copy its own elements with refId -1, in the source's order and
    // without its holes.
    void CopyFrom(const SchemaMap& o) {
        ClearAll();
        for (size_t i = 0; i < o._slots.size(); ++i)
            if (o._slots[i].value) Set(o._keys[i], *static_cast<const T*>(o._slots[i].value.get()));
    }
};

namespace detail {
// Exposes the element type and the map flag to MakeField, which IsCollectionType cannot do.
template <typename T>
struct CollectionTraits {
    static constexpr bool isCollection = false;
};
template <typename T>
struct CollectionTraits<SchemaArray<T>> {
    static constexpr bool isCollection = true;
    static constexpr bool isMap = false;
    using Element = T;
};
template <typename T>
struct CollectionTraits<SchemaMap<T>> {
    static constexpr bool isCollection = true;
    static constexpr bool isMap = true;
    using Element = T;
};

template <typename R, typename M>
class MemberAccess final : public FieldAccess {
public:
    // The member pointer is the accessor's whole state, so one instance can serve all records of
    // type R.
    explicit MemberAccess(M R::*member) : _member(member) {}
    void Store(void* record, const WireValue& v) const override {
        // The condition must be evaluated at compile time, as AssignWire would not compile for a
        // record or collection member. For those the call does nothing.
        if constexpr (!CollectionTraits<M>::isCollection && !IsRecordType<M>::value)
            AssignWire(static_cast<R*>(record)->*_member, v);
    }
    void Load(const void* record, WireValue& v) const override {
        if constexpr (!CollectionTraits<M>::isCollection && !IsRecordType<M>::value)
            LoadWire(static_cast<const R*>(record)->*_member, v);
    }
    void Reset(void* record) const override {
        // One default-constructed R is built on first use and kept. Copying just the one member
        // from it respects initialisers such as a double that starts at -1, and leaves the
        // record's other fields alone. A collection member is emptied and refilled in place, so
        // its address does not change.
        static const R defaults{};
        static_cast<R*>(record)->*_member = defaults.*_member;
    }
    void* Nested(void* record) const override {
        // Gives the address of the member inside the parent, so the pointer is valid just as long
        // as the parent record is.
        if constexpr (IsRecordType<M>::value)
            return &(static_cast<R*>(record)->*_member);
        else
            return nullptr;
    }
    SchemaCollection* Collection(void* record) const override {
        // Uses the same trait by which MakeField picks Array or Map, so a field of either kind
        // gets a non-null collection.
        if constexpr (CollectionTraits<M>::isCollection)
            return &(static_cast<R*>(record)->*_member);
        else
            return nullptr;
    }

private:
    M R::*_member;
};
}  // namespace detail

// Describes one field; `kind` overrides the wire type deduced from the member's type
// (a double is "number" unless told "float64").
template <typename R, typename M>
SchemaField MakeField(int index, const char* name, M R::*member, WireKind kind = WireKind::Ref) {
    SchemaField f;
    f.index = index;
    f.name = name;
    f.access = std::make_shared<detail::MemberAccess<R, M>>(member);
    using Traits = detail::CollectionTraits<M>;
    if constexpr (Traits::isCollection) {
        using E = typename Traits::Element;
        // Without this an inner collection would be labelled Ref by DefaultKindOf while its type
        // stayed null.
        static_assert(!detail::CollectionTraits<E>::isCollection,
                      "collections of collections are not supported");
        f.kind = Traits::isMap ? WireKind::Map : WireKind::Array;
        f.elementKind = detail::DefaultKindOf<E>();
        // This runs while the enclosing SchemaOf is still initialising its static, so a record
        // must not reach itself through its fields or elements; re-entering that initialisation is
        // undefined.
        if constexpr (detail::IsRecordType<E>::value) f.type = &SchemaOf<E>();
    } else if constexpr (detail::IsRecordType<M>::value) {
        f.kind = WireKind::Ref;
        f.type = &SchemaOf<M>();
    } else {
        // Catches arithmetic types that have no wire kind, since records and collections were
        // already handled above.
        static_assert(detail::DefaultKindOf<M>() != WireKind::Ref, "unsupported field type");
        // The override changes the declared kind but not the storage: a double given Float64 is
        // still loaded and assigned as a double. For collection and record members the argument is
        // not used.
        f.kind = kind == WireKind::Ref ? detail::DefaultKindOf<M>() : kind;
    }
    return f;
}

template <typename R>
SchemaType MakeSchemaType(const char* name, std::vector<SchemaField> fields) {
    SchemaType t;
    t.name = name;
    t.fields = std::move(fields);
    // The lambdas capture nothing, which lets them convert to plain function pointers. The cast to
    // void keeps the original control block, so destroying the last pointer still runs R's
    // destructor.
    t.make = [] { return std::static_pointer_cast<void>(std::make_shared<R>()); };
    // Assigns a whole fresh record, which resets nested records and collections along with the
    // primitives.
    t.reset = [](void* p) { *static_cast<R*>(p) = R{}; };
    return t;
}

}  // namespace carrom

// Declares the schema of record R; use inside namespace carrom, e.g.
//   CARROM_SCHEMA(PieceState, MakeField(0, "id", &PieceState::id), MakeField(1, "x", &PieceState::x))
#define CARROM_SCHEMA(R, ...)                                                \
    template <>                                                              \
    inline const SchemaType& SchemaOf<R>() {                                 \
        static const SchemaType type = MakeSchemaType<R>(#R, {__VA_ARGS__}); \
        return type;                                                         \
    }

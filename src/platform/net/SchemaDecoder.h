#pragma once
// SchemaDecoder: applies full states and patches of the room-state encoding to a
// compiled-in record tree. Malformed input stops the decode with an error; the tree
// stays structurally valid (no dangling elements, no holes).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/OpResult.h"
#include "platform/net/SchemaTypes.h"
#include "platform/net/SchemaWire.h"

namespace carrom {

class SchemaDecoder {
public:
    // Bounds on what one room may make us hold.
    static constexpr size_t MaxCollectionSize = 1u << 16;
    static constexpr size_t MaxReferences = 1u << 18;

    SchemaDecoder(const SchemaType& rootType, void* root);

    // Applies one payload (a full state or a patch).
    OpResult Apply(std::string_view bytes);
    // Forgets every reference and resets the root, before an authoritative full state.
    void Reset();

    size_t References() const { return _refs.Size(); }

private:
    struct Ref {
        void* obj = nullptr;               // record or SchemaCollection; null once detached
        const SchemaType* type = nullptr;  // records
        bool collection = false;
        bool byValue = false;         // lives inside its parent (root, nested record, collection field)
        std::shared_ptr<void> owner;  // collection elements
        std::int32_t count = 0;
        std::vector<std::int32_t> children;  // records: ref id per field, -1 when none
    };

    // Reference ids are handed out counting up from 0: small ones index a vector,
    // the rest (a long room, or a hostile one) a hash map. Entries never move.
    class RefTable {
    public:
        Ref* Find(std::int32_t id) const {
            if (static_cast<std::uint32_t>(id) < _dense.size()) return _dense[id].get();
            if (_sparse.empty()) return nullptr;
            auto it = _sparse.find(id);
            return it == _sparse.end() ? nullptr : it->second.get();
        }
        Ref& Add(std::int32_t id);  // the entry for id, created empty when missing
        void Erase(std::int32_t id);
        void Clear();
        size_t Size() const { return _size; }

    private:
        static constexpr std::uint32_t DenseIds = 1u << 16;
        std::vector<std::unique_ptr<Ref>> _dense;
        std::unordered_map<std::int32_t, std::unique_ptr<Ref>> _sparse;
        size_t _size = 0;
    };

    void ResetRefs();
    // Every operation on one record up to the next switch; `ref` is re-resolved after an erase
    // and left null when the record itself went.
    bool DecodeRecordOps(ByteReader& r, std::int32_t refId, Ref*& ref);
    bool DecodeRecordRef(ByteReader& r, std::int32_t refId, Ref& ref, const SchemaField& field);
    bool DecodeMapOp(ByteReader& r, SchemaCollection& c);
    bool DecodeArrayOp(ByteReader& r, SchemaCollection& c);
    // Reads an element value: a primitive, or a record reference (created on ADD).
    bool ReadElement(ByteReader& r, std::uint8_t op, SchemaCollection& c,
                     const SchemaCollection::Slot* previous, SchemaCollection::Slot& out, bool& present);
    bool BindByValue(std::int32_t parentId, const SchemaField& field, std::int32_t refId);
    void DropByValue(std::int32_t parentId, const SchemaField& field);
    Ref* NewRef(std::int32_t refId);

    void AddRef(std::int32_t refId, bool increment);
    void RemoveRef(std::int32_t refId);
    // Releases a reference whose count reached zero: children first, then itself.
    void Collect(std::int32_t refId, int depth);
    void CollectDeleted();
    void ReleaseSlots(SchemaCollection& c);
    void CompactPending();
    bool Fail(const char* why, size_t at);
    void SkipToKnown(ByteReader& r);

    const SchemaType& _rootType;
    void* _root;
    RefTable _refs;
    std::vector<std::int32_t> _deleted;
    std::vector<SchemaCollection*> _holes;
    std::string _error;
    WireValue _value;           // scratch for primitive values, its text buffer reused
    std::uint64_t _erased = 0;  // counts erased references
};

}  // namespace carrom

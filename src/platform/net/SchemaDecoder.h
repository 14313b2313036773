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

    size_t References() const { return _refs.size(); }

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

    void ResetRefs();
    bool DecodeRecordOp(ByteReader& r, std::int32_t refId);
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
    std::unordered_map<std::int32_t, Ref> _refs;
    std::vector<std::int32_t> _deleted;
    std::vector<SchemaCollection*> _holes;
    std::string _error;
};

}  // namespace carrom

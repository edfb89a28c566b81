#pragma once
// The base class of persistent objects. An object belongs to one editing context, is named by an
// identity, and keeps one value slot per snapshot property of its entity (the primary key lives
// in the identity). It can be a fault (values not loaded yet), reports every change of a
// modelled property to its context before the change happens, keeps both sides of each
// relationship in step, and offers the hooks through which subclasses take part in insertion,
// fetching, saving, validation and deletion.
//
// What a slot holds: an attribute's value; for a to-one relationship the destination object or,
// as read from the database and until first read, the destination's primary key; for a to-many
// relationship a mutable set of the destinations, or null while it is not loaded.
//
// Snapshots (what the context keeps of an object's state at the last save and at the last
// processing of changes) are arrays with one entry per snapshot property, in which a to-one
// destination is its primary key, a to-many relationship and an empty value NSNull: they hold no
// objects of the graph, so they stay valid while objects turn into faults.
//
// An object holds its context and the context holds its registered objects: the cycle ends when
// the object is invalidated (its deletion saved, or the context reset). Used on the thread that
// uses its context.
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "foundation/Base/TQObject.h"
#include "object-database/VYVObjectClassOperations.h"
#include "object-database/VYVObjectID.h"
#include "object-database/VYVProperty.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSMutableArray.h"

class NSSet;
class ObjectBlock;
class VYVEditingContext;
class VYVEntity;
class VYVRelationship;

// A key-value read's answer for a caller that uses it at once, as a loop over fetched objects
// does: the value borrowed from its slot where the read answers straight from one, else the owned
// answer. Borrowed, it stays valid while the object holds the value, that is until the property
// changes or the object turns into a fault or dies, as any plain pointer that an object hands out.
// It spares the two count changes of an owning answer, which are atomic once the process has a
// second thread; keep an id where the value must outlive a change.
class VYVReadValue {
public:
    NSObject* get() const noexcept VORN_LIFETIMEBOUND { return _value; }
    operator NSObject*() const noexcept VORN_LIFETIMEBOUND { return _value; }
    NSObject* operator->() const noexcept { return _value; }

private:
    friend class VYVObject;
    explicit VYVReadValue(NSObject* borrowed) noexcept : _value(borrowed) {}
    explicit VYVReadValue(id owned) noexcept : _owned(std::move(owned)), _value(_owned.get()) {}

    id _owned;
    NSObject* _value;
};

class VYVObject : public TQObject {
    VORN_DECLARE_CLASS(VYVObject)
public:
    VYVObject();
    ~VYVObject() override;

    // An object made while a ValueRoom lives on the thread has its value slots in its own
    // allocation, behind the object: a fetched row then costs one allocation less, and reading a
    // value one cache miss less. Other objects keep their slots in an array of their own. Given a
    // block, the room names an ObjectBlock that the next object made is placed in (adopt it there
    // once made), so that companions such as its identity share its allocation.
    static void* operator new(size_t size);
    static void operator delete(void* block) noexcept;
    class ValueRoom {
    public:
        explicit ValueRoom(size_t slotCount, ObjectBlock* block = nullptr);
        ~ValueRoom();
        ValueRoom(const ValueRoom&) = delete;
        ValueRoom& operator=(const ValueRoom&) = delete;

    private:
        size_t _previousSlotCount;
        ObjectBlock* _previousBlock;
        void* _previousPlaced;
    };
    // A fault, or a loaded object with every slot empty: so is a new object, which its creator
    // then hands to the context's insertObject.
    Ref<VYVObject> initWithEditingContext_objectID_isFault(VYVEditingContext* context, VYVObjectID* objectID,
                                                           bool isFault);
    // A loaded object as initWithEditingContext_objectID_isFault(context, objectID, false) makes
    // it, taking the identity over: a fetched row's new object and a new object to insert then cost
    // no reference-count round trips for it.
    void _initLoadedTakingObjectID(VYVEditingContext* context, Ref<VYVObjectID> objectID);
    // A loaded object whose slots are the snapshot's values (undo brings deleted objects back so).
    Ref<VYVObject> initWithEditingContext_objectID_snapshot(VYVEditingContext* context, VYVObjectID* objectID,
                                                            NSArray* snapshot);

    // Whether the class may be an entity's instance class: VYVObject or derived from it.
    static bool isPersistentObjectClass(Class* cls);

    VYVEntity* entity() const { return _entity; }
    // Null once the object is invalid.
    VYVEditingContext* editingContext() const { return _editingContext; }
    VYVObjectID* objectID() const { return _objectID; }
    bool isFault() const { return _flags.isFault; }
    bool isInvalid() const { return _flags.invalid; }
    bool isInserted();
    bool isUpdated();
    bool isDeleted();
    // Gives up the values without telling the context: for objects without pending changes.
    void turnIntoFault();
    bool hasFaultForRelationship(VYVProperty* relationship);
    bool hasFaultForRelationshipNamed(NSString* name);
    // Whether the stored destination is the object, compared by primary key, loading nothing.
    bool toOneRelationship_isToObject(VYVProperty* relationship, VYVObject* object);

    // Changes since the last save, against the committed snapshot the context keeps.
    Ref<NSDictionary> changedValues();
    id committedValueForKey(NSString* key);
    bool hasChangedKeySinceLastSave(NSString* key);
    bool changedNonDerivedChangedValue();
    bool shouldChangeDateModified();

    // Key-value access: every modelled read and write goes through the access and change notices.
    // The access notices are not overridden, so that a read of a loaded, awakened object (the
    // usual one) costs a test of its flags rather than two calls.
    void willAccessValueForKey(NSString* key) {
        if (_flags.isFault || _flags.needsAwakeFromFetch)
            prepareForAccess(key);
    }
    void didAccessValueForKey(NSString*) {}
    void willChangeValueForKey(NSString* key) override;
    void willChangeValueForKey_withSetMutation_usingObjects(NSString* key, NSKeyValueSetMutationKind kind,
                                                            NSSet* objects) override;
    void* observationInfo() const override { return _observationInfo; }
    void setObservationInfo(void* info) override { _observationInfo = info; }
    // Final, so that a key-value read and its borrowing form below always agree: an instance
    // class answers keys of its own through getters.
    id valueForKey(NSString* key) final;
    // The answer of valueForKey, borrowed where it lies in the property's slot (see VYVReadValue).
    VYVReadValue readValueForKey(NSString* key) VORN_LIFETIMEBOUND;
    void setValue_forKey(NSObject* value, NSString* key) override;
    id primitiveValueForKey(NSString* key);
    void setPrimitiveValue_forKey(NSObject* value, NSString* key);
    // The stored value, loading what is not loaded; no notices.
    id primitiveValueForProperty(VYVProperty* property);
    // Stores the value and keeps the inverse relationship in step; no notices for the property.
    void setPrimitiveValue_forProperty(NSObject* value, VYVProperty* property);

    // Hooks; subclasses call the base.
    virtual void setDefaultAttributeValues();
    virtual void awakeFromInsert();
    virtual void awakeFromFetch();
    virtual void willSave();
    virtual void willInsert();
    virtual void willUpdate();
    virtual void willDelete();
    virtual void prepareForDeletion();
    virtual void didSave();
    virtual bool validateForSave(Ref<NSError>* outError);
    virtual bool validateForInsert(Ref<NSError>* outError);
    virtual bool validateForUpdate(Ref<NSError>* outError);
    virtual void willTurnIntoFault();

    Ref<NSString> shortDescription() override;
    Ref<NSMutableDictionary> debugDictionary() override;

    // For the editing context.
    void _setIsFault(bool isFault) { _flags.isFault = isFault; }
    void _turnIntoFault(bool unused);
    void _invalidate();
    Ref<NSArray> _createPropertySnapshot();
    // The values as the last save left them, for an object changed since; else null.
    NSArray* committedSnapshot() const;
    // The committed snapshot found last when it is of the given generation, else null; no look-up.
    NSArray* _lastFoundCommittedSnapshot(uint32_t generation) const {
        return _committedSnapshotGeneration == generation ? _committedSnapshot.get() : nullptr;
    }
    // For the editing context: the committed snapshot just taken from this object's own slots,
    // which the object keeps until the context's snapshots are dropped (it lets go of it then, or
    // at its next one); from now on a slot not written since holds what the snapshot does.
    void _keepCommittedSnapshot(Ref<NSArray> snapshot);
    // The snapshot the object holds, current or not, and letting go of it: for the end of a save.
    NSArray* _heldCommittedSnapshot() const { return _committedSnapshot.get(); }
    void _releaseCommittedSnapshot() { _committedSnapshot = nullptr; }
    // The slots that may hold another value than the committed snapshot (bit i for snapshot index
    // i; an index past 63 always may), every one unless the snapshot was taken from this object's
    // slots in the current generation and the values have stayed loaded since. A renumbering
    // changes a few properties of dozens, and a save asks several times which of them changed.
    uint64_t _slotsThatMayDifferFrom(NSArray* committed) const;
    // The editing context's count of changes when its will-save cycles last called this object's hook.
    uint64_t _willSaveChangeCount() const { return _changeCountAtWillSave; }
    void _setWillSaveChangeCount(uint64_t count) { _changeCountAtWillSave = count; }
    // The editing context's generation of its set of objects updated since changes were last
    // processed, when it put this object in that set.
    uint32_t _recentUpdateGeneration() const { return _recentUpdateMark; }
    void _setRecentUpdateGeneration(uint32_t generation) { _recentUpdateMark = generation; }
    bool _isChangeProcessingDisabled() const { return _flags.changeProcessingDisabled; }
    void _setChangeProcessingDisabled(bool disabled) { _flags.changeProcessingDisabled = disabled; }
    bool _needsAwakeFromFetch() const { return _flags.needsAwakeFromFetch; }
    void _setNeedsAwakeFromFetch(bool needs) { _flags.needsAwakeFromFetch = needs; }
    bool _isAwakingFromInsert() const { return _flags.awakingFromInsert; }
    bool _hasValues() const { return _flags.hasValues; }
    // The slot as stored; the object must have values.
    NSObject* _slot(VYVProperty* property) const { return _values[slotIndex(property)]; }
    void _setSlot(VYVProperty* property, NSObject* value) {
        const size_t index = slotIndex(property);
        if (index < 64)
            _slotsWrittenSinceTracking |= uint64_t(1) << index;
        _values[index] = value;
    }
    // The slots by snapshot index; the object must have values.
    id* _valueSlots() const { return _values; }
    uint32_t _valueSlotCount() const { return _valueCount; }
    // Whether a key-value read of the property answers straight from its slot: that of a plain
    // stored attribute (VYVPropertyReadsFromSlot) of a loaded, awake object.
    bool _readsStraightFromSlot(VYVProperty* property) const {
        return (VYVPropertyGetFlags(property) & VYVPropertyReadsFromSlot) && isLoadedAndAwake();
    }
    void _createEmptyValues();
    // Back to no values, for a fault whose filling failed.
    void _dropValues();

private:
    struct Flags {
        bool isFault : 1;
        bool changeProcessingDisabled : 1;
        bool invalid : 1;
        bool needsAwakeFromFetch : 1;
        bool hasChangedModifyingToManyRelationshipSinceLastSave : 1;
        // Separate from isFault: a fault being filled has values before its flag clears.
        bool hasValues : 1;
        // Set while the context that just inserted the object gives it its defaults.
        bool awakingFromInsert : 1;
    };

    // Before a read: fills a fault (unless the key is the primary key's) and awakens a fetched object.
    void prepareForAccess(NSString* key);
    static size_t slotIndex(VYVProperty* property) { return property->snapshotIndex(); }
    bool isLoadedAndAwake() const { return !_flags.isFault && !_flags.needsAwakeFromFetch && _flags.hasValues; }
    // The slot that a key-value read of the key answers straight from, else null.
    const id* slotReadByKey(NSString* key) const;
    [[gnu::noinline]] id valueForKeyNotFromSlot(NSString* key);
    bool isPrimaryKeyName(NSString* key) const;
    void fillIfFault();
    id resolveToOne(VYVRelationship* relationship, NSObject* stored);
    void keepInverseInStep(VYVRelationship* relationship, VYVObject* oldDestination, VYVObject* newDestination);
    bool validateDestination(VYVRelationship* relationship, NSObject* destination, Ref<NSError>* outError);
    // Whether some property changed since the last save lies outside those marked by snapshot index.
    bool hasChangeOutside(const std::vector<bool>& inside);
    // Visits each property changed since the last save with its current value, until the visit
    // answers false; false when there is no committed snapshot to compare with.
    template <class Visit>
    bool forEachChangedProperty(Visit visit);

    Ref<VYVEditingContext> _editingContext;
    Ref<VYVObjectID> _objectID;
    // The identity's, kept here too: a key-value read then finds its property without reading
    // the identity, which lies elsewhere in memory.
    VYVEntity* _entity = nullptr;
    void* _observationInfo = nullptr;
    // The room made behind the object from the start, if any, and once the object has had values
    // its slots, one per snapshot property: the room when it is large enough, else an array the
    // object owns (told by _valueCount > _roomSlotCount), which keeps the object small.
    id* _values = nullptr;
    uint32_t _valueCount = 0;
    uint32_t _roomSlotCount = 0;
    Flags _flags{};
    // The committed snapshot taken from this object, or the one found for its identity in the
    // context (that of a deleted object it replaces), and the generation of the context's
    // snapshots it belongs to: a save asks for it many times over for each changed object, and a
    // table as large as the save lies far away in memory. Only a snapshot found is kept, since one
    // may be taken later in the same generation.
    mutable uint32_t _committedSnapshotGeneration = 0;
    mutable Ref<NSArray> _committedSnapshot;
    // The committed snapshot taken from the slots, its generation, and the slots written since
    // (see _slotsThatMayDifferFrom); no snapshot while the values are not the ones it was taken from.
    const NSArray* _trackedSnapshot = nullptr;
    uint32_t _trackedSnapshotGeneration = 0;
    uint64_t _slotsWrittenSinceTracking = 0;
    uint64_t _changeCountAtWillSave = 0;
    uint32_t _recentUpdateMark = 0;
};

// The value as a persistent object, else null: told by its runtime class, which is cheaper than
// a dynamic cast where a slot holds either an object of a subclass or a key.
inline VYVObject* VYVPersistentObjectOrNull(NSObject* value) {
    return value && value->isKindOfClass(VYVObject::classObject()) ? static_cast<VYVObject*>(value) : nullptr;
}

// Values compare equal when they are the same object, both empty (null or answering isNull), or
// equal objects.
bool VYVValuesAreEqual(NSObject* a, NSObject* b);

// Sets the key through setValue_forKey only when the value differs from the current one, which
// it hands back; true when it set.
bool VYVSetValueIfChanged(VYVObject* object, NSString* key, NSObject* newValue, id* outOldValue);
// The same for an unsigned 32-bit number; a missing value counts as 0 for the old value but
// always differs.
bool VYVSetUnsignedIfChanged(VYVObject* object, NSString* key, uint32_t newValue, uint32_t* outOldValue);
// The primitive value of the key inside the access notices.
id VYVObjectGetPrimitiveValueForKey(VYVObject* object, NSString* key);
// Sets the primitive value inside the change notices when it differs; true when it set.
bool VYVObjectSetPrimitiveValueIfChanged(VYVObject* object, NSString* key, NSObject* newValue, id* outOldValue);
// Key-value access to one property through the instance class's own accessors when it has them.
id VYVReadPropertyThroughAccessor(VYVObject* object, VYVProperty* property);
void VYVWritePropertyThroughAccessor(VYVObject* object, VYVProperty* property, NSObject* value);

// For the editing context and fetching.
void VYVObjectCreateEmptyValues(VYVObject* object);
// The slot as stored, loading nothing; null for a fault.
inline NSObject* VYVObjectStoredValue(VYVObject* object, VYVProperty* property) {
    if (property->snapshotIndex() == VYVPropertyPrimaryKeySnapshotIndex)
        return object->objectID()->primaryKey();
    return object->_hasValues() && !object->isFault() ? object->_slot(property) : nullptr;
}
void VYVObjectAwakeFromFetch(VYVObject* object);
// Awakens each object once, in order, with change processing off on all of them meanwhile; one
// that another touches while awakening is awakened then and not again.
void VYVObjectsAwakeFromFetch(std::span<VYVObject* const> objects);
// The identity, then a name and the snapshot's value for each property that changed since the
// snapshot (to-many relationships aside); null when none did.
Ref<NSArray> VYVObjectChangesSinceSnapshot(VYVObject* object, NSArray* snapshot);
// Sets each property of the change list back, as ordinary changes.
void VYVObjectApplyChanges(VYVObject* object, NSArray* changes);

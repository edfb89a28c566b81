/*
 * Keeps the property values of a database object in an array of slots, one for each of its
 * entity's snapshot properties, and tracks how they differ from what was last committed. A fault
 * has no values; primitive reads and writes ask the editing context to fill it first. Writes are
 * bracketed by change notices, which also tell the context, and a to-one write updates the inverse
 * relationship before its own slot. Changes are found by comparing slots with a committed
 * snapshot, in which NSNull stands for an empty slot and a to-one relationship is its
 * destination's primary key. Such a key may also sit in a slot until the first read turns it into
 * an object.
 */
#include "object-database/VYVObject.h"

#include <algorithm>
#include <bit>
#include <new>
#include <utility>

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Base/TQNull.h"
#include "object-database/VYVAttribute.h"
#include "object-database/VYVEditingContext+Fetching.h"
#include "object-database/VYVEditingContext.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVErrors.h"
#include "object-database/VYVRelationship.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/ObjectBlock.h"
#include "platform/Foundation/NSKeyValueObserving.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(VYVObject, TQObject)
VYV_CLASS_OPERATIONS(VYVObject, VYVObjectClassOperations)

namespace {

// A null pointer and NSNull both count as no value.
bool isEmpty(NSObject* value) { return !value || isNull(value); }

// Slots hold a null pointer for no value, while the arrays and dictionaries built here hold
// NSNull; this pair converts between the two.
NSObject* orNull(NSObject* value) { return value ? value : NSNull::null(); }
NSObject* withoutNull(NSObject* value) { return value == NSNull::null() ? nullptr : value; }

// Gives null for an attribute, so that callers can test and cast in one step. The property itself
// must not be null.
VYVRelationship* asRelationship(VYVProperty* property) {
    return property->isRelationship() ? static_cast<VYVRelationship*>(property) : nullptr;
}

bool isToOne(VYVProperty* property) { return property->isRelationship() && !property->isToMany(); }

// The primary key a to-one slot stands for: the destination's, or the stored key itself.
NSObject* storedKey(NSObject* stored) {
    if (auto* destination = VYVPersistentObjectOrNull(stored))
        return destination->objectID()->primaryKey();
    return stored;
}

// Restores the change-processing state an object had, also when the work in between raises.
class ChangeProcessingOff {
public:
    // The old state is read before it is overwritten, so guards on the same object can nest: the
    // inner one puts back true, the outer one whatever was there at first.
    explicit ChangeProcessingOff(VYVObject* object)
        : _object(object), _wasDisabled(object->_isChangeProcessingDisabled()) {
        object->_setChangeProcessingDisabled(true);
    }
    ~ChangeProcessingOff() { _object->_setChangeProcessingDisabled(_wasDisabled); }
    // A copy would write the old state back a second time, possibly after someone else had changed
    // it.
    ChangeProcessingOff(const ChangeProcessingOff&) = delete;
    ChangeProcessingOff& operator=(const ChangeProcessingOff&) = delete;

private:
    // Keeps the object alive until the destructor has written to it.
    Ref<VYVObject> _object;
    bool _wasDisabled;
};

// The object of a to-one committed key: registered, or a new registered fault.
id objectForKey(VYVObject* object, VYVRelationship* relationship, NSObject* key) {
    // An empty key means that the relationship leads nowhere.
    if (isEmpty(key))
        return nullptr;
    // A value that is an object already needs no lookup, and without a context there is nowhere to
    // look: both come back as they are, so a caller can still receive a bare key.
    if (VYVPersistentObjectOrNull(key) || !object->editingContext())
        return key;
    return VYVEditingContextObjectOrFaultForID(object->editingContext(),
                                               make<VYVObjectID>(relationship->destinationEntity(), key));
}

// Runs from the highest index down to 0 and stops as soon as the visitor returns false. Testing
// before the decrement keeps the unsigned index from wrapping: three properties give 2, 1, 0, and
// none give no visit.
template <class Visit>
void forEachSnapshotPropertyFromLast(VYVObject* object, Visit visit) {
    const std::vector<id>& properties = object->entity()->snapshotProperties()->objects();
    for (size_t index = properties.size(); index-- > 0;) {
        if (!visit(static_cast<VYVProperty*>(properties[index].get())))
            return;
    }
}

// The result is false in every case, so that a validator can fill the error and return or assign
// the failure in one expression.
bool failValidation(Ref<NSError>* outError, VYVErrorCode code, Ref<NSString> reason) {
    KZFillError(outError, VYVErrorDomain, code,
                {{NSLocalizedDescriptionKey, NS("Cannot save.")}, {NSLocalizedFailureReasonErrorKey, reason}});
    return false;
}

}  // namespace

namespace {

// The slots that objects made on this thread get room for, and the block the next one is placed
// in (VYVObject::ValueRoom).
thread_local size_t roomSlotCount = 0;
// Taken by the first allocation that follows and null from then on, whereas the slot count stays
// in force for the whole scope.
thread_local ObjectBlock* roomBlock = nullptr;
// The place of the last object put in a block, until the block adopts it: should its constructor
// throw, the block owns the memory.
thread_local void* placedInBlock = nullptr;

// The room operator new made, which the constructor of the object made there takes.
struct MadeRoom {
    // The start of the allocation and the start of its slots; the object lies between the two.
    char* block = nullptr;
    id* room = nullptr;
    size_t slotCount = 0;
};
// Carries the result of operator new to the constructor, which has no other way to learn of the
// extra memory.
thread_local MadeRoom madeRoom;

}  // namespace

// Allocates the object and its slots as one piece. The size passed in is that of the class being
// made, so the slots begin behind the fields of a subclass too.
void* VYVObject::operator new(size_t size) {
    // Rounds up to the next place where an id may lie. With an alignment of 8, a size of 100 gives
    // (100 + 7) / 8 * 8 = 104; five slots of 8 bytes then make 144 bytes in all.
    size_t roomOffset = (size + alignof(id) - 1) / alignof(id) * alignof(id);
    size_t slotCount = roomSlotCount;
    size_t bytes = roomOffset + slotCount * sizeof(id);
    char* block = nullptr;
    // Only the first object made takes the block: one that its constructor makes gets its own.
    if (ObjectBlock* objectBlock = std::exchange(roomBlock, nullptr))
        placedInBlock = block = static_cast<char*>(objectBlock->place(bytes));
    // Reached with no block to use, and also when the block returned no place.
    if (!block)
        block = static_cast<char*>(::operator new(bytes));
    madeRoom = {block, reinterpret_cast<id*>(block + roomOffset), slotCount};
    return block;
}

// Also called by the language when a constructor throws after operator new, which is how memory
// belonging to a block can arrive here.
void VYVObject::operator delete(void* block) noexcept {
    // An object in a block ends through the block; this is reached for one only when its
    // constructor threw before the block adopted it.
    if (block != placedInBlock)
        ::operator delete(block);
}

// Saves the thread's settings before replacing them, so that scopes can nest. Objects made on this
// thread during the scope get room for this many slots.
VYVObject::ValueRoom::ValueRoom(size_t slotCount, ObjectBlock* block)
    : _previousSlotCount(roomSlotCount), _previousBlock(roomBlock), _previousPlaced(placedInBlock) {
    roomSlotCount = slotCount;
    roomBlock = block;
}

// Puts back what the enclosing scope had set. Scopes therefore have to end on the thread they
// began on, the innermost first.
VYVObject::ValueRoom::~ValueRoom() {
    roomSlotCount = _previousSlotCount;
    roomBlock = _previousBlock;
    placedInBlock = _previousPlaced;
}

VYVObject::VYVObject() {
    // The room is this object's only when the object lies in the block it was made for.
    auto* self = reinterpret_cast<char*>(this);
    // A range is tested rather than equality with the block's start, which also holds if this part
    // of the object does not begin at its first byte. An object built elsewhere, such as on the
    // stack, fails the test and starts without room.
    if (madeRoom.slotCount > 0 && self >= madeRoom.block && self < reinterpret_cast<char*>(madeRoom.room)) {
        _values = madeRoom.room;
        _roomSlotCount = static_cast<uint32_t>(madeRoom.slotCount);
        // The room is raw memory. Without this, the first assignment to a slot would treat
        // leftover bytes as a reference to release. The slots do not count as values yet:
        // _valueCount is set by _createEmptyValues.
        std::uninitialized_value_construct_n(_values, _roomSlotCount);
    }
    // Cleared in either case, so that no later object can claim the same room.
    madeRoom = {};
}

VYVObject::~VYVObject() {
    // Values are released from the last slot to the first while the array still exists.
    for (uint32_t index = _valueCount; index-- > 0;)
        _values[index] = nullptr;
    // The same comparison as in _createEmptyValues tells where the slots live: 9 values with room
    // for 8 are in an array of their own, 5 values are in the room. An object that never had
    // values takes the second branch, which does nothing when there is no room.
    if (_valueCount > _roomSlotCount)
        delete[] _values;
    else
        std::destroy_n(_values, _roomSlotCount);
    if (_observationInfo)
        NSKeyValueObservingDiscardInfo(_observationInfo);
}

// The object ID must not be null, since the entity is taken from it. A fault gets no slots here;
// any other object starts with all of them empty.
Ref<VYVObject> VYVObject::initWithEditingContext_objectID_isFault(VYVEditingContext* context, VYVObjectID* objectID,
                                                                  bool isFault) {
    _editingContext = context;
    _objectID = objectID;
    _entity = objectID->entity();
    _flags.isFault = isFault;
    if (!isFault)
        _createEmptyValues();
    return this;
}

void VYVObject::_initLoadedTakingObjectID(VYVEditingContext* context, Ref<VYVObjectID> objectID) {
    _editingContext = context;
    // Read before the next line moves the ID away and leaves the parameter empty.
    _entity = objectID->entity();
    _objectID = std::move(objectID);
    _createEmptyValues();
}

// The snapshot must have an entry for each slot, in the order of the entity's snapshot properties.
// To-one entries go in as plain keys, which primitiveValueForProperty resolves when they are first
// read.
Ref<VYVObject> VYVObject::initWithEditingContext_objectID_snapshot(VYVEditingContext* context, VYVObjectID* objectID,
                                                                   NSArray* snapshot) {
    initWithEditingContext_objectID_isFault(context, objectID, false);
    for (uint32_t index = 0; index < _valueCount; ++index)
        _values[index] = withoutNull(snapshot->objectAtIndex(static_cast<NSUInteger>(index)));
    return this;
}

bool VYVObject::isPersistentObjectClass(Class* cls) { return cls && cls->isSubclassOfClass(classObject()); }

// Leaves the object with one empty slot per snapshot property, whether or not it had values
// before.
void VYVObject::_createEmptyValues() {
    // The slots are set up once and their number then stays fixed; later calls empty and reuse
    // them.
    if (_valueCount == 0) {
        size_t count = entity()->snapshotProperties()->count();
        // With room for 8 slots, 5 properties use the room and 9 get an array from the heap. The
        // trailing parentheses make each new id start out null.
        if (count > _roomSlotCount)
            _values = new id[count]();
        _valueCount = static_cast<uint32_t>(count);
    } else if (_flags.hasValues) {
        _dropValues();
    }
    // A snapshot tracked for earlier values says nothing about these, so comparisons go back to
    // looking at every slot.
    _trackedSnapshot = nullptr;
    _flags.hasValues = true;
}

// Releases the values but keeps the slot array, so that filling the object again allocates nothing
// for it.
void VYVObject::_dropValues() {
    _trackedSnapshot = nullptr;
    // Each slot is empty before its value goes, should releasing the value reach this object.
    for (uint32_t index = 0; index < _valueCount; ++index)
        id released = std::move(_values[index]);
    _flags.hasValues = false;
}

// Tries the pointers first, as the name passed is often the very string the entity holds. A null
// key is never the primary key's name.
bool VYVObject::isPrimaryKeyName(NSString* key) const {
    NSString* name = entity()->primaryKeyAttribute()->name();
    return key && (key == name || key->isEqual(name));
}

// The context keeps these states, not the object. An invalidated object or one without a context
// answers no to all three.
bool VYVObject::isInserted() { return !_flags.invalid && _editingContext && _editingContext->isInserted(this); }
bool VYVObject::isUpdated() { return !_flags.invalid && _editingContext && _editingContext->isUpdated(this); }
bool VYVObject::isDeleted() { return !_flags.invalid && _editingContext && _editingContext->isDeleted(this); }

void VYVObject::turnIntoFault() { _turnIntoFault(false); }

// A fault or an invalidated object is left as it is, so the hook below runs once per transition.
void VYVObject::_turnIntoFault(bool) {
    if (_flags.isFault || _flags.invalid)
        return;
    // Called while the values are still there, so that a subclass can read them one last time.
    willTurnIntoFault();
    _dropValues();
    _flags.isFault = true;
}

// Cuts the object off from its context for good. It ends up neither a fault nor with values, so
// fillIfFault does nothing and primitive reads give null; only the primary key can still be read,
// as the object ID stays.
void VYVObject::_invalidate() {
    _turnIntoFault(false);
    _dropValues();
    _committedSnapshot = nullptr;
    _flags.invalid = true;
    _flags.isFault = false;
    _editingContext = nullptr;
}

// Without a context there is nothing to fill from and the object stays a fault, which is why
// callers test hasValues afterwards.
void VYVObject::fillIfFault() {
    if (_flags.isFault && !_flags.invalid && _editingContext)
        VYVEditingContextFillFault(_editingContext, this);
}

// Tells whether following the relationship may still need loading, without loading anything
// itself.
bool VYVObject::hasFaultForRelationship(VYVProperty* property) {
    if (!property || !property->isRelationship())
        return false;
    if (_flags.isFault)
        return true;
    if (!_flags.hasValues)
        return false;
    NSObject* stored = _slot(property);
    // An empty to-many slot means that the set has not been fetched; a fetched relationship
    // without members holds an empty set.
    if (property->isToMany())
        return !stored;
    if (auto* destination = VYVPersistentObjectOrNull(stored))
        return destination->isFault();
    // What is left is a bare key, not yet turned into an object, or nothing, which needs no
    // loading.
    return stored != nullptr;
}

bool VYVObject::hasFaultForRelationshipNamed(NSString* name) { return hasFaultForRelationship(entity()->propertyNamed(name)); }

// Compares primary keys, so an unresolved slot is answered without making its object. The object
// is expected to be of the relationship's destination entity, as the entities are not compared.
bool VYVObject::toOneRelationship_isToObject(VYVProperty* property, VYVObject* object) {
    if (!property || !isToOne(property) || !_flags.hasValues)
        return false;
    NSObject* key = storedKey(_slot(property));
    NSObject* otherKey = object ? object->objectID()->primaryKey() : nullptr;
    // Two missing keys do not match: an empty relationship does not lead to a null object.
    return key && otherKey && key->isEqual(otherKey);
}

// Asks the context once per snapshot generation and remembers the answer; a new generation makes
// the remembered one stale.
NSArray* VYVObject::committedSnapshot() const {
    if (!_editingContext)
        return nullptr;
    const uint32_t generation = _editingContext->_committedSnapshotGeneration();
    if (_committedSnapshotGeneration == generation)
        return _committedSnapshot.get();
    NSArray* snapshot = _editingContext->_committedPropertySnapshotForObjectID(_objectID);
    // A missing snapshot is not remembered, so the next call asks the context again.
    if (snapshot) {
        _committedSnapshot = snapshot;
        _committedSnapshotGeneration = generation;
    }
    return snapshot;
}

// Takes a snapshot that describes the object as it is now, and starts recording which slots may
// come to differ from it.
void VYVObject::_keepCommittedSnapshot(Ref<NSArray> snapshot) {
    if (!_editingContext)
        return;
    const uint32_t generation = _editingContext->_committedSnapshotGeneration();
    _trackedSnapshot = nullptr;
    // The record is a 64-bit mask with one bit per slot. Objects with more slots, and those
    // without values, go untracked and are compared in full.
    if (!_flags.isFault && _flags.hasValues && _valueCount <= 64) {
        _trackedSnapshot = snapshot.get();
        _trackedSnapshotGeneration = generation;
        // To-one slots start out marked and so are always compared; the others start out as
        // unchanged.
        _slotsWrittenSinceTracking = entity()->toOneSnapshotSlots();
    }
    // Moved last, because the tracking above still reads the parameter.
    _committedSnapshot = std::move(snapshot);
    _committedSnapshotGeneration = generation;
}

// Bit n stands for slot n: a result of binary 101 says that only slots 0 and 2 need comparing. All
// bits set means that nothing is known and everything has to be compared.
uint64_t VYVObject::_slotsThatMayDifferFrom(NSArray* committed) const {
    constexpr uint64_t every = ~uint64_t(0);
    // The record holds only for the very snapshot it was started with, in the same generation and
    // while the values are still loaded.
    if (!committed || committed != _trackedSnapshot || _flags.isFault || !_flags.hasValues || !_editingContext ||
        _trackedSnapshotGeneration != _editingContext->_committedSnapshotGeneration())
        return every;
    return _slotsWrittenSinceTracking;
}

// Calls the visitor with each changed property and its current value, from the last slot down,
// until the visitor returns false. The result does not say whether anything changed: it is false
// only when there is no committed snapshot to compare with.
template <class Visit>
bool VYVObject::forEachChangedProperty(Visit visit) {
    NSArray* committed = committedSnapshot();
    if (!committed) {
        // An inserted object without a snapshot has never been saved, so asking for its changes is
        // a mistake of the caller.
        if (isInserted())
            KZRaiseAbstract(this, "changedValues");
        return false;
    }
    // An unchanged value is most often the very object the snapshot took (or an empty slot
    // beside the snapshot's null): that answers without reading the value through its property.
    const std::vector<id>& entries = committed->objects();
    // Zero for a fault, which turns the shortcut below off; the value is then read through
    // primitiveValueForProperty, which fills the object.
    const uint32_t slots = !_flags.isFault && _flags.hasValues ? _valueCount : 0;
    NSObject* null = NSNull::null();
    auto visitProperty = [&](VYVProperty* property) {
        // Transient properties are not compared, and a to-many entry is NSNull in a snapshot
        // whatever the set holds.
        if (property->isTransient() || property->isToMany())
            return true;
        const uint32_t index = property->snapshotIndex();
        if (index < slots && index < entries.size()) {
            NSObject* slot = _values[index];
            NSObject* entry = entries[index].get();
            if (slot == entry || (!slot && entry == null))
                return true;
        }
        NSObject* was = withoutNull(committed->objectAtIndex(index));
        // A key read from the database counts as its object.
        id now = primitiveValueForProperty(property);
        if (auto* relationship = asRelationship(property)) {
            // The read above resolves keys, so anything other than an object here was stored by
            // mistake.
            if (now && !cast<VYVObject>(now))
                KZRaiseInvalidCall(this, "changedValues", __FILE__, __LINE__, NS("%@.%@ is not a VYVObject but a %s (%@)"),
                                   shortDescription(), property->name(), now->objectClass()->name().c_str(), now);
            // The snapshot has a key where the slot has an object. With 7 in the snapshot and the
            // object of key 7 in the slot, the first comparison differs but the second, against
            // the object that 7 leads to, matches: unchanged. The cheaper comparison comes first
            // and settles the case where both are empty.
            if (!VYVValuesAreEqual(was, now) && !VYVValuesAreEqual(objectForKey(this, relationship, was), now))
                return visit(property, now);
        } else if (!VYVValuesAreEqual(was, now)) {
            return visit(property, now);
        }
        return true;
    };
    // Only the slots written since the snapshot can differ from it, in the same order.
    const uint64_t mayDiffer = _slotsThatMayDifferFrom(committed);
    // An object of 64 slots with all of them marked also lands here, with the same result, as
    // every slot is visited either way.
    if (mayDiffer == ~uint64_t(0)) {
        forEachSnapshotPropertyFromLast(this, visitProperty);
        return true;
    }
    const std::vector<id>& properties = entity()->snapshotProperties()->objects();
    for (uint64_t remaining = mayDiffer; remaining;) {
        // Finds the highest set bit. For binary 10010 there are 59 leading zeros, giving index 4;
        // once that bit is cleared, the next round gives index 1. The loop condition keeps zero,
        // for which the index would be -1, from getting here.
        const int index = 63 - std::countl_zero(remaining);
        remaining &= ~(uint64_t(1) << index);
        if (!visitProperty(static_cast<VYVProperty*>(properties[static_cast<size_t>(index)].get())))
            break;
    }
    return true;
}

// Null means that there was nothing to compare with, an empty dictionary that nothing changed. A
// property whose value was removed appears with NSNull.
Ref<NSDictionary> VYVObject::changedValues() {
    Ref<NSMutableDictionary> changes = NSMutableDictionary::dictionary();
    if (!forEachChangedProperty([&](VYVProperty* property, NSObject* now) {
            changes->setObject_forKey(orNull(now), property->name());
            return true;
        }))
        return nullptr;
    return changes;
}

// An unknown name gives null, and so does a property that was empty when committed. A to-one
// relationship comes back as an object, not as the key in the snapshot.
id VYVObject::committedValueForKey(NSString* key) {
    VYVProperty* property = entity()->propertyNamed(key);
    if (!property)
        return nullptr;
    if (property->isToMany())
        KZRaiseAbstract(this, "committedValueForKey:");
    NSArray* committed = committedSnapshot();
    // The primary key has no entry in the snapshot, so its snapshot index must not be used to look
    // one up. With no snapshot at all, the current value stands in.
    if (!committed || property == entity()->primaryKeyAttribute())
        return VYVObjectGetPrimitiveValueForKey(this, key);
    NSObject* was = withoutNull(committed->objectAtIndex(property->snapshotIndex()));
    if (auto* relationship = asRelationship(property))
        return objectForKey(this, relationship, was);
    return isEmpty(was) ? nullptr : was;
}

bool VYVObject::hasChangedKeySinceLastSave(NSString* key) {
    NSArray* committed = committedSnapshot();
    if (!committed)
        return false;
    // Comes before the name is looked up: for a deleted object every key counts as changed, even
    // an unknown one.
    if (isDeleted())
        return true;
    VYVProperty* property = entity()->propertyNamed(key);
    if (!property || property == entity()->primaryKeyAttribute() || property->isTransient())
        return false;
    if (property->isToMany())
        KZRaiseAbstract(this, "hasChangedKeySinceLastSave:");
    const uint32_t index = property->snapshotIndex();
    // Shifting binary 100 right by index 2 leaves 1, so the values are compared; by index 1 it
    // leaves 0 in the last place and the answer is no. An object still waiting for awakeFromFetch
    // skips this shortcut, since that method may yet write to its slots.
    if (index < 64 && !_flags.needsAwakeFromFetch && !(_slotsThatMayDifferFrom(committed) >> index & 1))
        return false;
    id now = VYVObjectGetPrimitiveValueForKey(this, key);
    NSObject* was = withoutNull(committed->objectAtIndex(property->snapshotIndex()));
    // Here the current object is reduced to its key instead of the committed key being resolved,
    // so the comparison makes no further object.
    if (property->isRelationship())
        return !VYVValuesAreEqual(storedKey(now), was);
    return !VYVValuesAreEqual(now, was);
}

// Whether some property changed since the last save lies outside the names.
bool VYVObject::hasChangeOutside(const std::vector<bool>& inside) {
    // Asked of every object a save writes: the first change outside the names answers.
    bool changed = false;
    forEachChangedProperty([&](VYVProperty* property, NSObject*) {
        // The vector is indexed by snapshot slot, with true for the properties to disregard.
        // Returning false at the first other one ends the visit.
        changed = !inside[property->snapshotIndex()];
        return !changed;
    });
    return changed;
}

bool VYVObject::changedNonDerivedChangedValue() { return hasChangeOutside(entity()->derivedSnapshotIndexes()); }

// The flag is needed beside the comparison because changes to to-many relationships never show up
// in a snapshot.
bool VYVObject::shouldChangeDateModified() {
    return _flags.hasChangedModifyingToManyRelationshipSinceLastSave ||
           hasChangeOutside(entity()->nonDateModifyingSnapshotIndexes());
}

void VYVObject::prepareForAccess(NSString* key) {
    // The primary key is known from the object ID, so reading it does not load the object.
    if (_flags.isFault && !isPrimaryKeyName(key))
        fillIfFault();
    if (_flags.needsAwakeFromFetch) {
        // Cleared before the call, so that reads made inside awakeFromFetch do not start it again.
        _flags.needsAwakeFromFetch = false;
        awakeFromFetch();
    }
}

// Names outside the entity skip all the bookkeeping and only reach the superclass.
void VYVObject::willChangeValueForKey(NSString* key) {
    if (entity()->propertyNamed(key)) {
        // Announces an access first, so that a fault can be loaded before its old value is
        // replaced.
        if (_flags.isFault) {
            willAccessValueForKey(key);
            didAccessValueForKey(key);
        }
        // Told even while change processing is off; only the registration as updated below depends
        // on that.
        if (_editingContext)
            _editingContext->_noteChange();
        if (!_flags.changeProcessingDisabled && _editingContext)
            _editingContext->_objectWillBeUpdated(this);
    }
    TQObject::willChangeValueForKey(key);
}

void VYVObject::willChangeValueForKey_withSetMutation_usingObjects(NSString* key, NSKeyValueSetMutationKind kind,
                                                                   NSSet* objects) {
    if (VYVProperty* property = entity()->propertyNamed(key)) {
        // Remembers until didSave that a to-many change calls for a new modification date, unless
        // the entity exempts the property by name.
        if (!_flags.hasChangedModifyingToManyRelationshipSinceLastSave &&
            !entity()->nonDateModifyingPropertyNameSet()->containsObject(property->name()))
            _flags.hasChangedModifyingToManyRelationshipSinceLastSave = true;
        if (_flags.isFault) {
            willAccessValueForKey(key);
            didAccessValueForKey(key);
        }
        if (_editingContext)
            _editingContext->_noteChange();
        if (!_flags.changeProcessingDisabled && _editingContext)
            _editingContext->_objectWillBeUpdated(this);
    }
    TQObject::willChangeValueForKey_withSetMutation_usingObjects(key, kind, objects);
}

// The usual read: by an interned name, of an attribute without a getter of a loaded, awake object,
// which needs no notices. Anything else takes valueForKeyNotFromSlot, out of line so that this way
// stays short.
inline const id* VYVObject::slotReadByKey(NSString* key) const {
    // Finds the property only if the key is the interned string itself. An equal string at another
    // address gives null here and takes the longer way to the same value. The pointer returned
    // leads into the slots and must not outlive them.
    VYVProperty* property = entity()->propertyWithInternedName(key);
    return property && _readsStraightFromSlot(property) ? &_values[slotIndex(property)] : nullptr;
}

id VYVObject::valueForKey(NSString* key) {
    if (const id* slot = slotReadByKey(key))
        return *slot;
    return valueForKeyNotFromSlot(key);
}

VYVReadValue VYVObject::readValueForKey(NSString* key) {
    if (const id* slot = slotReadByKey(key))
        return VYVReadValue(slot->get());
    return VYVReadValue(valueForKeyNotFromSlot(key));
}

// Goes through a getter if the property has one, and leaves names the entity does not know to the
// superclass.
id VYVObject::valueForKeyNotFromSlot(NSString* key) {
    if (VYVProperty* property = entity()->propertyNamed(key))
        return VYVReadPropertyThroughAccessor(this, property);
    return TQObject::valueForKey(key);
}

void VYVObject::setValue_forKey(NSObject* value, NSString* key) {
    VYVProperty* property = entity()->propertyNamed(key);
    // The superclass decides what happens to the primary key and to unknown names; neither has a
    // slot to write.
    if (!property || property == entity()->primaryKeyAttribute()) {
        TQObject::setValue_forKey(value, key);
        return;
    }
    if (property->isToMany())
        KZRaiseInvalidCall(this, "setValue:forKey:", __FILE__, __LINE__,
                           NS("Attempted to set %@.%@, but we don't allow setting to-many relationships directly right now."),
                           shortDescription(), key);
    VYVWritePropertyThroughAccessor(this, property, value);
}

id VYVObject::primitiveValueForKey(NSString* key) {
    VYVProperty* property = entity()->propertyNamed(key);
    return property ? primitiveValueForProperty(property) : nullptr;
}

// Sends no notices, so callers have to bracket it with willChangeValueForKey and
// didChangeValueForKey. An unknown name changes nothing.
void VYVObject::setPrimitiveValue_forKey(NSObject* value, NSString* key) {
    if (VYVProperty* property = entity()->propertyNamed(key))
        setPrimitiveValue_forProperty(value, property);
}

// Stores the object in place of its key, so that the next read finds it at once. Nothing is
// announced, because the relationship still leads to the same place.
id VYVObject::resolveToOne(VYVRelationship* relationship, NSObject* stored) {
    id destination = objectForKey(this, relationship, stored);
    _setSlot(relationship, destination);
    return destination;
}

id VYVObject::primitiveValueForProperty(VYVProperty* property) {
    // Answered from the object ID, so neither a fault nor an invalidated object has to be filled.
    if (property->snapshotIndex() == VYVPropertyPrimaryKeySnapshotIndex)
        return _objectID->primaryKey();
    fillIfFault();
    // Still without values after the attempt to fill: the object is invalidated or has no context.
    if (!_flags.hasValues)
        return nullptr;
    NSObject* stored = _slot(property);
    auto* relationship = asRelationship(property);
    // Attributes and to-one slots that already hold an object need no further work.
    if (!relationship || (stored && VYVPersistentObjectOrNull(stored)))
        return stored;
    if (relationship->isToMany()) {
        // An empty slot is fetched once and the set kept. Without a context there is nothing to
        // fetch from, and the result is null.
        if (stored || !_editingContext)
            return stored;
        Ref<NSMutableSet> destinations =
            VYVEditingContextFetchToManyRelationship(_editingContext, this, relationship);
        _setSlot(relationship, destinations);
        return destinations;
    }
    return stored ? resolveToOne(relationship, stored) : nullptr;
}

// The primitive write: it keeps the inverse in step but sends no notice for this property itself.
// Setting the primary key is ignored.
void VYVObject::setPrimitiveValue_forProperty(NSObject* value, VYVProperty* property) {
    if (property->snapshotIndex() == VYVPropertyPrimaryKeySnapshotIndex)
        return;
    if (_editingContext)
        _editingContext->_noteChange();
    // The values have to be there before the write, both to have a slot to write to and to know
    // the old destination.
    fillIfFault();
    if (!_flags.hasValues)
        return;
    // An attribute has nothing to resolve and no inverse to keep in step.
    if (!property->isRelationship()) {
        _setSlot(property, value);
        return;
    }
    // A to-many set is replaced as it stands: reading it first would fetch what is about to go.
    id old = property->isToMany() ? id(_slot(property)) : primitiveValueForProperty(property);
    // Compares identity, not equality: a different object is stored even if it is equal to the old
    // one.
    if (old.get() == value)
        return;
    // Turning change processing off on a destination is what stops the two sides of a relationship
    // from updating each other without end.
    if (!_flags.changeProcessingDisabled && isToOne(property))
        keepInverseInStep(static_cast<VYVRelationship*>(property), VYVPersistentObjectOrNull(old), VYVPersistentObjectOrNull(value));
    _setSlot(property, value);
}

// Updates the other side when this object moves from one destination to another. Either
// destination may be null, for a relationship that was empty or is being cleared.
void VYVObject::keepInverseInStep(VYVRelationship* relationship, VYVObject* oldDestination,
                                  VYVObject* newDestination) {
    VYVRelationship* inverse = relationship->inverseRelationship();
    if (!inverse)
        return;
    NSString* inverseName = inverse->name();
    // The set this object is about to be removed from may hold the last reference to it.
    Ref<VYVObject> keepAlive(this);
    if (inverse->isToMany()) {
        // Only a destination's observers look at the objects of the mutation, and most
        // destinations have none: the set is made for the first one that has.
        Ref<NSSet> receiver;
        auto editSet = [&](VYVObject* destination, NSKeyValueSetMutationKind kind) {
            Ref<VYVObject> keepDestination(destination);
            if (!receiver && destination->observationInfo())
                receiver = NSSet::setWithObject(this);
            destination->willChangeValueForKey_withSetMutation_usingObjects(inverseName, kind, receiver);
            // Where no mutable set is stored there is nothing to edit, and only the notices go
            // out.
            if (auto* set = cast<NSMutableSet>(VYVObjectStoredValue(destination, inverse))) {
                if (kind == NSKeyValueMinusSetMutation)
                    set->removeObject(this);
                else
                    set->addObject(this);
            }
            destination->didChangeValueForKey_withSetMutation_usingObjects(inverseName, kind, receiver);
        };
        if (oldDestination)
            editSet(oldDestination, NSKeyValueMinusSetMutation);
        if (newDestination)
            editSet(newDestination, NSKeyValueUnionSetMutation);
        return;
    }
    // With processing off, the write on the destination does not come back to this object's side.
    auto storeWithProcessingOff = [&](VYVObject* destination, NSObject* value) {
        destination->willChangeValueForKey(inverseName);
        {
            ChangeProcessingOff off(destination);
            destination->setPrimitiveValue_forProperty(value, inverse);
        }
        destination->didChangeValueForKey(inverseName);
    };
    if (oldDestination)
        storeWithProcessingOff(oldDestination, nullptr);
    if (newDestination) {
        Ref<VYVObject> keepDestination(newDestination);
        // With its processing on, so that whatever it pointed to lets go of it.
        newDestination->willChangeValueForKey(inverseName);
        // Say A is to point to B, which is paired with C. Clearing B's side runs keepInverseInStep
        // on B and empties C's slot; only then does B store A. Storing A directly with processing
        // off would leave C still pointing to B.
        newDestination->setPrimitiveValue_forProperty(nullptr, inverse);
        newDestination->didChangeValueForKey(inverseName);
        storeWithProcessingOff(newDestination, this);
    }
}

void VYVObject::setDefaultAttributeValues() {
    // An object awaking from its insertion that nobody observes yet has no one to tell of its
    // defaults: its context holds it as inserted already, and it has no relationships yet to pass
    // the news along.
    bool announces = !_flags.awakingFromInsert || observationInfo();
    for (const VYVEntity::SnapshotAttribute& entry : entity()->snapshotAttributesFromLast()) {
        // Most attributes have no default and a new object's slot is empty: nothing changes, so
        // nothing is announced.
        if (_flags.hasValues && !_flags.isFault && _values[entry.slot] == entry.defaultValue)
            continue;
        VYVAttribute* attribute = entry.attribute;
        if (announces)
            willChangeValueForKey(attribute->name());
        setPrimitiveValue_forProperty(entry.defaultValue, attribute);
        if (announces)
            didChangeValueForKey(attribute->name());
    }
}

void VYVObject::awakeFromInsert() {
    _flags.awakingFromInsert = true;
    try {
        setDefaultAttributeValues();
    } catch (...) {
        // Were the flag left set after a failure, later changes to defaults would go unannounced.
        // The success path clears it separately.
        _flags.awakingFromInsert = false;
        throw;
    }
    _flags.awakingFromInsert = false;
    // Every to-many relationship has a slot; storing empty sets announces nothing, so their order
    // does not matter.
    for (const id& relationship : *entity()->toManyRelationships())
        _setSlot(static_cast<VYVProperty*>(relationship.get()), NSMutableSet::set());
}

void VYVObject::awakeFromFetch() {}
// The three hooks below end up here by default, so overriding this one method covers inserts,
// updates and deletions. An override of one of them that does not call its base version skips
// this.
void VYVObject::willSave() {}
void VYVObject::willInsert() { willSave(); }
void VYVObject::willUpdate() { willSave(); }
void VYVObject::willDelete() { willSave(); }
void VYVObject::prepareForDeletion() {}
// An override has to call this one, or shouldChangeDateModified goes on answering yes after the
// save.
void VYVObject::didSave() { _flags.hasChangedModifyingToManyRelationshipSinceLastSave = false; }
void VYVObject::willTurnIntoFault() {}

bool VYVObject::validateForInsert(Ref<NSError>* outError) { return validateForSave(outError); }
bool VYVObject::validateForUpdate(Ref<NSError>* outError) { return validateForSave(outError); }

// The destination must not be null, as the message asks it for its class.
bool VYVObject::validateDestination(VYVRelationship* relationship, NSObject* destination, Ref<NSError>* outError) {
    VYVEntity* expected = relationship->destinationEntity();
    Class* instanceClass = expected->instanceClass();
    auto* object = VYVPersistentObjectOrNull(destination);
    if (!object || !destination->isKindOfClass(instanceClass))
        return failValidation(outError, VYVPropertyValueError,
                              NSString::stringWithFormat(NS("Relationship '%@' of '%@' lead to object of class '%s', but it "
                                                            "should have been a '%s'"),
                                                         relationship->name(), shortDescription(),
                                                         destination->objectClass()->name().c_str(),
                                                         instanceClass->name().c_str()));
    // Checked as well as the class, because several entities can share one class. The entity has
    // to be exactly the expected one.
    if (object->entity() != expected)
        return failValidation(outError, VYVPropertyValueError,
                              NSString::stringWithFormat(NS("Relationship '%@' of '%@' lead to object of entity '%@', but it "
                                                            "should have been a '%@'"),
                                                         relationship->name(), shortDescription(),
                                                         object->entity()->name(), expected->name()));
    return true;
}

// Stops at the first property that fails, so the error describes a single problem: the last
// offending one in slot order.
bool VYVObject::validateForSave(Ref<NSError>* outError) {
    fillIfFault();
    if (!_flags.hasValues)
        return true;
    bool valid = true;
    forEachSnapshotPropertyFromLast(this, [&](VYVProperty* property) {
        NSObject* value = _slot(property);
        auto* relationship = asRelationship(property);
        if (!value) {
            // An empty to-many slot only means that the set was not fetched, so it is not a
            // missing value.
            if (!property->isToMany() && !property->isOptional())
                valid = failValidation(outError, VYVRequiredPropertyError,
                                       NSString::stringWithFormat(NS("Required property '%@' not set on '%@'."),
                                                                  property->name(), shortDescription()));
        } else if (relationship && relationship->isToMany()) {
            // Assigns and tests in one go: the loop ends at the first bad member with valid
            // already false.
            for (const id& member : *static_cast<NSSet*>(value))
                if (!(valid = validateDestination(relationship, member, outError)))
                    break;
        } else if (relationship && VYVPersistentObjectOrNull(value)) {
            valid = validateDestination(relationship, value, outError);
        } else if (relationship) {
            // An unresolved key is checked by its class alone, which avoids creating the
            // destination just to validate it.
            Class* keyClass = relationship->destinationEntity()->primaryKeyAttribute()->valueClass();
            if (!value->isKindOfClass(keyClass))
                valid = failValidation(
                    outError, VYVPropertyValueError,
                    NSString::stringWithFormat(NS("Relationship '%@' of '%@' has primary key value of class '%s' "
                                                  "instead of '%s'."),
                                               property->name(), shortDescription(), value->objectClass()->name().c_str(),
                                               keyClass->name().c_str()));
        } else {
            auto* attribute = static_cast<VYVAttribute*>(property);
            Class* valueClass = attribute->valueClass();
            // A value is nearly always of its attribute's very class, which needs no walk up.
            if (value->objectClass() != valueClass && !value->isKindOfClass(valueClass))
                valid = failValidation(outError, VYVPropertyValueError,
                                       NSString::stringWithFormat(NS("Attribute '%@' of '%@' has value of class '%s' "
                                                                     "instead of '%s'."),
                                                                  property->name(), shortDescription(),
                                                                  value->objectClass()->name().c_str(),
                                                                  valueClass->name().c_str()));
            else if (!VYVAttributeValueFitsType(attribute->type(), value))
                valid = failValidation(outError, VYVPropertyValueError,
                                       NSString::stringWithFormat(NS("Attribute '%@' of '%@' has value %@, which its type "
                                                                     "'%@' cannot hold."),
                                                                  property->name(), shortDescription(), value,
                                                                  VYVAttributeTypeName(attribute->type())));
        }
        return valid;
    });
    return valid;
}

// Yields one entry per slot, at the same index. Slots holding "a", an object with key 7, a set and
// nothing become "a", 7, NSNull and NSNull.
Ref<NSArray> VYVObject::_createPropertySnapshot() {
    fillIfFault();
    std::vector<id> entries;
    uint32_t count = _flags.hasValues ? _valueCount : 0;
    entries.reserve(count);
    // Taken at the first change of every object of a large save: the properties are read from
    // their array directly, and the null that stands for an empty value once.
    const std::vector<id>& properties = entity()->snapshotProperties()->objects();
    NSObject* null = NSNull::null();
    for (uint32_t index = 0; index < count; ++index) {
        auto* property = static_cast<VYVProperty*>(properties[index].get());
        NSObject* value = _values[index];
        // The entry is kept, though empty, so that the indexes behind it still match the slots.
        if (property->isToMany())
            value = nullptr;
        else if (property->isRelationship())
            value = storedKey(value);
        entries.push_back(value ? value : null);
    }
    return make<NSArray>(std::move(entries));
}

// An invalidated object shows only its class and address.
Ref<NSString> VYVObject::shortDescription() {
    if (_flags.invalid)
        return NSString::stringWithFormat(NS("<%s:%p INVALID>"), objectClass()->name().c_str(), static_cast<void*>(this));
    return NSString::stringWithFormat(NS("<%s:%p %@ %@>"), objectClass()->name().c_str(), static_cast<void*>(this),
                                      entity()->name(), _objectID->primaryKey());
}

// Does not fill a fault: its values are simply left out.
Ref<NSMutableDictionary> VYVObject::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    if (!_flags.invalid)
        dictionary->setObject_forKey(_objectID->shortDescription(), NS("objectID"));
    if (!_flags.isFault && _flags.hasValues) {
        Ref<NSMutableDictionary> values = NSMutableDictionary::dictionary();
        NSArray* properties = entity()->snapshotProperties();
        for (uint32_t index = 0; index < _valueCount; ++index) {
            NSObject* value = _values[index];
            id shown = value;
            // Related objects appear by their short descriptions, which keeps the output from
            // following relationships through the whole object graph.
            if (auto* set = cast<NSSet>(value)) {
                Ref<NSMutableSet> descriptions = NSMutableSet::set();
                for (const id& member : *set)
                    descriptions->addObject(cast<KZObject>(member) ? cast<KZObject>(member)->shortDescription()
                                                                   : member->description());
                shown = id(descriptions);
            } else if (auto* object = cast<VYVObject>(value)) {
                shown = id(object->shortDescription());
            }
            values->setObject_forKey(orNull(shown),
                                     static_cast<VYVProperty*>(properties->objectAtIndex(static_cast<NSUInteger>(index)))->name());
        }
        dictionary->setObject_forKey(values, NS("values"));
    }
    return dictionary;
}

// Identity is tried first, then two empty values of either kind count as equal; isEqual runs only
// when both pointers are set.
bool VYVValuesAreEqual(NSObject* a, NSObject* b) {
    return a == b || (isEmpty(a) && isEmpty(b)) || (a && b && a->isEqual(b));
}

// Returns whether it wrote. The old value is handed out in both cases, and the read and the write
// go through the property's accessors if it has any.
bool VYVSetValueIfChanged(VYVObject* object, NSString* key, NSObject* newValue, id* outOldValue) {
    id old = object->valueForKey(key);
    if (outOldValue)
        *outOldValue = old;
    if (VYVValuesAreEqual(old, newValue))
        return false;
    object->setValue_forKey(newValue, key);
    return true;
}

bool VYVSetUnsignedIfChanged(VYVObject* object, NSString* key, uint32_t newValue, uint32_t* outOldValue) {
    id old = object->valueForKey(key);
    auto* number = cast<NSNumber>(old);
    uint32_t oldValue = number ? number->unsignedIntValue() : 0;
    if (outOldValue)
        *outOldValue = oldValue;
    // An empty attribute reads as 0 but does not count as equal to it: setting 0 on an empty one
    // stores the number and returns true, while setting 0 over a stored 0 returns false.
    if (old && oldValue == newValue)
        return false;
    object->setValue_forKey(NSNumber::numberWithUnsignedInt(newValue), key);
    return true;
}

id VYVObjectGetPrimitiveValueForKey(VYVObject* object, NSString* key) {
    object->willAccessValueForKey(key);
    id value = object->primitiveValueForKey(key);
    object->didAccessValueForKey(key);
    return value;
}

// Like VYVSetValueIfChanged, but around the accessors: it works on the primitive value and sends
// the notices itself.
bool VYVObjectSetPrimitiveValueIfChanged(VYVObject* object, NSString* key, NSObject* newValue, id* outOldValue) {
    // Looked up once for the read and the write.
    VYVProperty* property = object->entity()->propertyNamed(key);
    object->willAccessValueForKey(key);
    id old = property ? object->primitiveValueForProperty(property) : nullptr;
    object->didAccessValueForKey(key);
    if (outOldValue)
        *outOldValue = old;
    if (VYVValuesAreEqual(old, newValue))
        return false;
    // As with the defaults themselves: an object awaking from its insertion that nobody observes
    // has no one to tell, and its context holds it as inserted already.
    bool announces = !object->_isAwakingFromInsert() || object->observationInfo();
    if (announces)
        object->willChangeValueForKey(key);
    if (property)
        object->setPrimitiveValue_forProperty(newValue, property);
    if (announces)
        object->didChangeValueForKey(key);
    return true;
}

id VYVReadPropertyThroughAccessor(VYVObject* object, VYVProperty* property) {
    // The accessors are looked up on first use; the flag marks the property as done, also when it
    // turned out to have none.
    if (!(VYVPropertyGetFlags(property) & VYVPropertySelectorsCached))
        VYVPropertyLookUpAccessors(property);
    // A getter takes over the whole read, including any access notices.
    if (KeyValueProperty::Getter getter = property->getterSelector())
        return getter(object);
    object->willAccessValueForKey(property->name());
    // The test for a direct read comes after willAccessValueForKey, so that it sees the state
    // which that call leaves.
    id value = object->_readsStraightFromSlot(property) ? object->_valueSlots()[property->snapshotIndex()]
                                                         : object->primitiveValueForProperty(property);
    object->didAccessValueForKey(property->name());
    return value;
}

void VYVWritePropertyThroughAccessor(VYVObject* object, VYVProperty* property, NSObject* value) {
    if (!(VYVPropertyGetFlags(property) & VYVPropertySelectorsCached))
        VYVPropertyLookUpAccessors(property);
    if (KeyValueProperty::Setter setter = property->setterSelector()) {
        // The setter is responsible for its own change notices, since none are sent on this path.
        setter(object, value, property->name());
        return;
    }
    object->willChangeValueForKey(property->name());
    object->setPrimitiveValue_forProperty(value, property);
    object->didChangeValueForKey(property->name());
}

void VYVObjectCreateEmptyValues(VYVObject* object) { object->_createEmptyValues(); }

void VYVObjectAwakeFromFetch(VYVObject* object) { VYVObjectsAwakeFromFetch({&object, 1}); }

// Marks the whole batch before waking anything. If one object's awakeFromFetch reads another of
// the batch, prepareForAccess can wake that one first, and the loop below then passes over it.
void VYVObjectsAwakeFromFetch(std::span<VYVObject* const> objects) {
    for (const auto& object : objects) {
        object->_setChangeProcessingDisabled(true);
        object->_setNeedsAwakeFromFetch(true);
    }
    struct Enable {
        std::span<VYVObject* const> objects;
        // Runs also when an awakeFromFetch throws. Unlike ChangeProcessingOff, it turns processing
        // on whatever the state was before.
        ~Enable() {
            for (const auto& object : objects)
                object->_setChangeProcessingDisabled(false);
        }
    } enable{objects};
    for (const auto& object : objects) {
        if (object->_needsAwakeFromFetch()) {
            object->_setNeedsAwakeFromFetch(false);
            object->awakeFromFetch();
        }
    }
}

// Gives the object ID followed by pairs of property name and old value, such as ID, "title", "a"
// when the title went from "a" to something else, or null if nothing differs. To-many
// relationships are left out.
Ref<NSArray> VYVObjectChangesSinceSnapshot(VYVObject* object, NSArray* snapshot) {
    std::vector<id> changes{object->objectID()};
    NSArray* properties = object->entity()->snapshotProperties();
    for (const id& member : *properties) {
        auto* property = static_cast<VYVProperty*>(member.get());
        if (property->isToMany())
            continue;
        NSObject* was = withoutNull(snapshot->objectAtIndex(property->snapshotIndex()));
        // Reads the slot as it is, which neither resolves a key nor sends a notice.
        NSObject* now = object->_slot(property);
        if (property->isRelationship())
            now = storedKey(now);
        if (!VYVValuesAreEqual(was, now)) {
            changes.push_back(property->name());
            changes.push_back(orNull(was));
        }
    }
    // A size of 1 means that only the object ID was put in.
    return changes.size() > 1 ? make<NSArray>(std::move(changes)) : nullptr;
}

// Puts back the old values listed by VYVObjectChangesSinceSnapshot, whose null result must not be
// passed in. Each name has to be a property of the object's entity.
void VYVObjectApplyChanges(VYVObject* object, NSArray* changes) {
    // Starts behind the object ID and takes two entries at a time: an array of 5 gives the pairs
    // at 1 and 3.
    for (NSUInteger index = 1; index + 1 < changes->count(); index += 2) {
        auto* name = static_cast<NSString*>(changes->objectAtIndex(index));
        NSObject* value = withoutNull(changes->objectAtIndex(index + 1));
        VYVProperty* property = object->entity()->propertyNamed(name);
        id stored = value;
        // Old to-one values are listed as keys, so they are turned into objects before being
        // stored.
        if (auto* relationship = asRelationship(property))
            stored = objectForKey(object, relationship, value);
        object->willChangeValueForKey(name);
        // Not a plain slot write: a to-one value restored here also brings its inverse back in
        // step, unless change processing is off.
        object->setPrimitiveValue_forProperty(stored, property);
        object->didChangeValueForKey(name);
    }
}

#pragma once
// The root of the object model. Every object keeps its own reference count (one atomic field),
// answers its runtime class, and describes, compares and hashes itself. Objects are made with
// make<T>() and die when their last Ref goes away.
#include <sys/single_threaded.h>

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "platform/Foundation/DynamicCastCache.h"
#include "platform/Foundation/NSTypes.h"
#include "platform/Foundation/Ref.h"

class Class;
class NSDictionary;
class NSIndexSet;
class NSObject;
class NSSet;
class NSString;
enum NSKeyValueChange : NSUInteger;
enum NSKeyValueObservingOptions : NSUInteger;
enum NSKeyValueSetMutationKind : NSUInteger;

using id = Ref<NSObject>;

// Declares the runtime class of an object class; pair with VORN_DEFINE_CLASS in its source.
#define VORN_DECLARE_CLASS(Name)                   \
public:                                            \
    static Class* classObject();                   \
    Class* objectClass() const override;           \
                                                   \
private:

class NSObject {
public:
    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;

    // An immortal object's count is left alone: a plain load costs far less than the atomic
    // change, and threads that share the object no longer contend for its cache line.
    //
    // Until the process starts a second thread, no other thread can see a count, and a plain
    // change does what the atomic one would at a fraction of its cost. The C library clears
    // __libc_single_threaded before a second thread starts, and starting a thread orders the
    // plain changes before anything the new thread does.
    void retain() const noexcept {
        if (__libc_single_threaded) {
            int32_t count = _extraRefCount.load(std::memory_order_relaxed);
            if (count < immortalCount)
                _extraRefCount.store(count + 1, std::memory_order_relaxed);
            return;
        }
        if (!isImmortal())
            _extraRefCount.fetch_add(1, std::memory_order_relaxed);
    }
    void release() const noexcept {
        if (__libc_single_threaded) {
            int32_t count = _extraRefCount.load(std::memory_order_relaxed);
            if (count >= immortalCount)
                return;
            if (count > 0)
                _extraRefCount.store(count - 1, std::memory_order_relaxed);
            else
                destroy();
            return;
        }
        if (isImmortal())
            return;
        // acq_rel rather than a release decrement plus an acquire fence: the same order, and one
        // that ThreadSanitizer can follow (it does not model standalone fences).
        if (_extraRefCount.fetch_sub(1, std::memory_order_acq_rel) == 0)
            destroy();
    }
    // One more owner, unless the last owner has already let go and teardown has begun: for a
    // table that lists objects without owning them, which an object leaves only in its teardown,
    // and that hands them out from another thread meanwhile. Answers whether it took the reference.
    [[nodiscard]] bool tryRetain() const noexcept {
        int32_t count = _extraRefCount.load(std::memory_order_relaxed);
        do {
            if (count < 0)
                return false;
            if (count >= immortalCount)
                return true;
        } while (!_extraRefCount.compare_exchange_weak(count, count + 1, std::memory_order_relaxed));
        return true;
    }
    // A snapshot: other threads may change the count at any time.
    int32_t retainCount() const noexcept { return _extraRefCount.load(std::memory_order_relaxed) + 1; }
    // For a process-wide shared instance that is never freed, before it is shared: from then on
    // retain and release leave its count alone.
    void makeImmortal() const noexcept { _extraRefCount.store(immortalCount, std::memory_order_relaxed); }

    static Class* classObject();
    virtual Class* objectClass() const;
    bool isKindOfClass(const Class* cls) const;
    bool isMemberOfClass(const Class* cls) const;
    // True only for the runtime class objects themselves.
    virtual bool isClassObject() const { return false; }

    // "<ClassName: 0x...>" unless a class describes itself otherwise.
    virtual Ref<NSString> description();
    // The nested form used inside collection descriptions; plain description by default.
    virtual Ref<NSString> descriptionWithLocale_indent(NSObject* locale, NSUInteger level);
    // Identity unless a value class overrides it; equal objects must have equal hashes.
    virtual bool isEqual(NSObject* other);
    virtual NSUInteger hash();

    // Immutable values answer themselves; classes without a copy raise NSInvalidArgumentException.
    virtual id copy();
    virtual id mutableCopy();

    // Key-value coding (KeyValueCoding.h): the property of that name in the class's table.
    virtual id valueForKey(NSString* key);
    virtual void setValue_forKey(NSObject* value, NSString* key);
    // Keys joined by "."; a null value on the way answers null.
    id valueForKeyPath(NSString* keyPath);
    // Sets the last key of the path on the object that the keys before it lead to; nothing when
    // that object is null.
    void setValue_forKeyPath(NSObject* value, NSString* keyPath);
    // Raise NSUndefinedKeyException; a class that answers further keys overrides them.
    virtual id valueForUndefinedKey(NSString* key);
    virtual void setValue_forUndefinedKey(NSObject* value, NSString* key);
    // Raises NSInvalidArgumentException: a scalar property cannot hold null.
    virtual void setNilValueForKey(NSString* key);

    // Key-value observing (NSKeyValueObserving.h): observers of a key path are told of the
    // changes that the object announces with the will/did-change notices.
    virtual void addObserver_forKeyPath_options_context(NSObject* observer, NSString* keyPath,
                                                        NSKeyValueObservingOptions options, void* context);
    virtual void removeObserver_forKeyPath(NSObject* observer, NSString* keyPath);
    void removeObserver_forKeyPath_context(NSObject* observer, NSString* keyPath, void* context);
    // Raises NSInternalInconsistencyException: an observer handles the notices it asked for.
    virtual void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object,
                                                                 NSDictionary* change, void* context);
    virtual void willChangeValueForKey(NSString* key);
    virtual void didChangeValueForKey(NSString* key);
    virtual void willChangeValueForKey_withSetMutation_usingObjects(NSString* key, NSKeyValueSetMutationKind kind,
                                                                    NSSet* objects);
    virtual void didChangeValueForKey_withSetMutation_usingObjects(NSString* key, NSKeyValueSetMutationKind kind,
                                                                   NSSet* objects);
    // Around a change of the array held under the key: an insertion, removal or replacement at
    // the indexes (the indexes the objects have after an insertion, before a removal).
    void willChange_valuesAtIndexes_forKey(NSKeyValueChange kind, NSIndexSet* indexes, NSString* key);
    void didChange_valuesAtIndexes_forKey(NSKeyValueChange kind, NSIndexSet* indexes, NSString* key);
    // Where the observing machinery keeps the object's observers; a side table unless a class
    // keeps it in a field of its own.
    virtual void* observationInfo() const;
    virtual void setObservationInfo(void* info);

protected:
    // For an object made at compile time and never destroyed (the string constants of NS()):
    // immortal from the start.
    struct ImmortalConstant {};
    constexpr explicit NSObject(ImmortalConstant) : _extraRefCount(immortalCount) {}
    virtual ~NSObject();

private:
    void discardSideTableObservationInfo();
    void destroyBlockMember() const noexcept;
    void destroy() const noexcept {
        if (_blockOffset)
            destroyBlockMember();
        else
            delete this;
    }
    // No mortal object comes near so many owners.
    static constexpr int32_t immortalCount = 1 << 30;
    bool isImmortal() const noexcept { return _extraRefCount.load(std::memory_order_relaxed) >= immortalCount; }

    mutable std::atomic<int32_t> _extraRefCount{0};
    // Set while the side table holds observers of this object, so that teardown and the change
    // notices of unobserved objects skip the table.
    bool _hasSideTableObservationInfo = false;
    // Set while the associated-object table holds values for this object (AssociatedObjects.h).
    bool _hasAssociatedObjects = false;
    friend void vornSetHasAssociatedObjects(NSObject* object, bool has);
    // Where the object lies in its ObjectBlock, from the block's start; 0 for an object of its
    // own allocation.
    uint16_t _blockOffset = 0;
    friend class ObjectBlock;
};

// The shared instance kept for the rest of the process (see NSObject::makeImmortal).
template <class T>
T* immortal(Ref<T> object) {
    object->makeImmortal();
    return object.leakRef();
}

// The object as a T when it is one, else null. Most casts name the object's very class, which
// its type identity confirms at once; the others find the answer cached for the object's type.
template <class T>
T* cast(NSObject* object) {
    if (!object)
        return nullptr;
    if constexpr (std::is_base_of_v<NSObject, T>) {
        if (&typeid(*object) == &typeid(T))
            return static_cast<T*>(object);
    }
    return vorn::detail::cachedDynamicCast<T>(object);
}
// Casting a temporary keeps ownership, so the result cannot outlive the object.
template <class T, class U>
Ref<T> cast(Ref<U>&& object) {
    return Ref<T>(cast<T>(static_cast<NSObject*>(object.get())));
}

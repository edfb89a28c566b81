/*
 * Keeps a table from each object to a short list of keyed values, with one lock around every
 * access. A flag on the object is brought up to date whenever its entry is stored or removed. Held
 * values are let go only after the lock is released, because a destructor may call back into these
 * functions and the lock can't be taken twice by one thread.
 */
#include "platform/Foundation/AssociatedObjects.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

void vornSetHasAssociatedObjects(NSObject* object, bool has) {
    object->_hasAssociatedObjects = has;
}

namespace {

struct Association {
    const void* key;
    // Held values keep a reference; assigned ones only the pointer.
    Ref<NSObject> held;
    // Null when held is set, so a lookup returns whichever of the two is there.
    NSObject* assigned;
};

std::mutex& tableLock() {
    static std::mutex lock;
    return lock;
}

std::unordered_map<const NSObject*, std::vector<Association>>& table() {
    static auto* associations = new std::unordered_map<const NSObject*, std::vector<Association>>();
    return *associations;
}

}  // namespace

void objc_setAssociatedObject(NSObject* object, const void* key, NSObject* value, objc_AssociationPolicy policy) {
    if (!object)
        return;
    Ref<NSObject> stored;
    // Copying runs the value's own code, so it is done before the lock is taken.
    if (value && policy != OBJC_ASSOCIATION_ASSIGN)
        stored = (policy == OBJC_ASSOCIATION_COPY || policy == OBJC_ASSOCIATION_COPY_NONATOMIC) ? value->copy() : id(value);
    // What is let go is released after the lock, since its teardown may use the table.
    Ref<NSObject> replaced;
    {
        std::lock_guard guard(tableLock());
        // This makes an empty list for an object not yet in the table; if nothing is added, the
        // list is erased again below.
        auto& associations = table()[object];
        auto it = std::find_if(associations.begin(), associations.end(), [key](const Association& a) { return a.key == key; });
        if (it != associations.end()) {
            replaced = std::move(it->held);
            associations.erase(it);
        }
        if (value)
            associations.push_back({key, stored, stored ? nullptr : value});
        if (associations.empty())
            table().erase(object);
        // Asks the table afresh, since the reference to the list is dead once its entry is erased.
        vornSetHasAssociatedObjects(object, table().count(object) > 0);
    }
}

// The pointer comes back without a reference of its own.
NSObject* objc_getAssociatedObject(NSObject* object, const void* key) {
    if (!object)
        return nullptr;
    std::lock_guard guard(tableLock());
    auto found = table().find(object);
    if (found == table().end())
        return nullptr;
    for (const Association& a : found->second)
        if (a.key == key)
            return a.held ? a.held.get() : a.assigned;
    return nullptr;
}

void objc_removeAssociatedObjects(NSObject* object) {
    if (!object)
        return;
    // Declared outside the locked block, so the values taken from the table are released after the
    // guard is gone.
    std::vector<Association> removed;
    {
        std::lock_guard guard(tableLock());
        auto found = table().find(object);
        if (found == table().end())
            return;
        removed = std::move(found->second);
        table().erase(found);
        vornSetHasAssociatedObjects(object, false);
    }
}

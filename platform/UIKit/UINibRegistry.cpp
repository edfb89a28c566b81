/*
 * Keeps the builders in one process-wide map guarded by one mutex, and runs them on request.
 * Loading looks the builder up under the lock, runs it outside, then adds the top-level objects to
 * those the builder listed and wakes the combined list. Waking comes after the builder has
 * returned, so outlets it connected are already set.
 */
#include "platform/UIKit/UINibRegistry.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSMutableArray.h"

namespace {

std::mutex& registryLock() {
    static std::mutex lock;
    return lock;
}

std::map<std::u16string, UINibRegistry::Builder>& builders() {
    // Built on first use, so static initializers in other files can register; never deleted, so it
    // outlasts static destruction.
    static auto* registry = new std::map<std::u16string, UINibRegistry::Builder>();
    return *registry;
}

}  // namespace

void UINibRegistry::registerBuilder(NSString* name, Builder builder) {
    if (!name || !builder)
        return;
    std::lock_guard guard(registryLock());
    builders()[std::u16string(name->characters())] = std::move(builder);
}

bool UINibRegistry::hasBuilder(NSString* name) {
    if (!name)
        return false;
    std::lock_guard guard(registryLock());
    return builders().count(std::u16string(name->characters())) > 0;
}

Ref<NSArray> UINibRegistry::loadNibNamed_owner_options(NSString* name, NSObject* owner, NSDictionary* options) {
    Builder builder;
    {
        std::lock_guard guard(registryLock());
        if (!name)
            return nullptr;
        auto it = builders().find(std::u16string(name->characters()));
        if (it == builders().end())
            return nullptr;
        // Copied out so the lock is free while the builder runs: the mutex is not recursive, and a
        // builder that loads another interface would deadlock.
        builder = it->second;
    }
    auto made = NSMutableArray::array();
    Ref<NSArray> topLevel = builder(owner, options, made.get());
    // Compared by identity, so an object both listed and top-level is not added again.
    for (NSObject* object : *topLevel)
        if (made->indexOfObjectIdenticalTo(object) == static_cast<NSUInteger>(NSNotFound))
            made->addObject(object);
    for (NSObject* object : *made)
        if (respondsToSelector(object, "awakeFromNib"))
            sendMessageForAnyResult(object, "awakeFromNib");
    return topLevel;
}

void connectOutlet(NSObject* owner, NSString* outlet, NSObject* object) {
    if (owner && outlet)
        owner->setValue_forKey(object, outlet);
}

Ref<NSArray> loadNibNamed_owner_options(NSBundle*, NSString* name, NSObject* owner, NSDictionary* options) {
    return UINibRegistry::loadNibNamed_owner_options(name, owner, options);
}

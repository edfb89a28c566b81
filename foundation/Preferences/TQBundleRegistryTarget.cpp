/*
 * Holds one process-wide map from class to registration target, filled by load-time registrations
 * and searched by walking up the superclass chain; both sides take the same lock.
 */
#include "foundation/Preferences/TQBundleRegistryTarget.h"

#include <map>
#include <mutex>

#include "platform/Foundation/Class.h"

namespace {

struct Targets {
    std::mutex lock;
    std::map<const Class*, TQBundleRegistryTarget*> byClass;
};

Targets& targets() {
    // Built on first use, so registrations at load time find it whatever order source files
    // initialise in.
    static Targets* const shared = new Targets;
    return *shared;
}

}  // namespace

TQBundleRegistryTarget* TQBundleRegistryTarget::forClass(Class* cls) {
    Targets& shared = targets();
    std::lock_guard guard(shared.lock);
    for (; cls; cls = cls->superclass()) {
        auto found = shared.byClass.find(cls);
        if (found != shared.byClass.end())
            return found->second;
    }
    return nullptr;
}

void TQBundleRegistryTarget::registerForClass(Class* cls, TQBundleRegistryTarget* target) {
    Targets& shared = targets();
    std::lock_guard guard(shared.lock);
    shared.byClass[cls] = target;
}

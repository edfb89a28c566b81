/*
 * Loads the one model of the process on first use and hands out the same pointer afterwards. A
 * lock lets one thread load while others wait, and an atomic pointer lets later callers skip the
 * lock. The list and set of forwarded task keys are built from the loaded model before it is
 * published, and their accessors go through the model first. A failed load publishes nothing, so
 * the next call tries again.
 */
#include "model/TQMModel.h"

#include <atomic>
#include <mutex>

#include "foundation/Base/NSError+KZExtensions.h"
#include "model/TQMAttachment.h"
#include "model/TQMContext.h"
#include "model/TQMFolder.h"
#include "model/TQMModelKeys.h"
#include "model/TQMPerspective.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMSetting.h"
#include "model/TQMTask.h"
#include "object-database/VYVEntity.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSSet.h"

namespace {

struct SharedModel {
    std::mutex loadLock;
    // Published after the forwarded keys, so that a reader who sees the model sees them too.
    std::atomic<VYVModel*> model{nullptr};
    // Plain pointers are enough here: they are written once under the lock, before the model is
    // published, and read only after the model has been seen.
    NSArray* forwardedTaskKeys = nullptr;
    NSSet* forwardedTaskKeySet = nullptr;
};

SharedModel& shared() {
    // The instance is allocated and never deleted, so it stays usable while other static objects
    // are destroyed at exit.
    static SharedModel* const instance = new SharedModel;
    return *instance;
}

// The model file names its entities' classes; asking for each class object registers it, with
// its class operations and property tables, however the program was linked.
void registerEntityClasses() {
    for (Class* cls : {TQMTask::classObject(), TQMProjectInfo::classObject(), TQMContext::classObject(),
                       TQMFolder::classObject(), TQMAttachment::classObject(), TQMSetting::classObject(),
                       TQMPerspective::classObject()})
        (void)cls;
}

Ref<NSString> modelPath() {
    NSBundle* bundle = NSBundle::mainBundle();
    Ref<NSString> path = bundle->pathForResource_ofType(NS("Vornix"), NS("xvyv"));
    // A missing resource fails in the model reader, which names the path it looked at.
    return path ? path : stringByAppendingPathComponent(bundle->bundlePath(), NS("Vornix.xvyv"));
}

// Needs a model that contains the task entity. The keys are that entity's attributes followed by
// the six listed by name; the array keeps their order, and the set serves membership tests.
void buildForwardedTaskKeys(VYVModel* model, SharedModel& state) {
    Ref<NSMutableArray> keys = NSMutableArray::array();
    for (const auto& entry : *model->entityNamed(TQMTaskEntityName)->attributesByName())
        keys->addObject(entry.key);
    for (NSString* key : {TQMEstimatedTimeSpanKey, TQMFlaggedEffectiveBooleanStateKey, TQMRepeatsKey,
                          TQMNoteXMLElementKey, TQMNoteExistsKey, TQMPlainTextNoteKey})
        keys->addObject(key);
    // Giving up the references keeps both collections alive for the rest of the process, so
    // callers may hold the plain pointers.
    state.forwardedTaskKeys = cast<NSArray>(keys->copy()).leakRef();
    state.forwardedTaskKeySet = NSSet::setWithArray(keys).leakRef();
}

}  // namespace

VYVModel* TQMModel() {
    SharedModel& state = shared();
    if (VYVModel* model = state.model.load(std::memory_order_acquire))
        return model;
    std::lock_guard guard(state.loadLock);
    // Another thread may have finished loading while this one waited. The lock already orders the
    // two threads, so a relaxed load is enough.
    if (VYVModel* model = state.model.load(std::memory_order_relaxed))
        return model;
    // Registration precedes reading the file, which refers to the entity classes by name.
    registerEntityClasses();
    for (NSString* name : TQMModelPropertyNames())
        VYVModel::internName(name);
    Ref<NSError> error;
    Ref<NSString> path = modelPath();
    Ref<VYVModel> model = make<VYVModel>()->initWithContentsOfFile_error(path, &error);
    if (!model) {
        NSLog(NS("Error loading '%@': %@"), path, toPropertyList(error));
        return nullptr;
    }
    buildForwardedTaskKeys(model, state);
    // The release store pairs with the acquire load at the top, so a thread that gets the model
    // without the lock also sees the key collections.
    state.model.store(model.leakRef(), std::memory_order_release);
    return state.model.load(std::memory_order_relaxed);
}

// Asking for the model first builds the keys if needed and orders this read after their writing.
// If the model cannot be loaded, the answer is null.
NSArray* TQMForwardedTaskKeys() { return TQMModel() ? shared().forwardedTaskKeys : nullptr; }

NSSet* TQMForwardedTaskKeySet() { return TQMModel() ? shared().forwardedTaskKeySet : nullptr; }

#include "app/Nearby/NearbyContextsManager.h"

#include "app/Nearby/NearbyAppDelegate.h"
#include "model/TQMContext.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMLiveFetch.h"

VORN_DEFINE_CLASS(NearbyContextsManager, NSObject)

NearbyContextsManager::~NearbyContextsManager() {
    if (_reportTimer)
        _reportTimer->invalidate();
    cleanupNearContexts();
}

void NearbyContextsManager::cleanupNearContexts() {
    for (const id& nearContext : *_findingContexts)
        cast<NearContext>(nearContext.get())->cleanupDelegate();
    _findingContexts->removeAllObjects();
    _findingSet.clear();
}

bool NearbyContextsManager::findContexts() {
    if (!_relativeToLocation)
        return false;
    cleanupNearContexts();
    NearbyAppDelegate* appDelegate = NearbyAppDelegate::current();
    TQMDataStoreCaches* caches = appDelegate ? appDelegate->caches() : nullptr;
    if (NSSet* contexts = caches ? caches->assignableContextFetch()->objects() : nullptr)
        for (const id& object : *contexts) {
            auto* context = cast<TQMContext>(object.get());
            if (!NearContext::isLocationAwareContext(context))
                continue;
            if (Ref<NearContext> nearContext = NearContext::nearContextWithContext_delegate(context, this)) {
                _findingContexts->addObject(nearContext.get());
                _findingSet.insert(nearContext.get());
            }
        }
    // A near context may report at once; the list it reports against is complete by then.
    Ref<NSArray> finding = findingContexts();
    for (const id& nearContext : *finding)
        cast<NearContext>(nearContext.get())->setStartLocation(_relativeToLocation.get());
    for (const id& nearContext : *finding)
        cast<NearContext>(nearContext.get())->findLocation();
    return _findingContexts->count() != 0;
}

Ref<NSArray> NearbyContextsManager::findingContexts() const { return NSArray::arrayWithArray(_findingContexts.get()); }
Ref<NSArray> NearbyContextsManager::foundContexts() const {
    Ref<NSMutableArray> found = NSMutableArray::array();
    for (const id& object : *_findingContexts)
        if (cast<NearContext>(object.get())->hasKnownDistance())
            found->addObject(object.get());
    return found;
}

void NearbyContextsManager::nearContextHasComputedDistance(NearContext* nearContext) {
    // The near contexts of an earlier search are not ours any more. The found ones are
    // gathered when they are reported: each distance found does not go over the whole list.
    if (!_findingSet.count(nearContext))
        return;
    if (_updatePending)
        return;
    _updatePending = true;
    // The timer does not hold the manager: a manager that goes first invalidates it.
    _reportTimer = NSTimer::scheduledTimerWithTimeInterval_repeats_block(
        ReportDelay, false, [this](NSTimer*) { immediatelyUpdateDelegate(); });
}

void NearbyContextsManager::immediatelyUpdateDelegate() {
    if (_updatePending) {
        if (_reportTimer)
            _reportTimer->invalidate();
        _reportTimer = nullptr;
        _updatePending = false;
    }
    Ref<NearbyContextsManager> alive(this);
    if (_delegate)
        _delegate->nearbyContextsManager_didFindNearbyContexts(this, foundContexts().get());
}

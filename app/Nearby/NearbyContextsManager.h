#pragma once
// Finds the contexts with a place and their distances from a reference location, for the
// nearby map and list. findContexts starts a new search: every location-aware context of the
// assignable contexts becomes a NearContext, and each computes its distance, some at once and
// some through a business search. The contexts whose distance is known go to the delegate one
// second after the first distance arrives, so that any number of distances found within that
// second make one report. Reports of an earlier search's near contexts are ignored. The
// delegate is not owned. Main thread only.
#include <unordered_set>

#include "app/Nearby/NearContext.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSTimer.h"

class NearbyContextsManager;

class NearbyContextsManagerDelegate {
public:
    virtual ~NearbyContextsManagerDelegate() = default;
    // Not sorted: order it with NearContextsSortedByDistance.
    virtual void nearbyContextsManager_didFindNearbyContexts(NearbyContextsManager* manager, NSArray* nearContexts) = 0;
};

class NearbyContextsManager : public NSObject, public NearContextDelegate {
    VORN_DECLARE_CLASS(NearbyContextsManager)
public:
    static constexpr NSTimeInterval ReportDelay = 1.0;

    NearbyContextsManager() = default;
    ~NearbyContextsManager() override;

    CLLocation* relativeToLocation() const { return _relativeToLocation.get(); }
    void setRelativeToLocation(CLLocation* location) { _relativeToLocation = location; }
    // False, changing nothing, without a reference location; else whether any location-aware
    // context was found.
    bool findContexts();
    Ref<NSArray> findingContexts() const;
    // Those of the finding contexts whose distance is known, in the same order.
    Ref<NSArray> foundContexts() const;
    NearbyContextsManagerDelegate* delegate() const { return _delegate; }
    void setDelegate(NearbyContextsManagerDelegate* delegate) { _delegate = delegate; }
    bool isUpdatePending() const { return _updatePending; }

    void nearContextHasComputedDistance(NearContext* nearContext) override;

private:
    void cleanupNearContexts();
    void immediatelyUpdateDelegate();

    NearbyContextsManagerDelegate* _delegate = nullptr;
    Ref<CLLocation> _relativeToLocation;
    Ref<NSMutableArray> _findingContexts = NSMutableArray::array();
    // The same near contexts, to tell ours from an earlier search's at once.
    std::unordered_set<const NearContext*> _findingSet;
    Ref<NSTimer> _reportTimer;
    bool _updatePending = false;
};

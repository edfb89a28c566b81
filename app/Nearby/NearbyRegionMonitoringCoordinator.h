#pragma once
// Region monitoring of the contexts that have places. This build has no location monitoring, so
// the coordinator keeps its enabled state and otherwise watches nothing; the application
// delegate drives it through the database's open, close and removal all the same.
#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/NSString.h"

// The key of a context's persistent identifier in the arrive and leave notifications.
inline constexpr NSString* NearbyRegionTransitionedForContextIdentifier = NS("NearbyRegionTransitionedForContextIdentifier");

class NearbyRegionMonitoringCoordinator : public NSObject {
    VORN_DECLARE_CLASS(NearbyRegionMonitoringCoordinator)
public:
    void dataStoreDidOpen() {}
    void dataStoreWillClose() {}
    void dataStoreWasRemoved() {}
    // Paused while pulled transactions are folded in.
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

private:
    bool _enabled = false;
};

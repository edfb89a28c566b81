#include "app/Nearby/NearbyRegionMonitoringCoordinator.h"

VORN_DEFINE_CLASS(NearbyRegionMonitoringCoordinator, NSObject)

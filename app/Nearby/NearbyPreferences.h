#pragma once
// The preferences of the nearby map and list, and the rule they share for "nearby".
#include "platform/CoreLocation/CLLocation.h"

class NSArray;
class NearContext;
class TQMContext;

inline constexpr NSString* NearbyShowListKey = NS("NearbyShowList");
inline constexpr NSString* NearbyDistanceLimitKey = NS("NearbyDistanceLimit");
inline constexpr NSString* LastMapRegionKey = NS("LastMapRegion");

// Within "NearbyDistanceLimit" (kilometres): the distance in kilometres is not greater.
bool NearContextIsWithinDistanceLimit(NearContext* nearContext);
// The near contexts nearest first (compareByDistance), in an order that does not depend on the
// order they were found in: contexts the comparison cannot tell apart (the same place and outline
// position) keep the order of their persistent identifiers, so they never swap between refreshes.
Ref<NSArray> NearContextsInDisplayOrder(NSArray* nearContexts);
// The context's own available actions, by its application delegate; 0 without one.
NSUInteger NearbyAvailableTaskCount(TQMContext* context);
// The context's children, whatever their status, by rank (then persistent identifier).
Ref<NSArray> NearbyChildContexts(TQMContext* context);

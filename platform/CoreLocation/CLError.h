/*
 * Numbers the ways a location request can fail and turns such a number into an NSError of the
 * framework's own domain.
 */
#pragma once
// The location framework's errors, with the platform's numbers.
#include "platform/Foundation/NSError.h"

inline constexpr NSString* kCLErrorDomain = NS("kCLErrorDomain");

enum CLError : NSInteger {
    kCLErrorLocationUnknown = 0,
    kCLErrorDenied = 1,
    kCLErrorNetwork = 2,
    kCLErrorHeadingFailure = 3,
    kCLErrorRegionMonitoringDenied = 4,
    kCLErrorRegionMonitoringFailure = 5,
    kCLErrorRegionMonitoringSetupDelayed = 6,
    kCLErrorRegionMonitoringResponseDelayed = 7,
    kCLErrorGeocodeFoundNoResult = 8,
    kCLErrorGeocodeFoundPartialResult = 9,
    kCLErrorGeocodeCanceled = 10,
};

// The user info is null, so domain and code are all the error carries.
inline Ref<NSError> CLErrorWithCode(CLError code) {
    return NSError::errorWithDomain_code_userInfo(kCLErrorDomain, code, nullptr);
}

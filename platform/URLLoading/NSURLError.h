#pragma once
// Errors of URL loading: the domain and the codes a failed connection reports.
#include "platform/Foundation/NSError.h"

inline constexpr NSString* NSURLErrorDomain = NS("NSURLErrorDomain");
// The URL's absolute string and the URL, in errors that concern one.
inline constexpr NSString* NSURLErrorFailingURLStringErrorKey = NS("NSErrorFailingURLStringKey");
inline constexpr NSString* NSURLErrorFailingURLErrorKey = NS("NSErrorFailingURLKey");

enum NSURLErrorCode : NSInteger {
    NSURLErrorUnknown = -1,
    NSURLErrorCancelled = -999,
    NSURLErrorBadURL = -1000,
    NSURLErrorTimedOut = -1001,
    NSURLErrorUnsupportedURL = -1002,
    NSURLErrorCannotFindHost = -1003,
    NSURLErrorCannotConnectToHost = -1004,
    NSURLErrorNetworkConnectionLost = -1005,
    NSURLErrorHTTPTooManyRedirects = -1007,
    // No network reaches the server: no route, or no interface up.
    NSURLErrorNotConnectedToInternet = -1009,
    NSURLErrorBadServerResponse = -1011,
    NSURLErrorUserCancelledAuthentication = -1012,
    NSURLErrorFileDoesNotExist = -1100,
    NSURLErrorSecureConnectionFailed = -1200,
    NSURLErrorServerCertificateUntrusted = -1202,
};

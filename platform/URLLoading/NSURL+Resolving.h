#pragma once
// Resolving a reference (an href, a Location header) against a base URL as RFC 3986 lays down.
#include "platform/Foundation/NSURL.h"

class NSString;

struct NSURL_Resolving {
    // The reference as it stands when it is absolute, else resolved against the base; null when
    // either is not a URL.
    [[nodiscard]] static Ref<NSURL> URLWithString_relativeToURL(NSString* reference, NSURL* baseURL);
};

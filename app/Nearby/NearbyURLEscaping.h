#pragma once
// Text put into the query of a maps web service link: its UTF-8 bytes percent-escaped except
// letters, digits and the characters a URL may hold as they are, and then every "&" written
// as "%26", so that an address holding "&" stays one parameter.
#include "platform/Foundation/NSString.h"

Ref<NSString> NearbyQueryParameterString(NSString* text);

// The scheme and host of the maps web service (the preference "MapsWebServiceHost"): a bare
// host, perhaps with a port, means https; a value that names its scheme keeps it. No trailing
// slash.
Ref<NSString> NearbyMapsWebServiceBase();

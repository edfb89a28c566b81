#pragma once
// Reading a server's WWW-Authenticate field: which scheme we can answer and for which realm.
#include "platform/Foundation/NSString.h"

// The scheme we can answer (Digest before Basic) as a URL authentication method, and the realm
// (null when none is given); false when neither scheme is offered.
[[nodiscard]] bool parseWWWAuthenticateHeader(NSString* header, Ref<NSString>* method, Ref<NSString>* realm);

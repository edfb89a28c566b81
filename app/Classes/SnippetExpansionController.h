#pragma once
// Snippet expansion in text fields, text views and search bars. No expansion kit is installed on
// this platform: the wrapper hands back the delegate it was given, and expansion is never on.
#include "platform/Foundation/NSObject.h"

inline constexpr NSString* SnippetExpansionEnabledKey = NS("SnippetExpansionEnabled");

class SnippetExpansionController {
public:
    // The delegate to install on a text view, field or search bar in place of the given one.
    static NSObject* wrapperDelegateWithDelegate(NSObject* delegate) { return delegate; }
    static void willEnterForeground() {}
    static bool isSnippetExpansionEnabled() { return false; }
};

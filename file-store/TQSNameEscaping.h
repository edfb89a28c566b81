#pragma once
// Single file names between URLs and the file store: escaping a name for a URL that is not a
// file URL, and reading a name back from a URL's last component.
#include "platform/Foundation/NSString.h"

// Escapes what a URL cannot hold as it is ("/" included) in UTF-8: the form for names in URLs
// other than file URLs.
Ref<NSString> TQSEscapeFileNameForURL(NSString* name);
// Decodes percent escapes in the default URL encoding again and again until the text stops
// changing. Escapes of "/" and NUL stay as they are, so a name read from a URL never holds a path
// separator.
Ref<NSString> TQSDecodeFileName(NSString* name);

// The short title an attachment for a URL is named by.
#include "platform/Foundation/NSPathUtilities.h"
#include "styled-text/Text/Attachments/RKTextAttachment.h"

Ref<NSString> prettyTitle(NSURL* url) {
    NSString* scheme = url->scheme();
    if (scheme && scheme->lowercaseString()->isEqualToString(NS("mailto")))
        return url->absoluteString()->substringFromIndex(scheme->length() + 1);
    Ref<NSString> host = url->host();
    // An empty or local host counts as none, so a local file URL is titled by its last path
    // component alone.
    if (host && (host->length() == 0 || host->isEqualToString(NS("localhost"))))
        host = nullptr;
    Ref<NSString> last = url->path() ? lastPathComponent(url->path()) : nullptr;
    if (last && (last->length() == 0 || last->isEqualToString(NS("/"))))
        last = nullptr;
    // Reached, for example, by a file URL whose path is just "/".
    if (!host && !last)
        return NS("/");
    if (!host)
        return last;
    if (!last)
        return host;
    return NSString::stringWithFormat(NS("%@\u2014%@"), host.get(), last.get());
}

#pragma once
// Editing the path of a URL string without disturbing its query or fragment: child names,
// trailing slashes, name affixes for temporary names, and carrying a sibling across a redirect.
// Each works on the URL's absolute string; none fails, they answer null instead.
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSURL.h"

// The range of the path in a URL string; {NSNotFound, 0} without a ":". After "scheme://" the
// path starts at the next "/" (empty at the end of the string or before the "#" when there is
// none) and ends at the first "?", or else at the first ";", or at the fragment.
NSRange TQSURLPathRange(NSString* urlString);
// The last component of the path, without a trailing "/", whose length (0 or 1) goes to
// *trailingSlashLength. False for an empty path or one without a "/" before the component.
bool TQSURLLastPathComponentRange(NSString* urlString, NSRange* componentRange, NSUInteger* trailingSlashLength);

// The component (already percent-encoded) appended to the folder's path, after a "/" unless the
// path ends with one.
Ref<NSURL> TQSURLWithChildComponent(NSURL* folderURL, NSString* component);
// The URL itself when its path ends with "/", else the URL with "/" at the end of its path.
Ref<NSURL> TQSURLWithTrailingSlash(NSURL* url);
// The affix added to the last path component: with a trailing "/" it replaces the "/"
// (replaceSlash) or goes in before it; without one it is appended, then a "/" when addSlash.
// Null for an empty path.
Ref<NSURL> TQSURLWithNameAffix(NSURL* url, NSString* affix, bool addSlash, bool replaceSlash);
// The absolute string cut just before the last path component, query and fragment dropped; the
// URL itself when the path has no last component.
Ref<NSURL> TQSURLDeletingLastPathComponent(NSURL* url);
// The absolute string of the item that stands to `answered` as `sibling` stands to `asked`:
// `sibling` (absolute, or a path from "/" resolved against `asked`) must lie in the folder of
// `asked`, and `asked` and `answered` must end in the same name. Null otherwise.
Ref<NSString> TQSURLStringForRedirectedSibling(NSURL* asked, NSString* sibling, NSURL* answered);

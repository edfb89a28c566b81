#pragma once
// The frame of the transaction contents that notes live in: the contents namespace, and the
// readable and compact whitespace behaviours. The readable one drops whitespace between elements
// and indents, except inside "lit", whose text is a note's own; the compact one keeps everything.
#include "foundation/XML/TQXMLWhitespaceBehavior.h"

// Writer and reader compare the whole URI as text; its last path component is the format version.
inline constexpr NSString* TQMContentsNamespaceURI = NS("http://www.tarvelworks.com/namespace/Vornix/v1");

// Shared, made once.
TQXMLWhitespaceBehavior* TQMContentsReadableWhitespaceBehavior();
TQXMLWhitespaceBehavior* TQMContentsCompactWhitespaceBehavior();

#pragma once
// Escaping of single file names for URLs and reading them back, and the counter that numbers
// copies of a name.
#include "platform/Foundation/NSString.h"

// Every byte of the UTF-8 name except letters, digits and "*-.@_" as "%" and two upper-case
// hexadecimal digits, so "/" and ":" are escaped too: the form for names in file URLs.
Ref<NSString> TQSEscapeFileNameForFileURL(NSString* name);
// Escapes what a URL cannot hold as it is ("/" included), in UTF-8: the form for other URLs.
Ref<NSString> TQSEscapeFileNameForURL(NSString* name);
// Decodes percent escapes again and again until the text stops changing. Escapes of "/" and NUL
// stay as they are, so a name read from a URL never holds a path separator.
Ref<NSString> TQSDecodeFileName(NSString* name);
// "Report 3" gives "Report" and 3; a name without a trailing space and digits comes back whole
// with 0.
void TQSSplitNameAndCounter(NSString* text, Ref<NSString>* name, NSUInteger* counter);

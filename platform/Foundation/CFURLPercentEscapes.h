#pragma once
// Percent escapes in URL text, as the C-level URL functions handle them.
#include "platform/Foundation/NSString.h"

// The text with every run of percent escapes replaced by the characters its bytes spell in UTF-8,
// except characters in charactersToLeaveEscaped, whose escapes stay as written. Null when an
// escape is malformed ("%" not followed by two hexadecimal digits) or a run of escapes is not
// whole UTF-8. A null charactersToLeaveEscaped leaves the text unchanged.
Ref<NSString> CFURLCreateStringByReplacingPercentEscapes(NSString* original, NSString* charactersToLeaveEscaped);

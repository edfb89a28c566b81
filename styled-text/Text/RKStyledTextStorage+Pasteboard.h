#pragma once
// The pasteboard type of styled text and the shared values of its package's XML document.
#include "platform/Foundation/NSURL.h"

class TQXMLWhitespaceBehavior;

inline constexpr NSString* RKStyledTextStoragePboardType = NS("RKStyledTextStoragePboardType");

struct RKStyledTextStorage_Pasteboard {
    // "tarvelstyledtext-v1.dtd", relative.
    static NSURL* _pasteboardDTDSystemID();
    // Whitespace ignored in the package's root, kept in literal text and in "styled-text".
    static TQXMLWhitespaceBehavior* _whitespaceBehavior();
};

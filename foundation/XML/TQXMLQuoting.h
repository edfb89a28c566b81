#pragma once
// Turning text into XML character data for a target encoding.
//
// Quoting mask (TQXMLString and TQXMLCreateQuotedString):
//   bit 0: ">" is written "&gt;" (else unchanged);
//   bit 1: each line feed is replaced by the newline replacement, when one is given;
//   bits 8-15: the apostrophe: 0 "&apos;", 1 "&#39;", 2 itself, above 2 dropped;
//   bits 16-23: the quotation mark: 0 "&quot;", 1 "&#34;", 2 itself, above 2 dropped.
// Whatever the mask, "&" and "<" are always references, a tab passes, a carriage return is written
// "&#13;" (a reader would turn a literal one into a line feed), and every other control character
// below U+0020 (line feed aside) is dropped. A lone surrogate, U+FFFE and U+FFFF, which are not
// XML characters, become U+FFFD; characters the encoding lacks become decimal character
// references.
#include <cstdint>

#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSStringEncoding.h"

struct TQXMLBuffer;

// Attribute values and plain text children.
inline constexpr uint32_t TQXMLBasicQuotingMask = 1;
// HTML text: ">" quoted, line feeds replaced, the apostrophe as "&#39;".
inline constexpr uint32_t TQXMLHTMLQuotingMask = 259;

// Null for null text.
Ref<NSString> TQXMLCreateQuotedString(NSString* text, uint32_t mask, NSString* newlineReplacement,
                                      CFStringEncoding encoding);
// The text with each composed character sequence that holds a character the encoding lacks
// written as character references, and characters XML lacks as U+FFFD; the text itself when
// nothing needs replacing.
Ref<NSString> TQXMLCreateEncodableString(NSString* text, CFStringEncoding encoding);
// The quoted text appended to the buffer, as TQXMLCreateQuotedString would give it, without an
// intermediate string for UTF-8.
void TQXMLBufferAppendQuotedString(TQXMLBuffer* buffer, NSString* text, uint32_t mask, NSString* newlineReplacement,
                                   CFStringEncoding encoding);
// An attribute value: mask 1, and tabs and line feeds as "&#9;" and "&#10;" as well, which a
// reader would otherwise turn into spaces.
void TQXMLBufferAppendQuotedAttributeValue(TQXMLBuffer* buffer, NSString* value, CFStringEncoding encoding);

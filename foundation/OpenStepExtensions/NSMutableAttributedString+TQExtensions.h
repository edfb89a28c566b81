#pragma once
// NSMutableAttributedString(TQExtensions): appending plain strings, setting one attribute over a
// range, and rewriting the attribute runs, or the matches of a string, through a mutator function.
#include "platform/Foundation/NSAttributedString.h"

// Given the string, the attributes at the position, the range to replace, the attribute run
// clipped to the range in question, the flag that says whether editing has begun and the
// caller's context; answers null to leave the range alone, or the text to put in its place.
using TQMutableAttributedStringMutator = Ref<NSAttributedString> (*)(NSMutableAttributedString* string,
                                                                     NSDictionary* attributes, NSRange replaceRange,
                                                                     NSRange attributeRun, bool* editingBegun,
                                                                     void* context);

void appendString_attributes(NSMutableAttributedString* self, NSString* string, NSDictionary* attributes);
// With the attributes of the last character; with none when the text is empty.
void appendString(NSMutableAttributedString* self, NSString* string);
// Without a match string, each attribute run of the range in turn; with one, each occurrence
// of it. Editing is batched from the first replacement on; answers whether anything changed.
bool mutateRanges_inRange_matchingString_context(NSMutableAttributedString* self,
                                                 TQMutableAttributedStringMutator mutator, NSRange range,
                                                 NSString* matchString, void* context);
bool mutateRanges_matchingString_context(NSMutableAttributedString* self, TQMutableAttributedStringMutator mutator,
                                         NSString* matchString, void* context);
// One attribute set over the range, the other attributes of each run kept; a null value removes
// it. One editing batch.
void setAttribute_value_inRange(NSMutableAttributedString* self, NSString* name, NSObject* value, NSRange range);
// Every occurrence within the range becomes the replacement, without attributes.
bool replaceString_withString_inRange(NSMutableAttributedString* self, NSString* target, NSString* replacement,
                                      NSRange range);

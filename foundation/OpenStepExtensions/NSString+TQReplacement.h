#pragma once
// Removing and replacing parts of text, and substituting placeholders such as "$(key)". Where
// nothing needs to change, most operations answer the receiver itself.
#include <functional>

#include "platform/Foundation/NSCharacterSet.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSMutableString.h"

// The replacement of one placeholder's key, or null to leave the placeholder as it stands.
using TQReplacementKeyFunction = Ref<NSString> (*)(NSString* key, void* context);
// The replacement of the character found at *range (which the function may widen or move), or
// null to leave it.
using TQReplacementFunction = Ref<NSString> (*)(NSMutableString* working, NSRange* range, void* context);
using TQReplacementBlock = std::function<Ref<NSString>(NSMutableString* working, NSRange* range)>;

// The text after the prefix when it begins with it, else the receiver.
Ref<NSString> stringByRemovingPrefix(NSString* self, NSString* prefix);
// The text before the suffix when it ends with it, else the receiver.
Ref<NSString> stringByRemovingSuffix(NSString* self, NSString* suffix);
// Trimmed of white space and line ends at both ends.
Ref<NSString> stringByRemovingSurroundingWhitespace(NSString* self);
// Runs of space, tab, CR and LF become one space, and none remain at either end.
Ref<NSString> stringByCollapsingWhitespaceAndRemovingSurroundingWhitespace(NSString* self);
Ref<NSString> stringByRemovingString(NSString* self, NSString* removed);
// Left to right; an inserted replacement is never searched again.
Ref<NSString> stringByReplacingAllOccurrencesOfString_withString(NSString* self, NSString* target,
                                                                 NSString* replacement);
Ref<NSString> stringByReplacingCharactersInSet_withString(NSString* self, NSCharacterSet* set, NSString* replacement);
// Each "<start>key<end>" whose key the dictionary holds as a string becomes that string; an
// undefined key's placeholder stays, or is dropped when removeUndefinedKeys is set.
Ref<NSString> stringByReplacingKeysInDictionary_startingDelimiter_endingDelimiter_removeUndefinedKeys(
    NSString* self, NSDictionary* keys, NSString* startingDelimiter, NSString* endingDelimiter,
    bool removeUndefinedKeys);
Ref<NSString> stringByReplacingKeysInDictionary_startingDelimiter_endingDelimiter(NSString* self, NSDictionary* keys,
                                                                                 NSString* startingDelimiter,
                                                                                 NSString* endingDelimiter);
// A starting delimiter without an ending one makes the rest of the text the key.
Ref<NSString> stringByReplacingKeys_startingDelimiter_endingDelimiter_context(NSString* self,
                                                                              TQReplacementKeyFunction keyFunction,
                                                                              NSString* startingDelimiter,
                                                                              NSString* endingDelimiter, void* context);
// Calls the replacement for each character of the set found in the range, searching with the
// options, on a working copy; text the replacement inserts is not searched again.
Ref<NSString> stringByPerformingReplacement_onCharacters_options_range(NSString* self,
                                                                       const TQReplacementBlock& replacement,
                                                                       NSCharacterSet* characters, NSUInteger options,
                                                                       NSRange range);
Ref<NSString> stringByPerformingReplacement_onCharacters_context_options_range(NSString* self,
                                                                               TQReplacementFunction replacement,
                                                                               NSCharacterSet* characters,
                                                                               void* context, NSUInteger options,
                                                                               NSRange range);
Ref<NSString> stringByPerformingReplacement_onCharacters(NSString* self, TQReplacementFunction replacement,
                                                         NSCharacterSet* characters);

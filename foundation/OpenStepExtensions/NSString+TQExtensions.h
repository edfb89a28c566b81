#pragma once
// NSString(TQExtensions): encodings named in preference texts, readable sizes, frequencies and
// durations, shared runs of spaces, case changes, removal of characters, normalization, paths,
// regular-expression replacement, splitting, indenting and word wrapping, word ranges, search
// with wrap-around, and the quoting of words for mail headers.
//
// Texts for people are the English formats; they are where translations would be looked up.
#include <cstdint>
#include <initializer_list>

#include "foundation/DataStructures/TQCharacterSet.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSCharacterSet.h"
#include "platform/Foundation/NSLocale.h"
#include "platform/Foundation/NSStringEncoding.h"

class TQRegularExpression;

// Bits of stringByNormalizingWithOptions_locale, applied in this order.
enum TQStringNormalizationOptions : uint32_t {
    TQStringNormalizationLowercase = 1,
    TQStringNormalizationUppercase = 2,
    TQStringNormalizationStripDiacritics = 4,
    TQStringNormalizationRemovePunctuation = 8,
};

struct NSString_TQExtensions {
    // The encoding a preference text names: "iana <name>", "cf <number>", or a bare platform
    // encoding number. "0", "tarvel ..." and unknown names give kCFStringEncodingInvalidId.
    static CFStringEncoding cfStringEncodingForDefaultValue(NSString* value);
    // "0" for the invalid encoding, "iana <name>" when it has an IANA name not beginning with
    // "x-", else "cf <number>".
    [[nodiscard]] static Ref<NSString> defaultValueForCFStringEncoding(CFStringEncoding encoding);
    // In powers of 1000: "999 bytes", "1.0 kB", ..., "PB".
    [[nodiscard]] static Ref<NSString> abbreviatedStringForBytes(uint64_t bytes);
    // "990 Hz", "1.0 KHz", "MHz", "GHz", "THz".
    [[nodiscard]] static Ref<NSString> abbreviatedStringForHertz(uint64_t hertz);
    // "about 5 seconds", "about a minute", "about 3 minutes", "about an hour", "about 1.1
    // hours"; null below half of five seconds.
    [[nodiscard]] static Ref<NSString> approximateStringForTimeInterval(double seconds);
    // A string of that many spaces, cut from one shared run; safe from any thread.
    [[nodiscard]] static Ref<NSString> spacesOfLength(NSUInteger length);
    // The strings up to the first null, joined.
    [[nodiscard]] static Ref<NSString> stringWithStrings(std::initializer_list<NSString*> strings);
};

// A "%" after a run of only digits and full stops from the start ("50%", "2.5%", "%").
bool isPercentage(NSString* self);
// "fooBar" gives "FOO_BAR", "URLString" "URL_STRING", "abc123def" "ABC_123_DEF"; null for the
// empty text. A character that is no letter or decimal digit raises NSInvalidArgumentException.
Ref<NSString> stringByUppercasingAndUnderscoringCaseChanges(NSString* self);
// Without space, tab, CR and LF.
Ref<NSString> stringByRemovingWhitespace(NSString* self);
Ref<NSString> stringByRemovingCharactersInTQCharacterSet(NSString* self, TQCharacterSet* set);
Ref<NSString> stringByRemovingReturns(NSString* self);
// Repeatedly removes every occurrence of the text the expression matches, until it matches
// nothing or only the empty text.
Ref<NSString> stringByRemovingRegularExpression(NSString* self, TQRegularExpression* expression);
// The options applied in order, in the locale's rules (the current locale when null); the
// receiver when nothing changed.
Ref<NSString> stringByNormalizingWithOptions_locale(NSString* self, uint32_t options, NSLocale* locale);
// Cut to the length, or filled with spaces up to it.
Ref<NSString> stringByPaddingToLength(NSString* self, NSUInteger length);
// Without "." components, each ".." removing the component kept before it ("a/./b/../c" gives
// "a/c"); a ".." with nothing to remove is dropped.
Ref<NSString> stringByNormalizingPath(NSString* self);
// The first or last UTF-16 unit; 0 for the empty text.
unichar firstCharacter(NSString* self);
unichar lastCharacter(NSString* self);
Ref<NSString> lowercaseFirst(NSString* self);
Ref<NSString> uppercaseFirst(NSString* self);
// Byte characters decoded by the platform in the encoding; a copy when the text holds none.
Ref<NSString> stringByApplyingDeferredCFEncoding(NSString* self, CFStringEncoding encoding);
// Every match of the pattern replaced by the replacement, taken literally. Stops after three
// matches in a row that end where the one before ended.
Ref<NSString> stringByReplacingAllOccurrencesOfRegularExpressionString_withString(NSString* self, NSString* pattern,
                                                                                   NSString* replacement);
// The n-th occurrence of the string becomes the description of the n-th object; more
// occurrences than objects raises NSInvalidArgumentException.
Ref<NSString> stringByReplacingOccurancesOfString_withObjectsFromArray(NSString* self, NSString* target,
                                                                       NSArray* objects);
// Groups of the length with the separator between them, counted from the beginning or from the
// end ("1234567", 3, ",", false gives "1,234,567"). A length of 0 raises NSInvalidArgumentException.
Ref<NSString> stringBySeparatingSubstringsOfLength_withString_startingFromBeginning(NSString* self,
                                                                                   NSUInteger length,
                                                                                   NSString* separator,
                                                                                   bool fromBeginning);
// From the first occurrence on, or after it; null when the string does not occur.
Ref<NSString> substringStartingWithString(NSString* self, NSString* string);
Ref<NSString> substringStartingAfterString(NSString* self, NSString* string);
// At most `maximum` components, the last holding the rest unsplit.
Ref<NSArray> componentsSeparatedByString_maximum(NSString* self, NSString* separator, NSUInteger maximum);
// The components between runs of the set's characters, a run counting as one separator.
Ref<NSArray> componentsSeparatedByCharactersFromSet(NSString* self, NSCharacterSet* set);
// Every output line ends with "\n". Lines longer than the width break at the last space or tab
// that fits, or are cut at the width. Null for a width of 0 or less.
Ref<NSString> stringByIndenting(NSString* self, NSInteger indent);
Ref<NSString> stringByWordWrapping(NSString* self, NSInteger width);
Ref<NSString> stringByIndenting_andWordWrapping(NSString* self, NSInteger indent, NSInteger width);
Ref<NSString> stringByIndenting_andWordWrapping_withFirstLineIndent(NSString* self, NSInteger indent,
                                                                    NSInteger width, NSInteger firstLineIndent);
// The next occurrence after the selection (before it with NSBackwardsSearch), then, when
// wrapping, on the other side of it; the selection itself is never searched.
NSRange findString_selectedRange_options_wrap(NSString* self, NSString* string, NSRange selectedRange,
                                              NSUInteger options, bool wrap);
// The run around the index that holds no delimiter.
NSRange rangeOfCharactersAtIndex_delimitedBy(NSString* self, NSUInteger index, NSCharacterSet* delimiters);
// The word around the index, or the run of white space when the index stands on white space.
NSRange rangeOfWordContainingCharacter(NSString* self, NSUInteger index);
// From the start of the word at the range's first index to the end of the word at its last.
NSRange rangeOfWordsIntersectingRange(NSString* self, NSRange range);
// A backslash before each of ^ $ . [ ( ) | \ ? * +.
Ref<NSString> regularExpressionForLiteralString(NSString* self);

// An RFC 822 word: the text itself when it needs no quoting, else a quoted string; null when it
// holds a character outside printable ASCII.
Ref<NSString> asRFC822Word(NSString* self);
// One RFC 2047 encoded word, in the charset that gives the fewest bytes and the shorter of the
// Q and B forms.
Ref<NSString> asRFC2047EncodedWord(NSString* self);
// The text itself, else its RFC 822 word, else its encoded word.
Ref<NSString> asRFC2047Phrase(NSString* self);

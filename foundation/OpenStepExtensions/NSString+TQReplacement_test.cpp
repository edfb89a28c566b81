/*
 * Exercises the replacement functions by comparing results as UTF-8 text and, where nothing should
 * change, by comparing pointers to prove that the receiver itself came back. The cases move from
 * plain prefix, suffix and substring edits through white space to placeholders filled from a
 * dictionary or a key function. The last group drives replacement by character, where a callback
 * sees the working copy and a range it may alter. Several inputs use replacements that contain the
 * searched text, so a second search of inserted text would show up in the result.
 */
#include "foundation/OpenStepExtensions/NSString+TQReplacement.h"

#include <gtest/gtest.h>

#include "foundation/OpenStepExtensions/NSMutableString+TQReplacement.h"
#include "platform/Foundation/NSNumber.h"

namespace {

Ref<NSString> replacementString(const char* utf8) { return NSString::stringWithUTF8String(utf8); }

// Null prints as "(null)", so a null result fails an expectation of "" instead of passing for an
// empty string.
std::string replacedText(NSString* string) { return string ? string->UTF8String() : std::string("(null)"); }

}  // namespace

TEST(NSStringTQReplacement, RemovingPrefixesSuffixesAndStrings) {
    Ref<NSString> file = replacementString("report.txt");
    EXPECT_EQ(replacedText(stringByRemovingPrefix(file, NS("rep"))), "ort.txt");
    EXPECT_EQ(stringByRemovingPrefix(file, NS("port")).get(), file.get());
    // A prefix longer than the text cannot match, and must not be compared past the text's end.
    EXPECT_EQ(stringByRemovingPrefix(file, NS("report.txt and more")).get(), file.get());
    EXPECT_EQ(stringByRemovingPrefix(file, NS("")).get(), file.get());
    EXPECT_EQ(replacedText(stringByRemovingSuffix(file, NS(".txt"))), "report");
    EXPECT_EQ(stringByRemovingSuffix(file, NS("a longer suffix.txt")).get(), file.get());
    // Removing a suffix equal to the whole text gives an empty string, not null and not the
    // receiver.
    EXPECT_EQ(replacedText(stringByRemovingSuffix(file, file)), "");

    EXPECT_EQ(replacedText(stringByRemovingString(replacementString("a-b--c"), NS("-"))), "abc");
    // Matches do not overlap: "aaaa" holds "aa" at 0 and at 2, and removing both leaves nothing.
    EXPECT_EQ(replacedText(stringByRemovingString(replacementString("aaaa"), NS("aa"))), "");
    EXPECT_EQ(replacedText(stringByRemovingString(file, NS("q"))), "report.txt");
    EXPECT_EQ(stringByRemovingString(file, NS("")).get(), file.get());
    // A null receiver answers null, which converts to false here.
    EXPECT_FALSE(stringByRemovingPrefix(nullptr, NS("a")));
}

TEST(NSStringTQReplacement, ReplacementsAreNeverSearchedAgain) {
    // Each of the three letters becomes two, giving six. Searching the inserted "aa" again would
    // never come to an end.
    EXPECT_EQ(replacedText(stringByReplacingAllOccurrencesOfString_withString(NS("aaa"), NS("a"), NS("aa"))), "aaaaaa");
    EXPECT_EQ(replacedText(stringByReplacingAllOccurrencesOfString_withString(NS("abcabc"), NS("bc"), NS(""))), "aa");
    Ref<NSMutableString> mutableText = NSMutableString::stringWithString(NS("abc"));
    Ref<NSString> unchanged = stringByReplacingAllOccurrencesOfString_withString(mutableText, NS("x"), NS("y"));
    EXPECT_NE(unchanged.get(), mutableText.get());  // an immutable copy, not the mutable receiver
    EXPECT_FALSE(cast<NSMutableString>(unchanged));

    Ref<NSCharacterSet> vowels = NSCharacterSet::characterSetWithCharactersInString(NS("ae"));
    // The replacement consists of members of the set, yet each of the three "a"s in "banana" is
    // replaced just once.
    EXPECT_EQ(replacedText(stringByReplacingCharactersInSet_withString(NS("banana"), vowels, NS("ae"))), "baenaenae");
    Ref<NSString> none = replacementString("xyz");
    EXPECT_EQ(stringByReplacingCharactersInSet_withString(none, vowels, NS("!")).get(), none.get());
    // A character beyond U+FFFF is one character, replaced whole.
    Ref<NSCharacterSet> smiley = NSCharacterSet::characterSetWithRange(NSMakeRange(0x1F600, 1));
    // The literal is split before "b" because b is a hexadecimal digit and would otherwise be read
    // as part of the \x80 escape.
    EXPECT_EQ(replacedText(stringByReplacingCharactersInSet_withString(replacementString("a\xF0\x9F\x98\x80" "b"), smiley, NS(":)"))),
              "a:)b");
    Ref<NSMutableString> inPlace = NSMutableString::stringWithString(NS("1-2-3"));
    // This variant changes the mutable string itself, so the check reads the same object
    // afterwards.
    replaceAllOccurrencesOfCharactersInSet_withString(inPlace, NSCharacterSet::characterSetWithCharactersInString(NS("-")),
                                                      NS("--"));
    EXPECT_EQ(replacedText(inPlace), "1--2--3");
}

TEST(NSStringTQReplacement, Whitespace) {
    EXPECT_EQ(replacedText(stringByCollapsingWhitespaceAndRemovingSurroundingWhitespace(replacementString("  a \t\r\n b  "))), "a b");
    // Text made only of white space collapses to nothing, not to a single space.
    EXPECT_EQ(replacedText(stringByCollapsingWhitespaceAndRemovingSurroundingWhitespace(replacementString("   "))), "");
    EXPECT_EQ(replacedText(stringByCollapsingWhitespaceAndRemovingSurroundingWhitespace(replacementString(""))), "");
    EXPECT_EQ(replacedText(stringByCollapsingWhitespaceAndRemovingSurroundingWhitespace(replacementString("one"))), "one");
    // Only space, tab, CR and LF collapse; a no-break space is ordinary text.
    EXPECT_EQ(replacedText(stringByCollapsingWhitespaceAndRemovingSurroundingWhitespace(replacementString("a\xC2\xA0 b\n"))), "a\xC2\xA0 b");

    // Trimming covers more than collapsing does: the em space (U+2003) in front and the no-break
    // space (U+00A0) at the end go too, while the inner space stays.
    EXPECT_EQ(replacedText(stringByRemovingSurroundingWhitespace(replacementString(" \t\xE2\x80\x83x y\n\r\xC2\xA0"))), "x y");
    Ref<NSString> trimmed = replacementString("x y");
    EXPECT_EQ(stringByRemovingSurroundingWhitespace(trimmed).get(), trimmed.get());
    EXPECT_EQ(replacedText(stringByRemovingSurroundingWhitespace(replacementString(" \n "))), "");
}

TEST(NSStringTQReplacement, PlaceholderSubstitutionFromADictionary) {
    // "n" is defined but holds a number, which separates a key with an unusable value from a key
    // that is missing.
    Ref<NSDictionary> keys = NSDictionary::dictionaryWithPairs({{NS("a"), NS("1")}, {NS("n"), NSNumber::numberWithInt(5)}});
    auto substitute = [&](const char* template_, bool removeUndefined) {
        return replacedText(stringByReplacingKeysInDictionary_startingDelimiter_endingDelimiter_removeUndefinedKeys(
            replacementString(template_), keys, NS("$("), NS(")"), removeUndefined));
    };
    EXPECT_EQ(substitute("x $(a) $(b) $(c", false), "x 1 $(b) $(c");
    // Only the placeholders are dropped, so the spaces before $(b) and before the unterminated $(c
    // both remain after the 1.
    EXPECT_EQ(substitute("x $(a) $(b) $(c", true), "x 1  ");
    EXPECT_EQ(substitute("$(a)$(a)", false), "11");
    EXPECT_EQ(substitute("$(a", false), "1");               // the rest of the text is the key
    EXPECT_EQ(substitute("$()x$(", false), "$()x$(");       // no key: the delimiters stay
    EXPECT_EQ(substitute("a) $(n)", false), "a) $(n)");      // a value that is no string
    // Dropping applies to undefined keys only. "n" is in the dictionary, so its placeholder
    // survives even with removal switched on.
    EXPECT_EQ(substitute("a) $(n)", true), "a) $(n)");
    Ref<NSString> plain = replacementString("no placeholders");
    EXPECT_EQ(stringByReplacingKeysInDictionary_startingDelimiter_endingDelimiter(plain, keys, NS("$("), NS(")")).get(),
              plain.get());
    Ref<NSString> unknown = replacementString("$(zz)");
    // Finding a placeholder is not enough to make a new string: when none is replaced, the
    // receiver comes back.
    EXPECT_EQ(stringByReplacingKeysInDictionary_startingDelimiter_endingDelimiter(unknown, keys, NS("$("), NS(")")).get(),
              unknown.get());
}

TEST(NSStringTQReplacement, PlaceholderSubstitutionThroughAKeyFunction) {
    // The lambda must capture nothing to convert to the plain function pointer type, so the call
    // counter travels through the context pointer.
    auto upper = [](NSString* key, void* context) -> Ref<NSString> {
        ++*static_cast<int*>(context);
        return key->uppercaseString();
    };
    int calls = 0;
    Ref<NSString> result = stringByReplacingKeys_startingDelimiter_endingDelimiter_context(
        replacementString("<<a>> and <<bc>>"), upper, NS("<<"), NS(">>"), &calls);
    EXPECT_EQ(replacedText(result), "A and BC");
    // The function runs once for each placeholder, with the key stripped of its delimiters.
    EXPECT_EQ(calls, 2);
}

TEST(NSStringTQReplacement, CharacterDrivenReplacement) {
    Ref<NSCharacterSet> digits = NSCharacterSet::decimalDigitCharacterSet();
    // Each digit becomes that many stars; the stars are not searched again.
    TQReplacementBlock stars = [](NSMutableString* working, NSRange* found) -> Ref<NSString> {
        // Reading one UTF-16 unit as the digit works because the source holds ASCII digits only.
        // For "0" the block returns an empty string, which deletes the digit; null would have left
        // it in place.
        int count = working->characters()[found->location] - u'0';
        return make<NSString>(std::u16string(size_t(count), u'*'));
    };
    Ref<NSString> source = replacementString("a1b3c0d");
    EXPECT_EQ(replacedText(stringByPerformingReplacement_onCharacters_options_range(source, stars, digits, 0,
                                                                            NSMakeRange(0, source->length()))),
              "a*b***cd");
    // Only within the range.
    EXPECT_EQ(replacedText(stringByPerformingReplacement_onCharacters_options_range(source, stars, digits, 0, NSMakeRange(0, 3))),
              "a*b3c0d");
    // The block may widen the range: here to the letter before the digit.
    TQReplacementBlock widen = [](NSMutableString*, NSRange* found) -> Ref<NSString> {
        // Moving the start back is valid only because a letter stands before every digit in the
        // source; a digit at index 0 would make the location wrap around. For "a1" the found range
        // {1, 1} becomes {0, 2}, so letter and digit together turn into one "#".
        found->location -= 1;
        found->length += 1;
        return NS("#");
    };
    EXPECT_EQ(replacedText(stringByPerformingReplacement_onCharacters_options_range(source, widen, digits, 0,
                                                                            NSMakeRange(0, source->length()))),
              "###d");
    Ref<NSString> letters = replacementString("abc");
    // With no digit in the range the block is never needed, and the receiver comes back instead of
    // the working copy.
    EXPECT_EQ(stringByPerformingReplacement_onCharacters_options_range(letters, stars, digits, 0, NSMakeRange(0, 3)).get(),
              letters.get());

    // The range refers to the working copy, which earlier replacements have already lengthened, so
    // the character must be read from there and not from the source.
    auto bracket = [](NSMutableString* working, NSRange* found, void*) -> Ref<NSString> {
        return NSString::stringWithFormat(NS("[%@]"), working->substringWithRange(*found));
    };
    EXPECT_EQ(replacedText(stringByPerformingReplacement_onCharacters(replacementString("x12"), bracket, digits)), "x[1][2]");
}

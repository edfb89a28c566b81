/*
 * Pins down how strings behave as sequences of UTF-16 units: identity of literals, equality and
 * hashing, comparison, searching, number parsing and editing. Lengths, indexes and ranges count
 * units, so a character beyond U+FFFF takes two places. Two notions of sameness run through the
 * tests: isEqual and hash go by the exact units, while comparison and search may treat different
 * units as the same, depending on the options. Failure shows in two ways: malformed UTF-8 gives a
 * null reference, and an index or range outside the text throws.
 */
#include "platform/Foundation/NSString.h"

#include <gtest/gtest.h>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/ObjectBlock.h"

namespace {

// Literals and the string constants made of them are constants: a table of them needs no code
// at load, so it can never be read before the constants it copies are made.
constinit NSString* const constantTable[] = {NS("alpha"), NSUndefinedKeyException, NS("")};

}  // namespace

TEST(NSString, LiteralsAreOneImmortalObjectPerText) {
    // These two compare pointers, not text: equal literals must be the very same object, and the
    // exception constant is the literal that spells its own name.
    EXPECT_EQ(constantTable[0], NS("alpha"));
    EXPECT_EQ(constantTable[1], NS("NSUndefinedKeyException"));
    EXPECT_EQ(&typeid(*constantTable[0]), &typeid(NSString));
    EXPECT_TRUE(constantTable[0]->isMemberOfClass(NSString::classObject()));
    EXPECT_EQ(constantTable[0]->length(), 5u);
    EXPECT_EQ(constantTable[2]->length(), 0u);
    // Five units up to and including the space, then a surrogate pair: 5 + 2 = 7.
    EXPECT_EQ(NS("caf\u00e9 \U0001F600")->length(), 7u);

    Ref<NSString> made = NSString::stringWithUTF8String("alpha");
    EXPECT_TRUE(made->isEqual(constantTable[0]));
    EXPECT_TRUE(constantTable[0]->isEqual(made));
    EXPECT_EQ(made->hash(), constantTable[0]->hash());
    // Copying a constant hands back the same object, whereas a mutable copy must be separate, or
    // the append below would change every user of the literal.
    EXPECT_EQ(constantTable[0]->copy().get(), constantTable[0]);
    Ref<NSMutableString> edited = cast<NSMutableString>(constantTable[0]->mutableCopy());
    edited->appendString(NS("bet"));
    EXPECT_EQ(edited->UTF8String(), "alphabet");
    EXPECT_EQ(constantTable[0]->UTF8String(), "alpha");

    int32_t count = constantTable[0]->retainCount();
    {
        Ref<NSString> held = constantTable[0];
        Ref<NSString> again = held;
    }
    EXPECT_EQ(constantTable[0]->retainCount(), count) << "owners leave an immortal count alone";
}

TEST(NSString, CountsUTF16UnitsAndKeepsSurrogatePairsApart) {
    Ref<NSString> text = NSString::stringWithUTF8String("a\xF0\x9F\x98\x80z");  // a, U+1F600, z
    ASSERT_TRUE(text);
    EXPECT_EQ(text->length(), 4u);
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, go onto 0xD800 and its lower ten,
    // 0x200, onto 0xDC00.
    EXPECT_EQ(text->characterAtIndex(1), 0xD83D);
    EXPECT_EQ(text->characterAtIndex(2), 0xDE00);
    EXPECT_EQ(text->characterAtIndex(3), u'z');
    EXPECT_EQ(text->UTF8String(), "a\xF0\x9F\x98\x80z");
    EXPECT_EQ(text->substringWithRange(NSMakeRange(1, 2))->UTF8String(), "\xF0\x9F\x98\x80");
    // The valid indexes are 0 to 3, so the length itself is already out of bounds; the range below
    // would end at 5 in a text of 4.
    EXPECT_THROW(text->characterAtIndex(4), NSException);
    EXPECT_THROW(text->substringWithRange(NSMakeRange(3, 2)), NSException);
}

TEST(NSString, RefusesInvalidUTF8AndWritesLoneSurrogatesAsReplacement) {
    // 0xC3 needs a continuation byte after it, and '(' is not one.
    EXPECT_FALSE(NSString::stringWithUTF8String("\xC3("));
    Ref<NSString> lone = NSString::stringWithUTF16(std::u16string(1, char16_t(0xD800)) + u"x");
    EXPECT_EQ(lone->UTF8String(), "\xEF\xBF\xBDx");
}

TEST(NSString, EqualityIsByUnitsAndHashFollowsIt) {
    Ref<NSString> a = NSString::stringWithUTF8String("caf\xC3\xA9");
    Ref<NSMutableString> b = NSMutableString::stringWithString(a);
    // The casts to the common base make this a check of identity: two objects of different classes
    // that must still be equal and hash alike.
    EXPECT_NE(static_cast<NSObject*>(a.get()), static_cast<NSObject*>(b.get()));
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_EQ(a->hash(), b->hash());
    // Decomposed e + combining acute is a different sequence of units.
    Ref<NSString> decomposed = NSString::stringWithUTF8String("cafe\xCC\x81");
    EXPECT_FALSE(a->isEqual(decomposed));
    // Without options, compare takes canonically equivalent texts as the same, so NSOrderedSame
    // does not imply isEqual or equal hashes. NSLiteralSearch goes back to comparing units.
    EXPECT_EQ(a->compare(decomposed), NSOrderedSame);
    EXPECT_NE(a->compare_options(decomposed, NSLiteralSearch), NSOrderedSame);
}

// The hash is FNV-1a over the units, which the published values of ASCII text pin down, made
// with the string or worked out when asked: isEqual trusts two known hashes that differ.
TEST(NSString, HashIsTheSameWhenMadeWithTheStringOrAskedLater) {
    struct Case {
        const char* text;
        uint32_t fnv1a;  // 0 where the text is not ASCII
    };
    // The empty text mixes nothing in and so gives the FNV starting value. For ASCII each unit
    // equals its byte, which is why the published byte hashes apply.
    const Case cases[] = {
        {"", 0x811c9dc5u},
        {"a", 0xe40c292cu},
        {"foobar", 0xbf9cf968u},
        {"item1234", 0},
        {"Item number 1234", 0},
        {"a key of more than thirty-two bytes, whose units lie on the heap", 0},
        {"caf\xC3\xA9", 0},
        {"\xF0\x9F\x98\x80 and text", 0},
    };
    for (const Case& c : cases) {
        // Each pass has its own block with room for one string. It is declared before the
        // references, so it is destroyed after them.
        ObjectBlock block(ObjectBlock::roomFor(sizeof(NSString)));
        Ref<NSString> hashed = NSString::hashedStringWithUTF8String_inBlock(c.text, block);
        Ref<NSString> plain = NSString::stringWithUTF8String(c.text);
        ASSERT_TRUE(hashed) << c.text;
        EXPECT_EQ(hashed->UTF8String(), c.text);
        EXPECT_EQ(hashed->hash(), plain->hash()) << c.text;
        // Zero skips only the check against a published value; the row still compares the two ways
        // of hashing.
        if (c.fnv1a)
            EXPECT_EQ(plain->hash(), c.fnv1a) << c.text;
        // Both hashes have been asked for by now, so if the two ways disagreed, isEqual could
        // answer false for equal text.
        EXPECT_TRUE(hashed->isEqual(plain)) << c.text;
        EXPECT_TRUE(plain->isEqual(hashed)) << c.text;
    }
    ObjectBlock block(ObjectBlock::roomFor(sizeof(NSString)));
    EXPECT_FALSE(NSString::hashedStringWithUTF8String_inBlock("\xC3(", block));
}

TEST(NSString, CompareHonoursOptions) {
    struct Case {
        const char* a;
        const char* b;
        NSUInteger options;
        NSComparisonResult expected;
    };
    // Capitals sort first by unit value, and a text that is a prefix of the other sorts before it.
    // Folding can change the length, as sharp s matches SS. By units '9' is above '1', so file9
    // follows file10; the numeric option compares 9 with 10 and ignores leading zeros.
    const Case cases[] = {
        {"abc", "abd", 0, NSOrderedAscending},
        {"ABC", "abc", 0, NSOrderedAscending},
        {"ABC", "abc", NSCaseInsensitiveSearch, NSOrderedSame},
        {"Stra\xC3\x9F" "e", "STRASSE", NSCaseInsensitiveSearch, NSOrderedSame},
        {"r\xC3\xA9sum\xC3\xA9", "resume", NSDiacriticInsensitiveSearch, NSOrderedSame},
        {"R\xC3\xA9sum\xC3\xA9", "resume", NSDiacriticInsensitiveSearch | NSCaseInsensitiveSearch, NSOrderedSame},
        {"file9", "file10", 0, NSOrderedDescending},
        {"file9", "file10", NSNumericSearch, NSOrderedAscending},
        {"file010", "file10", NSNumericSearch, NSOrderedSame},
        {"ab", "abc", 0, NSOrderedAscending},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NSString::stringWithUTF8String(c.a)->compare_options(NSString::stringWithUTF8String(c.b), c.options),
                  c.expected)
            << c.a << " vs " << c.b << " options " << c.options;
    }
}

TEST(NSString, SearchMapsFoldedMatchesBackToOriginalUnits) {
    Ref<NSString> text = NSString::stringWithUTF8String("x\xF0\x9F\x98\x80 Caf\xC3\xA9 caf\xC3\xA9");
    NSRange first = text->rangeOfString_options(NS("CAFE"), NSCaseInsensitiveSearch | NSDiacriticInsensitiveSearch);
    // The emoji fills units 1 and 2 and the space unit 3, so the match starts at 4. The range must
    // count units of the original text, not of its folded form.
    EXPECT_EQ(first, NSMakeRange(4, 4));
    NSRange last = text->rangeOfString_options(NS("caf"), NSBackwardsSearch);
    EXPECT_EQ(last, NSMakeRange(9, 3));
    // An anchored search looks only at the start, where x stands, although the target occurs at 4.
    EXPECT_EQ(text->rangeOfString_options(NS("Caf"), NSAnchoredSearch).location, static_cast<NSUInteger>(NSNotFound));
    // An empty target is never found, and by the same rule an empty prefix does not match.
    EXPECT_EQ(text->rangeOfString(NS("")).location, static_cast<NSUInteger>(NSNotFound));
    EXPECT_TRUE(text->hasPrefix(NS("x")));
    EXPECT_FALSE(text->hasPrefix(NS("")));

    // Plain text takes the search without folding, with the same answers.
    Ref<NSString> path = NS("a.b.c");
    // Anchored together with backwards means the match must end where the text ends: .c at 3 in
    // five units. A miss has length 0 as well as the location NSNotFound.
    const struct {
        NSString* target;
        NSUInteger options;
        NSRange expected;
    } cases[] = {
        {NS("."), 0, NSMakeRange(1, 1)},
        {NS("."), NSBackwardsSearch, NSMakeRange(3, 1)},
        {NS("a."), NSAnchoredSearch, NSMakeRange(0, 2)},
        {NS(".c"), NSAnchoredSearch | NSBackwardsSearch, NSMakeRange(3, 2)},
        {NS("b"), NSAnchoredSearch, NSMakeRange(static_cast<NSUInteger>(NSNotFound), 0)},
        {NS("a.b.c.d"), 0, NSMakeRange(static_cast<NSUInteger>(NSNotFound), 0)},
        {NS("B.C"), NSCaseInsensitiveSearch, NSMakeRange(2, 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(path->rangeOfString_options(c.target, c.options), c.expected) << c.target->UTF8String();
}

TEST(NSString, NumericValuesReadTheLeadingNumber) {
    EXPECT_EQ(NS("  42abc")->intValue(), 42);
    EXPECT_EQ(NS("-17")->intValue(), -17);
    // A value too large for 32 bits is held at the limit instead of wrapping; longLongValue still
    // has room for it.
    EXPECT_EQ(NS("99999999999")->intValue(), INT32_MAX);
    EXPECT_EQ(NS("99999999999")->longLongValue(), 99999999999LL);
    EXPECT_DOUBLE_EQ(NS(" 2.5e2x")->doubleValue(), 250.0);
    EXPECT_EQ(NS("abc")->intValue(), 0);
    // Only the whole text counts, in either case of letters. Unlike intValue, boolValue skips no
    // leading space and ignores no trailing characters, and a number other than 1 is false.
    for (NSString* yes : {NS("yes"), NS("Y"), NS("tRuE"), NS("1")})
        EXPECT_TRUE(yes->boolValue()) << yes->UTF8String();
    for (NSString* no : {NS(" yes"), NS("007"), NS("2"), NS("t"), NS("yes!"), NS("")})
        EXPECT_FALSE(no->boolValue()) << no->UTF8String();
}

TEST(NSString, CaseMappingAndReplacement) {
    // Upper case can lengthen the text: sharp s becomes SS, so six units turn into seven.
    EXPECT_EQ(NSString::stringWithUTF8String("stra\xC3\x9F" "e")->uppercaseString()->UTF8String(), "STRASSE");
    EXPECT_EQ(NS("hello wORLD")->capitalizedString()->UTF8String(), "Hello World");
    // The replacement contains the target, so replaced text must not be searched again, or this
    // would not end.
    EXPECT_EQ(NS("a-b-c")->stringByReplacingOccurrencesOfString_withString(NS("-"), NS("--"))->UTF8String(), "a--b--c");
    Ref<NSArray> parts = NS("a,,b")->componentsSeparatedByString(NS(","));
    // Neighbouring separators leave an empty part between them, so two commas make three parts.
    // The assertion stops the test before the index below could be out of range.
    ASSERT_EQ(parts->count(), 3u);
    EXPECT_TRUE(parts->objectAtIndex(1)->isEqual(NS("")));
}

TEST(NSString, MutableCopiesAreIndependent) {
    Ref<NSMutableString> text = NSMutableString::stringWithString(NS("abc"));
    // The copy is taken before the edits and must keep abc. The text then goes abcdef, _abcdef,
    // and _bcdef once unit 1 is deleted.
    id frozen = text->copy();
    text->appendString(NS("def"));
    text->insertString_atIndex(NS("_"), 0);
    text->deleteCharactersInRange(NSMakeRange(1, 1));
    EXPECT_EQ(text->UTF8String(), "_bcdef");
    EXPECT_TRUE(frozen->isEqual(NS("abc")));
    // The copy of a mutable string is immutable, so the cast to the mutable class gives null.
    EXPECT_FALSE(cast<NSMutableString>(frozen));
    // The result is the number of replacements made, here the single b that B matches when case is
    // ignored.
    EXPECT_EQ(text->replaceOccurrencesOfString_withString_options_range(NS("B"), NS("x"), NSCaseInsensitiveSearch,
                                                                        NSMakeRange(0, text->length())),
              1u);
    EXPECT_EQ(text->UTF8String(), "_xcdef");
}

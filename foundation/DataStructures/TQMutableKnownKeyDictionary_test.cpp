/*
 * Checks the known-key dictionary from its template up to its use as a plain platform dictionary.
 * The template fixes the keys and the order of the slots, and the tests rely on getting the same
 * template back for the same keys, so that key arrays can be compared by pointer. Slot order
 * follows the addresses of the keys, so the expected orders are taken from the template and not
 * written out.
 */
#include "foundation/DataStructures/TQMutableKnownKeyDictionary.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "platform/Foundation/NSEnumerator.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/TestSupport/RaisedReason.h"
#include "platform/Foundation/NSMutableArray.h"

namespace {

// Shared constant keys, as callers use them.
NSString* const kColor = NS("color");
NSString* const kFont = NS("font");
NSString* const kSize = NS("size");

// Repeated calls give one and the same object, which lets a test compare keys() of two calls by
// pointer.
TQKnownKeyDictionaryTemplate* styleTemplate() {
    return TQKnownKeyDictionaryTemplate::templateWithKeys(NSArray::arrayWithObjects({kSize, kColor, kFont}));
}

std::string joined(NSArray* array) { return array->componentsJoinedByString(NS(","))->UTF8String(); }

}  // namespace

TEST(TQKnownKeyDictionaryTemplate, OneTemplatePerSetOfKeysOrderedByAddress) {
    TQKnownKeyDictionaryTemplate* keys = styleTemplate();
    EXPECT_EQ(TQKnownKeyDictionaryTemplate::templateWithKeys(NSArray::arrayWithObjects({kFont, kSize, kColor})), keys);
    EXPECT_NE(TQKnownKeyDictionaryTemplate::templateWithKeys(NSArray::arrayWithObjects({kFont, kSize})), keys);
    ASSERT_EQ(keys->keyCount(), 3u);
    for (NSUInteger i = 1; i < keys->keyCount(); ++i)
        EXPECT_LT(keys->keys()->objectAtIndex(i - 1), keys->keys()->objectAtIndex(i));

    // Four threads ask at once for keys this test has not used before, so they can race to create
    // the template. Each writes its own element of found, which therefore needs no lock.
    std::vector<TQKnownKeyDictionaryTemplate*> found(4);
    Ref<NSArray> fresh = NSArray::arrayWithObjects({NS("left"), NS("right"), NS("top"), NS("bottom")});
    std::vector<std::thread> threads;
    for (size_t i = 0; i < found.size(); ++i)
        threads.emplace_back([&, i] { found[i] = TQKnownKeyDictionaryTemplate::templateWithKeys(fresh); });
    // The results may be read only after the joins; before that a thread could still be writing
    // its element.
    for (std::thread& thread : threads)
        thread.join();
    for (TQKnownKeyDictionaryTemplate* each : found)
        EXPECT_EQ(each, found[0]);
}

TEST(TQMutableKnownKeyDictionary, KeepsOneSlotPerKnownKey) {
    Ref<TQMutableKnownKeyDictionary> style = TQMutableKnownKeyDictionary::newWithTemplate(styleTemplate());
    EXPECT_EQ(style->count(), 0u);
    style->setObject_forKey(NS("red"), kColor);
    style->setObject_forKey(NS("12"), kSize);
    EXPECT_EQ(style->count(), 2u);
    EXPECT_TRUE(style->objectForKey(kColor)->isEqual(NS("red")));
    // An equal key that is another object finds the same slot.
    Ref<NSString> otherColor = NSString::stringWithUTF8String("color");
    // Without two distinct objects the lookups below would pass on pointer identity alone.
    ASSERT_NE(otherColor.get(), kColor);
    EXPECT_TRUE(style->objectForKey(otherColor)->isEqual(NS("red")));
    style->setObject_forKey(NS("blue"), otherColor);
    EXPECT_TRUE(style->objectForKey(kColor)->isEqual(NS("blue")));

    // Reading an unknown key answers null, while storing under it or removing it raises; a null
    // key raises even on a read.
    EXPECT_FALSE(style->objectForKey(NS("weight")));
    EXPECT_EQ(vorn_test::raisedReason([&] { style->setObject_forKey(NS("bold"), NS("weight")); }), "'weight' is not a known key");
    EXPECT_EQ(vorn_test::raisedReason([&] { style->removeObjectForKey(NS("weight")); }), "'weight' is not a known key");
    EXPECT_EQ(vorn_test::raisedReason([&] { style->objectForKey(nullptr); }),
              "Attempt to access known-key dictionary with nil key.");

    // Storing null empties the slot, so the count falls from 2 to 1.
    style->setObject_forKey(nullptr, kColor);
    EXPECT_FALSE(style->objectForKey(kColor));
    EXPECT_EQ(style->count(), 1u);
    style->removeObjectForKey(kSize);
    EXPECT_EQ(style->count(), 0u);
}

TEST(TQMutableKnownKeyDictionary, HandsOutTheTemplatesKeysWhenFull) {
    Ref<TQMutableKnownKeyDictionary> style = TQMutableKnownKeyDictionary::newWithTemplate(styleTemplate());
    // Each key is stored as its own value, so the keys and the values can be compared as text at
    // the end.
    for (NSString* key : {kColor, kFont, kSize})
        style->setObject_forKey(key, key);
    // With all slots filled the template's own array is handed out, hence the pointer comparison;
    // one empty slot calls for a different array.
    EXPECT_EQ(style->copyKeys().get(), styleTemplate()->keys());
    style->removeObjectForKey(kFont);
    Ref<NSArray> keys = style->copyKeys();
    EXPECT_NE(keys.get(), styleTemplate()->keys());
    EXPECT_FALSE(keys->containsObject(kFont));
    EXPECT_EQ(keys->count(), 2u);
    EXPECT_EQ(joined(style->allKeys()), joined(style->allValues())) << "keys and values in the same order";
}

TEST(TQMutableKnownKeyDictionary, WorksAsAPlatformDictionary) {
    Ref<TQMutableKnownKeyDictionary> style = TQMutableKnownKeyDictionary::newWithTemplate(styleTemplate());
    NSMutableDictionary* platform = style.get();
    platform->setObject_forKey(NS("serif"), kFont);
    platform->setValue_forKey(NS("9"), kSize);
    platform->addEntriesFromDictionary(NSDictionary::dictionaryWithObject_forKey(NS("green"), kColor));

    // Equality is asked both ways because the receiver's class decides which code runs.
    auto plain = NSDictionary::dictionaryWithPairs({{kSize, NS("9")}, {kColor, NS("green")}, {kFont, NS("serif")}});
    EXPECT_TRUE(platform->isEqual(plain));
    EXPECT_TRUE(plain->isEqual(platform));
    EXPECT_TRUE(NSDictionary::dictionaryWithDictionary(platform)->isEqual(plain));
    EXPECT_TRUE(platform->valueForKey(kSize)->isEqual(NS("9")));

    // Iteration follows the template, whatever order the entries were stored in; here that was
    // font, size, color.
    std::vector<NSObject*> iterated;
    for (const auto& entry : *platform)
        iterated.push_back(entry.key);
    std::vector<NSObject*> templateOrder(styleTemplate()->keyObjects().begin(), styleTemplate()->keyObjects().end());
    EXPECT_EQ(iterated, templateOrder);

    platform->setValue_forKey(nullptr, kSize);
    EXPECT_EQ(platform->count(), 2u);
    EXPECT_NE(platform->description()->UTF8String().find("green"), std::string::npos);

    // Only color and font are filled by now, so the copy still counts 2 after the original is
    // emptied. Its new font must not reach the original.
    Ref<TQMutableKnownKeyDictionary> copy = cast<TQMutableKnownKeyDictionary>(platform->copy());
    ASSERT_TRUE(copy);
    copy->setObject_forKey(NS("mono"), kFont);
    EXPECT_TRUE(platform->objectForKey(kFont)->isEqual(NS("serif")));
    EXPECT_EQ(copy->keyTemplate(), style->keyTemplate());
    platform->removeAllObjects();
    EXPECT_EQ(platform->count(), 0u);
    EXPECT_EQ(copy->count(), 2u);
}

TEST(TQMutableKnownKeyDictionary, EnumeratorsSeeTheSlotsAsTheyAre) {
    const std::vector<id>& keysInOrder = styleTemplate()->keyObjects();
    Ref<TQMutableKnownKeyDictionary> style = TQMutableKnownKeyDictionary::newWithTemplate(styleTemplate());
    style->setObject_forKey(NS("first"), keysInOrder[0]);
    style->setObject_forKey(NS("second"), keysInOrder[1]);
    Ref<NSEnumerator> keys = style->keyEnumerator();
    Ref<NSEnumerator> values = style->objectEnumerator();
    // A raw pointer for filling a slot later; it stays valid because the enumerators hold the
    // dictionary once style lets go.
    TQMutableKnownKeyDictionary* owner = style.get();
    style = nullptr;  // the enumerators keep the dictionary

    // A slot filled while enumerating shows when the enumerator gets there.
    std::vector<NSObject*> seen;
    while (id key = keys->nextObject()) {
        seen.push_back(key);
        owner->setObject_forKey(NS("third"), keysInOrder[2]);
    }
    EXPECT_EQ(seen, (std::vector<NSObject*>{keysInOrder[0], keysInOrder[1], keysInOrder[2]}));
    // This enumerator was made before slot 2 was filled but has not moved yet, so it shows all
    // three.
    EXPECT_EQ(joined(values->allObjects()), "first,second,third");
}

TEST(TQMutableKnownKeyDictionary, FillsAndVisitsSlotsLastFirst) {
    Ref<TQMutableKnownKeyDictionary> mine = TQMutableKnownKeyDictionary::newWithTemplate(styleTemplate());
    Ref<TQMutableKnownKeyDictionary> defaults = TQMutableKnownKeyDictionary::newWithTemplate(styleTemplate());
    mine->setObject_forKey(NS("red"), kColor);
    defaults->setObject_forKey(NS("black"), kColor);
    defaults->setObject_forKey(NS("10"), kSize);

    auto visits = NSMutableArray::array();
    defaults->applyFunction_context(
        [](NSObject* key, NSObject*, void* context) { static_cast<NSMutableArray*>(context)->addObject(key); },
        visits.get());
    Ref<NSArray> filledKeys = defaults->allKeys();
    // allKeys runs first to last, so finding its last key visited first shows the reverse walk.
    EXPECT_EQ(visits->objectAtIndex(0), filledKeys->lastObject());
    EXPECT_EQ(visits->count(), 2u);

    auto pairs = NSMutableArray::array();
    // Visits the keys filled in either dictionary: size is only in defaults and arrives with a
    // null value, written as a dash; font is in neither and is skipped.
    mine->applyPairFunction_pairDictionary_context(
        [](NSObject* key, NSObject* value, NSObject* other, void* context) {
            static_cast<NSMutableArray*>(context)->addObject(
                NSString::stringWithFormat(NS("%@:%@:%@"), key, value ? value : NS("-"), other ? other : NS("-")));
        },
        defaults, pairs.get());
    EXPECT_EQ(pairs->count(), 2u);
    EXPECT_TRUE(pairs->containsObject(NS("color:red:black")));
    EXPECT_TRUE(pairs->containsObject(NS("size:-:10")));

    // Fills just the empty slots: red stays for color, and size takes 10 from defaults.
    mine->addLocallyAbsentValuesFromDictionary(defaults);
    EXPECT_TRUE(mine->objectForKey(kColor)->isEqual(NS("red")));
    EXPECT_TRUE(mine->objectForKey(kSize)->isEqual(NS("10")));
    EXPECT_EQ(mine->count(), 2u);

    // The key color is known to both, yet a template with a different set of keys is enough to
    // raise.
    Ref<TQMutableKnownKeyDictionary> unrelated = TQMutableKnownKeyDictionary::newWithTemplate(
        TQKnownKeyDictionaryTemplate::templateWithKeys(NSArray::arrayWithObject(kColor)));
    EXPECT_THROW(mine->addLocallyAbsentValuesFromDictionary(unrelated), NSException);
}

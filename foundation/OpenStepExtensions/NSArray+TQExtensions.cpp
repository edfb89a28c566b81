/*
 * Adds searching, mapping, filtering, indexing and copying to NSArray as free functions that take
 * the array first and accept null for it. Many of the public functions are thin: they deal with
 * the null array, turn a selector, function or block into a callable and pass it to a helper at
 * the top. The helpers go through the elements mainly with TQWalkArray, whose body can return
 * false to stop early. The sorted lookups share one binary search, which relies on the array
 * already being in the order of the comparison passed in.
 */
#include "foundation/OpenStepExtensions/NSArray+TQExtensions.h"

#include "foundation/OpenStepExtensions/NSObject+TQExtensions.h"
#include "foundation/OpenStepExtensions/TQAnswerSetBuilder.h"
#include "foundation/OpenStepExtensions/TQArrayWalk.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSSortDescriptor.h"
#include "platform/Foundation/RangeCheck.h"

namespace {

constexpr NSUInteger kNotFound = static_cast<NSUInteger>(NSNotFound);

// Makes deepMutableCopy answerable as a message on arrays, which is how the function below finds
// nested arrays through respondsToSelector and goes down into them. The cast fixes the exact
// signature to register.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool registeredDeepMutableCopy =
    registerMethod<static_cast<Ref<NSMutableArray> (*)(NSArray*)>(&deepMutableCopy)>(NSArray::classObject(),
                                                                                     "deepMutableCopy");
VORN_LOAD_TIME_REGISTRATION_END

// Binary search for where the object belongs. The probe step starts at the smallest power of
// two above the count and halves each round; an identical or equal element met on the way
// answers its own index, and the comparison is never asked about the object and itself.
template <class Compare>
NSUInteger insertionIndex(NSArray* self, NSObject* object, Compare compare) {
    // For 25 in [10, 20, 30] the step starts at 4. Probe 2 finds 30, which is greater; probe 1
    // finds 20, so low becomes 2; the last round, with step 0, meets 30 again and 2 is returned.
    // An empty array starts at step 1, compares nothing and returns 0.
    uint64_t step = 1;
    while (step <= self->count())
        step <<= 1;
    uint64_t low = 0;
    do {
        // The round with step 0 is needed, as it tests the element at low itself: for 15 in [10,
        // 20, 30], probes 2 and 1 are both greater, and probe 0 then moves low to 1.
        step >>= 1;
        uint64_t probe = low + step;
        id element = probe < self->count() ? TQElementAt(self, static_cast<NSUInteger>(probe)) : id();
        // A probe past the end is treated like a greater element: low stays and the next round
        // halves the step. In a do loop, continue still evaluates the condition, so the search
        // ends.
        if (!element)
            continue;
        if (element == object)
            return static_cast<NSUInteger>(probe);
        NSComparisonResult order = compare(object, element);
        if (order > 0)
            low = probe + 1;
        else if (order == 0)
            return static_cast<NSUInteger>(probe);
    } while (step != 0);
    return static_cast<NSUInteger>(low);
}

template <class Compare>
NSUInteger sortedIndex(NSArray* self, NSObject* object, bool identical, Compare compare) {
    NSUInteger found = insertionIndex(self, object, compare);
    id atFound = TQElementAt(self, found);
    // The insertion index equals the count when the object belongs after the last element; nothing
    // is there, so the object is not found.
    if (!atFound)
        return kNotFound;
    // The search gives an index for absent objects as well, so equality is asked again: 25 in [10,
    // 20, 30] gives 2, but 30 is not the same.
    if (!identical)
        return compare(object, atFound) == NSOrderedSame ? found : kNotFound;
    // The identical object may sit anywhere in the run of elements comparing the same.
    for (NSUInteger i = found + 1; i-- > 0;) {
        // Goes down from found first; the walk after the loop covers the other side. With equal
        // elements at 2 to 5 and found at 3, this looks at 3, 2 and 1, stops there because 1
        // differs, and the walk then looks at 4 and 5.
        id element = TQElementAt(self, i);
        if (element == object)
            return i;
        if (!element || compare(object, element) != NSOrderedSame)
            break;
    }
    NSUInteger index = kNotFound;
    TQWalkArray(self, found + 1, self->count(), [&](NSObject* element, NSUInteger i) {
        if (element == object)
            index = i;
        return index == kNotFound && compare(object, element) == NSOrderedSame;
    });
    return index;
}

auto selectorComparison(SEL selector) {
    return [selector](NSObject* object, NSObject* element) {
        // The first object is the receiver and the element its argument, so the sought object
        // itself must understand the selector.
        return sendMessage<NSComparisonResult>(object, selector, element);
    };
}

auto functionComparison(TQComparisonFunction comparator, void* context) {
    return [comparator, context](NSObject* object, NSObject* element) { return comparator(object, element, context); };
}

template <class Compare>
bool isSorted(NSArray* self, Compare compare) {
    bool sorted = true;
    id previous;
    TQWalkArray(self, [&](NSObject* element, NSUInteger) {
        // Equal neighbours are in order. An empty array or a single element compares nothing and
        // counts as sorted.
        sorted = !previous || compare(previous, element) <= 0;
        previous = element;
        return sorted;
    });
    return sorted;
}

// The element's answer to the operation: with the object as argument, or without one for an
// operation that takes none, as a spare argument is ignored by such an operation.
id answerOf(NSObject* element, SEL selector, NSObject* object) {
    Method* method = methodForSelector(element, selector);
    // In a type encoding, "@@:" stands for an object result, the receiver and the selector, so the
    // method takes no argument of its own. If no method is found, the ordinary send deals with it.
    if (method && method->types() == "@@:")
        return vorn_messaging::callAs<id>(method, element);
    return sendMessage<id>(element, selector, object);
}

Ref<NSMutableArray> mapped(NSArray* self, const std::function<id(NSObject*)>& answer) {
    auto answers = NSMutableArray::array();
    TQWalkArray(self, [&](NSObject* element, NSUInteger) {
        // Null answers are left out, so the result can be shorter than the array and its indexes
        // need not match the array's.
        if (id result = answer(element))
            answers->addObject(result);
    });
    return answers;
}

Ref<NSSet> answerSet(NSArray* self, const std::function<id(NSObject*)>& answer) {
    TQAnswerSetBuilder builder;
    TQWalkArray(self, [&](NSObject* element, NSUInteger) { builder.add(answer(element)); });
    return builder.result();
}

Ref<NSDictionary> indexed(NSArray* self, const std::function<id(NSObject*)>& keyOf) {
    auto index = NSMutableDictionary::dictionary();
    TQWalkArray(self, [&](NSObject* element, NSUInteger) {
        // An element without a key is left out, and of several elements with the same key the last
        // one stays.
        if (id key = keyOf(element))
            index->setObject_forKey(element, key);
    });
    return NSDictionary::dictionaryWithDictionary(index);
}

Ref<NSMutableArray> filtered(NSArray* self, const std::function<bool(NSObject*)>& keep) {
    auto kept = NSMutableArray::array();
    TQWalkArray(self, [&](NSObject* element, NSUInteger) {
        if (keep(element))
            kept->addObject(element);
    });
    return kept;
}

bool isNullValue(NSObject* value) { return !value || cast<NSNull>(value); }

}  // namespace

NSObject* anyObject(NSArray* self) { return self ? self->firstObject() : nullptr; }

// Among equal elements the answer is whichever the search meets first, not necessarily an end of
// the run: 2 in [1, 2, 2, 2] gives 2. A null array gives 0, whereas the lookups further down
// answer not found.
NSUInteger indexWhereObjectWouldBelong_inArraySortedUsingFunction_context(NSArray* self, NSObject* object,
                                                                          TQComparisonFunction comparator,
                                                                          void* context) {
    return self ? insertionIndex(self, object, functionComparison(comparator, context)) : 0;
}

NSUInteger indexWhereObjectWouldBelong_inArraySortedUsingSelector(NSArray* self, NSObject* object, SEL selector) {
    return self ? insertionIndex(self, object, selectorComparison(selector)) : 0;
}

NSUInteger indexWhereObjectWouldBelong_inArraySortedUsingSortDescriptors(NSArray* self, NSObject* object,
                                                                         NSArray* sortDescriptors) {
    if (!self)
        return 0;
    return insertionIndex(self, object, [sortDescriptors](NSObject* a, NSObject* b) {
        return NSSortDescriptorsCompare(sortDescriptors, a, b);
    });
}

NSUInteger indexOfObject_identical_inArraySortedUsingFunction_context(NSArray* self, NSObject* object, bool identical,
                                                                      TQComparisonFunction comparator, void* context) {
    return self ? sortedIndex(self, object, identical, functionComparison(comparator, context)) : kNotFound;
}

NSUInteger indexOfObject_inArraySortedUsingSelector(NSArray* self, NSObject* object, SEL selector) {
    return self ? sortedIndex(self, object, false, selectorComparison(selector)) : kNotFound;
}

NSUInteger indexOfObjectIdenticalTo_inArraySortedUsingSelector(NSArray* self, NSObject* object, SEL selector) {
    return self ? sortedIndex(self, object, true, selectorComparison(selector)) : kNotFound;
}

bool isSortedUsingFunction_context(NSArray* self, TQComparisonFunction comparator, void* context) {
    return self && isSorted(self, functionComparison(comparator, context));
}

bool isSortedUsingSelector(NSArray* self, SEL selector) { return self && isSorted(self, selectorComparison(selector)); }

NSUInteger indexOfString(NSArray* self, NSString* string) { return indexOfString_options(self, string, 0); }

NSUInteger indexOfString_options(NSArray* self, NSString* string, NSUInteger options) {
    return string ? indexOfString_options_range(self, string, options, NSMakeRange(0, string->length())) : kNotFound;
}

NSUInteger indexOfString_options_range(NSArray* self, NSString* string, NSUInteger options, NSRange range) {
    if (!self || !string)
        return kNotFound;
    const std::vector<id>& elements = self->objects();
    for (size_t i = 0; i < elements.size(); ++i) {
        auto* element = cast<NSString>(elements[i]);
        // The range cuts the sought string, not the elements: "abcdef" with location 0 and length
        // 3 matches the element "abc". Elements that are not strings are skipped.
        if (element && string->compare_options_range(element, options, range) == NSOrderedSame)
            return static_cast<NSUInteger>(i);
    }
    return kNotFound;
}

NSUInteger indexOfFirstObjectWithValueForKey_equalTo(NSArray* self, NSString* key, NSObject* value) {
    if (!self)
        return kNotFound;
    NSUInteger index = kNotFound;
    TQWalkArray(self, [&](NSObject* element, NSUInteger i) {
        id candidate = element->valueForKey(key);
        // A missing value and NSNull count as the same, so looking for null finds elements whose
        // key gives either one.
        if (candidate == value || (isNullValue(candidate) && isNullValue(value)) ||
            (candidate && candidate->isEqual(value)))
            index = i;
        return index == kNotFound;
    });
    return index;
}

NSObject* firstObjectWithValueForKey_equalTo(NSArray* self, NSString* key, NSObject* value) {
    NSUInteger index = indexOfFirstObjectWithValueForKey_equalTo(self, key, value);
    // A null array has already come back as not found, so self is not used in that case.
    return index == kNotFound ? nullptr : self->objectAtIndex(index);
}

bool containsObjectIdenticalTo(NSArray* self, NSObject* object) {
    return self && self->indexOfObjectIdenticalTo(object) != kNotFound;
}

bool isIdenticalToArray(NSArray* self, NSArray* other) {
    // std::equal reads as many elements from the other array as this one has, so the counts must
    // agree first. Two null arrays are not identical; two empty ones are.
    if (!self || !other || self->count() != other->count())
        return false;
    return std::equal(self->begin(), self->end(), other->begin());
}

// Order matters, adjacency does not, and elements match by identity: with the same objects, [1, 2,
// 3, 4] contains [2, 4] but not [4, 2]. A null or empty other is contained in an array that is not
// null.
bool containsObjectsInOrder(NSArray* self, NSArray* other) {
    if (!self)
        return false;
    if (!other)
        return true;
    const std::vector<id>& elements = self->objects();
    const std::vector<id>& wanted = other->objects();
    size_t matched = 0;
    for (size_t i = 0; i < elements.size() && matched < wanted.size(); ++i) {
        // Gives up once fewer elements are left than still have to match: for [4, 2] in [1, 2, 3,
        // 4] nothing has matched by index 3, where one element is left for two.
        if (elements.size() - i < wanted.size() - matched)
            return false;
        if (elements[i] == wanted[matched])
            ++matched;
    }
    return matched == wanted.size();
}

Ref<NSMutableIndexSet> copyIndexesOfObjectsInSet(NSArray* self, NSSet* set) {
    if (!self || !set)
        return nullptr;
    Ref<NSMutableIndexSet> indexes;
    const std::vector<id>& elements = self->objects();
    for (size_t i = 0; i < elements.size(); ++i) {
        if (!set->containsObject(elements[i]))
            continue;
        // Made at the first match, so a set that matches nothing gives null and not an empty index
        // set.
        if (!indexes)
            indexes = NSMutableIndexSet::indexSet();
        indexes->addIndex(static_cast<NSUInteger>(i));
    }
    return indexes;
}

Ref<NSString> componentsJoinedByComma(NSArray* self) { return self ? self->componentsJoinedByString(NS(", ")) : nullptr; }

Ref<NSArray> numberedArrayDescribedBySelector(NSArray* self, SEL selector) {
    if (!self)
        return nullptr;
    auto lines = NSMutableArray::array();
    TQWalkArray(self, [&](NSObject* element, NSUInteger i) {
        // Numbering follows the array index, so the first line starts with "0. ".
        lines->addObject(NSString::stringWithFormat(NS("%lu. %@"), i, sendMessage<id>(element, selector)));
    });
    return NSArray::arrayWithArray(lines);
}

Ref<NSArray> arrayByRemovingObject(NSArray* self, NSObject* object) {
    if (!self)
        return nullptr;
    return NSArray::arrayWithArray(filtered(self, [object](NSObject* element) {
        // Takes out every equal element, not just the first. A null object takes out nothing.
        return !(element == object || (object && element->isEqual(object)));
    }));
}

Ref<NSArray> arrayByRemovingObjectIdenticalTo(NSArray* self, NSObject* object) {
    if (!self)
        return nullptr;
    return NSArray::arrayWithArray(filtered(self, [object](NSObject* element) { return element != object; }));
}

Ref<NSArray> reversedArray(NSArray* self) {
    if (!self)
        return nullptr;
    return make<NSArray>(std::vector<id>(self->objects().rbegin(), self->objects().rend()));
}

Ref<NSMutableArray> deepMutableCopy(NSArray* self) {
    if (!self)
        return nullptr;
    auto copy = NSMutableArray::array();
    TQWalkArray(self, [&](NSObject* element, NSUInteger) {
        // The deepest copy on offer is taken: nested arrays pass the first test and are copied in
        // turn, other elements with a mutableCopy get that, and the rest are shared with the
        // original.
        if (respondsToSelector(element, "deepMutableCopy"))
            copy->addObject(sendMessage<id>(element, "deepMutableCopy"));
        else if (respondsToSelector(element, "mutableCopy"))
            copy->addObject(element->mutableCopy());
        else
            copy->addObject(element);
    });
    return copy;
}

Ref<NSMutableArray> arrayByPerformingSelector(NSArray* self, SEL selector) {
    // The null argument reaches only methods that take one; answerOf leaves it off for the others.
    return arrayByPerformingSelector_withObject(self, selector, nullptr);
}

Ref<NSMutableArray> arrayByPerformingSelector_withObject(NSArray* self, SEL selector, NSObject* object) {
    if (!self)
        return nullptr;
    return mapped(self, [&](NSObject* element) { return answerOf(element, selector, object); });
}

Ref<NSMutableArray> arrayByPerformingBlock(NSArray* self, const std::function<id(NSObject*)>& block) {
    return self ? mapped(self, block) : nullptr;
}

Ref<NSSet> setByPerformingSelector(NSArray* self, SEL selector) {
    if (!self)
        return nullptr;
    return answerSet(self, [selector](NSObject* element) { return answerOf(element, selector, nullptr); });
}

Ref<NSSet> setByPerformingBlock(NSArray* self, const std::function<id(NSObject*)>& block) {
    return self ? answerSet(self, block) : nullptr;
}

Ref<NSDictionary> indexBySelector(NSArray* self, SEL selector) {
    return indexBySelector_withObject(self, selector, nullptr);
}

Ref<NSDictionary> indexBySelector_withObject(NSArray* self, SEL selector, NSObject* object) {
    if (!self)
        return nullptr;
    return indexed(self, [&](NSObject* element) { return answerOf(element, selector, object); });
}

Ref<NSDictionary> indexByBlock(NSArray* self, const std::function<id(NSObject*)>& block) {
    return self ? indexed(self, block) : nullptr;
}

Ref<NSMutableArray> select(NSArray* self, const std::function<bool(NSObject*)>& predicate) {
    return self ? filtered(self, predicate) : nullptr;
}

Ref<NSMutableArray> reject(NSArray* self, const std::function<bool(NSObject*)>& predicate) {
    if (!self)
        return nullptr;
    return filtered(self, [&](NSObject* element) { return !predicate(element); });
}

Ref<NSMutableArray> objectsSatisfyingCondition(NSArray* self, SEL selector) {
    return objectsSatisfyingCondition_withObject(self, selector, nullptr);
}

Ref<NSMutableArray> objectsSatisfyingCondition_withObject(NSArray* self, SEL selector, NSObject* object) {
    if (!self)
        return nullptr;
    return filtered(self, [&](NSObject* element) { return satisfiesCondition_withObject(element, selector, object); });
}

id first(NSArray* self, const std::function<bool(NSObject*)>& predicate) {
    return self ? firstInRange_that(self, NSMakeRange(0, self->count()), predicate) : nullptr;
}

id firstInRange_that(NSArray* self, NSRange range, const std::function<bool(NSObject*)>& predicate) {
    if (!self)
        return nullptr;
    // Checked before the walk, whose end comes from the range and not from the count.
    NSCheckRange(self, "firstInRange:that:", range, self->count());
    id found;
    TQWalkArray(self, range.location, NSMaxRange(range), [&](NSObject* element, NSUInteger) {
        if (predicate(element))
            found = element;
        return !found;
    });
    return found;
}

id last(NSArray* self, const std::function<bool(NSObject*)>& predicate) {
    return self ? lastInRange_that(self, NSMakeRange(0, self->count()), predicate) : nullptr;
}

id lastInRange_that(NSArray* self, NSRange range, const std::function<bool(NSObject*)>& predicate) {
    if (!self)
        return nullptr;
    NSCheckRange(self, "lastInRange:that:", range, self->count());
    // Comparing before decrementing keeps the unsigned index inside the range, even when it starts
    // at 0: location 2 and length 3 visit 4, 3 and 2, and an empty range visits nothing.
    for (NSUInteger i = NSMaxRange(range); i-- > range.location;) {
        id element = TQElementAt(self, i);
        if (element && predicate(element))
            return element;
    }
    return nullptr;
}

bool anyObjectSatisfiesCondition(NSArray* self, SEL selector) {
    return anyObjectSatisfiesCondition_withObject(self, selector, nullptr);
}

bool anyObjectSatisfiesCondition_withObject(NSArray* self, SEL selector, NSObject* object) {
    return anyObjectSatisfiesPredicate(
        self, [&](NSObject* element) { return satisfiesCondition_withObject(element, selector, object); });
}

bool anyObjectSatisfiesPredicate(NSArray* self, const std::function<bool(NSObject*)>& predicate) {
    // A match is an element and so not null, which leaves null to mean that nothing matched. The
    // search ends at the first match, and a null or empty array gives false.
    return first(self, predicate) != nullptr;
}

void makeObjectsPerformSelector_withObject_withObject(NSArray* self, SEL selector, NSObject* first, NSObject* second) {
    // Both arguments are sent even when null, and what the elements answer is dropped.
    if (self)
        TQWalkArray(self, [&](NSObject* element, NSUInteger) { sendMessageForAnyResult(element, selector, first, second); });
}

void makeObjectsPerformSelector_withBool(NSArray* self, SEL selector, bool flag) {
    if (self)
        TQWalkArray(self, [&](NSObject* element, NSUInteger) { sendMessageForAnyResult(element, selector, flag); });
}

void applyFunction_context(NSArray* self, TQApplierFunction function, void* context) {
    // The context is handed on as it came; it has to stay valid until the walk is over.
    if (self)
        TQWalkArray(self, [&](NSObject* element, NSUInteger) { function(element, context); });
}

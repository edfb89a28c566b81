/*
 * Compares objects by one or more descriptors and sorts lists of them. A single comparison goes
 * from the objects to their sort values, then to the value's comparison operation, with the result
 * negated for descending order. Sorting instead arranges row numbers over a table of values cached
 * by row and column, trying the descriptors in turn until one tells two rows apart. Lists of 64 or
 * more objects are compared as plain numbers when every column allows it. All these routes must
 * keep to the same rules for missing values and direction.
 */
#include "platform/Foundation/NSSortDescriptor.h"

#include <numeric>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/MergeSort.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(NSSortDescriptor, NSObject)

NSSortDescriptor::NSSortDescriptor(NSString* key, bool ascending, SEL selector)
    : _key(key ? cast<NSString>(key->copy()) : nullptr), _ascending(ascending), _selector(selector) {}

Ref<NSSortDescriptor> NSSortDescriptor::sortDescriptorWithKey_ascending(NSString* key, bool ascending) {
    return make<NSSortDescriptor>(key, ascending);
}

Ref<NSSortDescriptor> NSSortDescriptor::sortDescriptorWithKey_ascending_selector(NSString* key, bool ascending,
                                                                                 SEL selector) {
    return make<NSSortDescriptor>(key, ascending, selector);
}

Ref<NSSortDescriptor> NSSortDescriptor::reversedSortDescriptor() const {
    return make<NSSortDescriptor>(_key, !_ascending, _selector);
}

id NSSortDescriptor::sortValueForObject(NSObject* object) const {
    return _key && object ? object->valueForKeyPath(_key) : id(object);
}

NSComparisonResult NSSortDescriptor::compareObject_toObject(NSObject* first, NSObject* second) const {
    return compareSortValue_toSortValue(sortValueForObject(first), sortValueForObject(second));
}

NSComparisonResult NSSortDescriptor::compareSortValue_toSortValue(NSObject* firstValue, NSObject* secondValue) const {
    // A missing value sorts before every value, and two missing values are equal: the comparison
    // selector is never sent with nothing to compare against.
    NSComparisonResult result = NSOrderedSame;
    if (!firstValue || !secondValue)
        result = !firstValue && !secondValue ? NSOrderedSame : !firstValue ? NSOrderedAscending : NSOrderedDescending;
    else
        result = sendMessage<NSComparisonResult>(firstValue, _selector, secondValue);
    // Negation swaps ascending and descending and leaves NSOrderedSame alone. It also applies to
    // missing values, so these come last in a descending sort.
    return _ascending ? result : static_cast<NSComparisonResult>(-result);
}

Ref<NSString> NSSortDescriptor::description() {
    return NSString::stringWithFormat(NS("(%@, %s, %s)"), _key, _ascending ? "ascending" : "descending", _selector);
}

bool NSSortDescriptor::isEqual(NSObject* other) {
    auto* descriptor = cast<NSSortDescriptor>(other);
    // The pointer test covers two null keys as well as a shared key; otherwise the key texts are
    // compared.
    return descriptor && descriptor->_ascending == _ascending && descriptor->_selector == _selector &&
           (descriptor->_key == _key || (_key && _key->isEqual(descriptor->_key)));
}

// Hashing the key alone is enough for equal descriptors to agree; those that differ only in
// direction or selector share a hash.
NSUInteger NSSortDescriptor::hash() { return _key ? _key->hash() : 0; }

namespace {

NSComparisonResult orderOf(auto a, auto b) {
    return a < b ? NSOrderedAscending : (b < a ? NSOrderedDescending : NSOrderedSame);
}

// A column whose sort values are all plain dates or all plain signed numbers (missing ones
// aside), read into numbers once: a sort of thousands of objects then reads no value object,
// scattered in memory, at each of its comparisons. It orders as the values' compare: does.
class NumericColumn {
public:
    // False when the descriptor compares by another rule or a value is of another kind.
    bool read(NSSortDescriptor* descriptor, const std::vector<id>& values, size_t column, size_t columns) {
        // The class must match exactly, since a subclass may override
        // compareSortValue_toSortValue, and a selector other than compare: could order dates or
        // numbers differently.
        if (descriptor->objectClass() != NSSortDescriptor::classObject() || descriptor->selector() != "compare:")
            return false;
        _ascending = descriptor->ascending();
        const size_t rows = values.size() / columns;
        _keys.resize(rows);
        for (size_t row = 0; row < rows; ++row) {
            // Values lie row by row: with 2 columns, row 3 of column 1 is at index 7.
            NSObject* value = values[row * columns + column].get();
            Key& key = _keys[row];
            key.present = value != nullptr;
            if (!value)
                continue;
            // The first value present fixes the kind of the column, and a later value of the other
            // kind ends in the false return, so dates and integers never mix in one column.
            if (value->objectClass() == NSDate::classObject() && _kind != Kind::integers) {
                _kind = Kind::dates;
                key.date = static_cast<NSDate*>(value)->timeIntervalSinceReferenceDate();
            } else if (auto* number = value->objectClass() == NSNumber::classObject() ? static_cast<NSNumber*>(value) : nullptr;
                       number && _kind != Kind::dates &&
                       (number->kind() == NSNumber::Kind::Signed || number->kind() == NSNumber::Kind::Bool)) {
                _kind = Kind::integers;
                key.integer = number->longLongValue();
            } else {
                return false;
            }
        }
        return true;
    }
    NSComparisonResult compare(size_t first, size_t second) const {
        const Key& a = _keys[first];
        const Key& b = _keys[second];
        NSComparisonResult result = NSOrderedSame;
        // A column with only missing values keeps the unknown kind but always ends here, so the
        // choice by kind below is reached only once the kind is set.
        if (!a.present || !b.present)
            result = a.present == b.present ? NSOrderedSame : !a.present ? NSOrderedAscending : NSOrderedDescending;
        else
            result = _kind == Kind::dates ? orderOf(a.date, b.date) : orderOf(a.integer, b.integer);
        return _ascending ? result : static_cast<NSComparisonResult>(-result);
    }

private:
    enum class Kind { unknown, dates, integers };
    struct Key {
        double date = 0;
        long long integer = 0;
        bool present = false;
    };
    std::vector<Key> _keys;
    Kind _kind = Kind::unknown;
    bool _ascending = true;
};

}  // namespace

NSComparisonResult NSSortDescriptorsCompare(NSArray* sortDescriptors, NSObject* first, NSObject* second) {
    if (!sortDescriptors)
        return NSOrderedSame;
    for (const id& object : *sortDescriptors) {
        auto* descriptor = cast<NSSortDescriptor>(object);
        NSComparisonResult result = descriptor ? descriptor->compareObject_toObject(first, second) : NSOrderedSame;
        if (result != NSOrderedSame)
            return result;
    }
    return NSOrderedSame;
}

std::vector<id> NSSortDescriptorsSortedObjects(const std::vector<id>& objects, NSArray* sortDescriptors) {
    // The vector below holds bare pointers; this reference keeps the list that owns the
    // descriptors alive while key reads and comparisons run other code.
    Ref<NSArray> held = sortDescriptors;
    std::vector<NSSortDescriptor*> descriptors;
    if (held)
        for (const id& object : *held)
            if (auto* descriptor = cast<NSSortDescriptor>(object))
                descriptors.push_back(descriptor);
    if (descriptors.empty() || objects.size() < 2)
        return objects;
    // One slot per object and descriptor, filled on first use.
    const size_t columns = descriptors.size();
    std::vector<id> values(objects.size() * columns);
    // A separate flag is needed because null is a legitimate value: a null slot alone would not
    // tell a missing value from one not yet read.
    std::vector<bool> read(values.size());
    auto valueOf = [&](size_t row, size_t column) -> NSObject* {
        const size_t slot = row * columns + column;
        if (!read[slot]) {
            values[slot] = descriptors[column]->sortValueForObject(objects[row]);
            read[slot] = true;
        }
        return values[slot].get();
    };
    // A plain descriptor's comparison operation is found once for each class of values it meets,
    // not at every comparison; a subclass compares by its own rule.
    struct Comparison {
        Class* valueClass = nullptr;
        Method* method = nullptr;
    };
    std::vector<Comparison> comparisons(columns);
    using Return = vorn_messaging::Result<NSComparisonResult>::type;
    auto compare = [&](size_t column, NSObject* first, NSObject* second) {
        NSSortDescriptor* descriptor = descriptors[column];
        // Null values and subclasses take the virtual method; the direct call below needs a
        // receiver and bypasses any override.
        if (!first || !second || descriptor->objectClass() != NSSortDescriptor::classObject())
            return descriptor->compareSortValue_toSortValue(first, second);
        Comparison& comparison = comparisons[column];
        // The cached method fits only the class it was looked up for. The cache holds one class
        // per column, so a column that mixes classes looks the method up again at each change; the
        // null class at the start forces the first lookup.
        if (first->objectClass() != comparison.valueClass) {
            comparison.method = vorn_messaging::methodForSend(
                first, descriptor->selector(), vorn_messaging::code<Return>(), vorn_messaging::argumentTypes<NSObject*>());
            comparison.valueClass = first->objectClass();
        }
        auto result = static_cast<NSComparisonResult>(vorn_messaging::callAs<Return>(comparison.method, first, second));
        // The direct call skips compareSortValue_toSortValue, so the direction has to be applied
        // here too.
        return descriptor->ascending() ? result : static_cast<NSComparisonResult>(-result);
    };
    // Row numbers are sorted, not objects, so each comparison can find its cached values by row.
    std::vector<size_t> order(objects.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Large sorts by dates and numbers, such as a transaction's objects by date added, compare
    // numbers read once; every other sort compares the values themselves.
    constexpr size_t numericSortSize = 64;
    std::vector<NumericColumn> numeric(objects.size() >= numericSortSize ? columns : 0);
    for (size_t column = 0; column < numeric.size(); ++column) {
        // read() takes the slots as they are, so all must be filled first; an unread one would
        // pass for a missing value.
        for (size_t row = 0; row < objects.size(); ++row)
            (void)valueOf(row, column);
        if (!numeric[column].read(descriptors[column], values, column, columns)) {
            // One unsuitable column sends the whole sort to the general route, which reuses the
            // values already cached.
            numeric.clear();
            break;
        }
    }
    if (!numeric.empty()) {
        mergeSort(order, [&](size_t first, size_t second) {
            for (const NumericColumn& column : numeric)
                if (NSComparisonResult result = column.compare(first, second); result != NSOrderedSame)
                    return result;
            return NSOrderedSame;
        });
    } else {
        mergeSort(order, [&](size_t first, size_t second) {
            // Later columns are reached only on a tie, so values not yet cached there are read
            // only for rows that tie in the columns before.
            for (size_t column = 0; column < columns; ++column) {
                NSComparisonResult result = compare(column, valueOf(first, column), valueOf(second, column));
                if (result != NSOrderedSame)
                    return result;
            }
            return NSOrderedSame;
        });
    }
    std::vector<id> sorted;
    sorted.reserve(objects.size());
    // An order of 2, 0, 1 yields the third object, then the first, then the second.
    for (size_t row : order)
        sorted.push_back(objects[row]);
    return sorted;
}

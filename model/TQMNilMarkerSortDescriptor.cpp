/*
 * Sorts by one question, whether each value is the marker, so two values that both match or both
 * fail compare the same and only a mixed pair gets an order.
 */
#include "model/TQMNilMarkerSortDescriptor.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSNull.h"

VORN_DEFINE_CLASS(TQMNilMarkerSortDescriptor, NSSortDescriptor)

TQMNilMarkerSortDescriptor::TQMNilMarkerSortDescriptor(NSString* key, NSObject* nilMarker, bool ascending)
    : NSSortDescriptor(key, ascending), _nilMarker(nilMarker) {}

Ref<TQMNilMarkerSortDescriptor> TQMNilMarkerSortDescriptor::initWithNilMarker_ascending(NSObject* nilMarker,
                                                                                       bool ascending) {
    return make<TQMNilMarkerSortDescriptor>(nullptr, nilMarker, ascending);
}

Ref<TQMNilMarkerSortDescriptor> TQMNilMarkerSortDescriptor::initWithKey_ascending(NSString* key, bool ascending) {
    return make<TQMNilMarkerSortDescriptor>(key, nullptr, ascending);
}

bool TQMNilMarkerSortDescriptor::isMarker(NSObject* value) const {
    // Without a marker both null and NSNull count as missing; with one, null is an ordinary value
    // and equality decides.
    if (!_nilMarker)
        return !value || cast<NSNull>(value);
    return value && (value == _nilMarker || value->isEqual(_nilMarker));
}

NSComparisonResult TQMNilMarkerSortDescriptor::compareSortValue_toSortValue(NSObject* a, NSObject* b) const {
    bool firstIsMarker = isMarker(a), secondIsMarker = isMarker(b);
    if (a == b || firstIsMarker == secondIsMarker)
        return NSOrderedSame;
    // Ascending, a = null against b = a date gives descending, so a goes after b. With the two
    // swapped, the negation gives ascending, which relies on the two results being opposite
    // numbers.
    NSComparisonResult markerLast = ascending() ? NSOrderedDescending : NSOrderedAscending;
    return firstIsMarker ? markerLast : static_cast<NSComparisonResult>(-markerLast);
}

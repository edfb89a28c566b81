#pragma once
// A sort descriptor that only separates one value, the marker (a missing value when there is no
// marker; an equal value counts as the marker too), from everything else: ascending, the marker comes after every other value; descending,
// before. Any other pair compares the same, leaving their order to the descriptors that follow.
// Lists put actions without a due date after those with one this way.
#include "platform/Foundation/NSSortDescriptor.h"

class TQMNilMarkerSortDescriptor : public NSSortDescriptor {
    VORN_DECLARE_CLASS(TQMNilMarkerSortDescriptor)
public:
    // Compares the objects' values for the key, or without a key the objects themselves.
    TQMNilMarkerSortDescriptor(NSString* key, NSObject* nilMarker, bool ascending);

    // The objects themselves against the marker.
    static Ref<TQMNilMarkerSortDescriptor> initWithNilMarker_ascending(NSObject* nilMarker, bool ascending);
    // The objects' values for the key against a missing value.
    static Ref<TQMNilMarkerSortDescriptor> initWithKey_ascending(NSString* key, bool ascending);

    NSObject* nilMarker() const { return _nilMarker; }

    NSComparisonResult compareSortValue_toSortValue(NSObject* firstValue, NSObject* secondValue) const override;

private:
    bool isMarker(NSObject* value) const;

    id _nilMarker;
};

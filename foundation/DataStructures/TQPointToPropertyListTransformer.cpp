/*
 * Bridges points and property lists through the value-transformer registry. The layout of the
 * dictionary is left to TQPoint; the two directions here just check the class of the value and
 * hand it on.
 */
#include "foundation/DataStructures/TQPointToPropertyListTransformer.h"

#include "foundation/DataStructures/TQPoint.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSDictionary.h"

VORN_DEFINE_CLASS(TQPointToPropertyListTransformer, NSValueTransformer)

void TQPointToPropertyListTransformer::didLoad() {
    setValueTransformer_forName(make<TQPointToPropertyListTransformer>(), NS("TQPointToPropertyListTransformer"));
}

Class* TQPointToPropertyListTransformer::transformedValueClass() { return NSDictionary::classObject(); }

id TQPointToPropertyListTransformer::transformedValue(NSObject* value) {
    auto* point = cast<TQPoint>(value);
    return point ? id(point->propertyListRepresentation()) : nullptr;
}

id TQPointToPropertyListTransformer::reverseTransformedValue(NSObject* value) {
    auto* dictionary = cast<NSDictionary>(value);
    // Missing keys are no mismatch: a dictionary with only x = 3 gives the point (3, 0).
    return dictionary ? id(TQPoint::pointFromPropertyListRepresentation(dictionary)) : nullptr;
}

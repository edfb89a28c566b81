/*
 * Checks the point's round trips through dictionary and text, its equality and hash, and the
 * transformer built on it. Coordinates such as 1.5 and 4.25 are exact in single precision, so they
 * can be compared with ==; 0.1 and 1e40 show what narrowing does to other values. The last test
 * changes the shared transformer registry and removes its entry at the end.
 */
#include "foundation/DataStructures/TQPoint.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/DataStructures/TQPointToPropertyListTransformer.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPropertyListSerialization.h"

namespace {

// The key must be present with a number under it, since the result of the cast is used directly.
double number(NSDictionary* dictionary, NSString* key) {
    return cast<NSNumber>(dictionary->objectForKey(key))->doubleValue();
}

}  // namespace

TEST(TQPoint, TravelsThroughItsPropertyListFormAsSinglePrecision) {
    Ref<TQPoint> point = TQPoint::pointWithPoint(CGPointMake(1.5, -2));
    Ref<NSDictionary> form = point->propertyListRepresentation();
    EXPECT_EQ(form->count(), 2u);
    EXPECT_EQ(number(form, NS("x")), 1.5);
    EXPECT_EQ(number(form, NS("y")), -2);
    EXPECT_TRUE(TQPoint::pointFromPropertyListRepresentation(form)->isEqual(point));

    Ref<TQPoint> onlyX = TQPoint::pointFromPropertyListRepresentation(
        NSDictionary::dictionaryWithObject_forKey(NSNumber::numberWithDouble(3), NS("x")));
    EXPECT_EQ(onlyX->point().x, 3);
    EXPECT_EQ(onlyX->point().y, 0);

    // 0.1 has no exact single-precision form: it comes back as the nearest float.
    Ref<TQPoint> tenth = TQPoint::pointFromPropertyListRepresentation(NSDictionary::dictionaryWithPairs(
        {{NS("x"), NSNumber::numberWithDouble(0.1)}, {NS("y"), NSNumber::numberWithDouble(1e40)}}));
    EXPECT_EQ(tenth->point().x, double(0.1f));
    // Widened again, 0.1f is about 0.1000000015, so it differs from the double 0.1.
    EXPECT_NE(tenth->point().x, 0.1);
    EXPECT_EQ(number(tenth->propertyListRepresentation(), NS("x")), double(0.1f));
    // 1e40 is beyond the largest float, about 3.4e38, and ends up as infinity.
    EXPECT_TRUE(std::isinf(tenth->point().y));
}

TEST(TQPoint, ComparesCoordinatesAndReadsItsText) {
    Ref<TQPoint> point = TQPoint::initWithPoint(CGPointMake(3, 4.25));
    EXPECT_EQ(point->description()->UTF8String(), "{3, 4.25}");
    EXPECT_TRUE(TQPoint::initWithString(NS("{3, 4.25}"))->isEqual(point));
    EXPECT_TRUE(TQPoint::initWithString(NS("nonsense"))->isEqual(TQPoint::pointWithPoint(CGPointMake(0, 0))));
    EXPECT_FALSE(point->isEqual(TQPoint::pointWithPoint(CGPointMake(3, 4.5))));
    // Text that reads as the same point is still not a point object.
    EXPECT_FALSE(point->isEqual(NS("{3, 4.25}")));
    Ref<TQPoint> zero = TQPoint::pointWithPoint(CGPointMake(0, 0));
    // The bit patterns of 0 and -0 differ though the values compare equal, so hashing the raw bits
    // would fail here.
    Ref<TQPoint> negativeZero = TQPoint::pointWithPoint(CGPointMake(-0.0, 0));
    EXPECT_TRUE(zero->isEqual(negativeZero));
    EXPECT_EQ(zero->hash(), negativeZero->hash());
    // An immutable object can serve as its own copy.
    EXPECT_EQ(point->copy().get(), point.get());
}

TEST(TQPointToPropertyListTransformer, TransformsPointsAndDictionariesOnly) {
    // Holds only before the registration below; it can pass again on a repeated run because the
    // test ends by removing the transformer.
    EXPECT_FALSE(NSValueTransformer::valueTransformerForName(NS("TQPointToPropertyListTransformer")));
    TQPointToPropertyListTransformer::didLoad();
    Ref<NSValueTransformer> transformer = NSValueTransformer::valueTransformerForName(NS("TQPointToPropertyListTransformer"));
    ASSERT_TRUE(transformer);
    EXPECT_EQ(transformer->transformedValueClass(), NSDictionary::classObject());
    EXPECT_TRUE(transformer->allowsReverseTransformation());

    Ref<TQPoint> point = TQPoint::pointWithPoint(CGPointMake(-7, 0.5));
    id form = transformer->transformedValue(point);
    ASSERT_TRUE(cast<NSDictionary>(form));
    // The form is a property list that survives serialization.
    Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
        form, NSPropertyListXMLFormat_v1_0, 0, nullptr);
    ASSERT_TRUE(data);
    id readBack = NSPropertyListSerialization::propertyListWithData_options_format_error(data, 0, nullptr, nullptr);
    EXPECT_TRUE(transformer->reverseTransformedValue(readBack)->isEqual(point));

    EXPECT_FALSE(transformer->transformedValue(NS("{1, 2}")));
    EXPECT_FALSE(transformer->transformedValue(nullptr));
    EXPECT_FALSE(transformer->reverseTransformedValue(point));
    NSValueTransformer::setValueTransformer_forName(nullptr, NS("TQPointToPropertyListTransformer"));
}

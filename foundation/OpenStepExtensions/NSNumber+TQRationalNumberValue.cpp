/*
 * Turns ratios into number objects and number objects back into ratios, choosing the conversion by
 * the number's kind.
 */
#include "foundation/OpenStepExtensions/NSNumber+TQRationalNumberValue.h"

#include "foundation/DataStructures/TQRationalNumber.h"

Ref<NSNumber> NSNumber_TQRationalNumberValue::numberWithRatio(TQRationalNumberStruct value) {
    return make<TQRationalNumber>(value);
}

Ref<NSNumber> NSNumber_TQRationalNumberValue::numberWithRatio(int32_t numerator, int32_t denominator) {
    return numberWithRatio(TQRationalFromRatio(numerator, denominator));
}

TQRationalNumberStruct rationalValue(NSNumber* self) {
    TQRationalNumberStruct value{};
    if (!self)
        return value;
    // A fraction is itself an NSNumber, so it must be recognized before the switch, which would
    // rebuild it from a plain integer or floating value.
    if (auto* rational = cast<TQRationalNumber>(self))
        return rational->rationalValue();
    switch (self->kind()) {
    case NSNumber::Kind::Float:
    case NSNumber::Kind::Double: return TQRationalFromDouble(self->doubleValue());
    case NSNumber::Kind::Unsigned: TQRationalNormalize(&value, self->unsignedLongLongValue(), 1, 0, false); break;
    case NSNumber::Kind::Bool:
    case NSNumber::Kind::Signed: {
        long long signedValue = self->longLongValue();
        // Negating the minimum long long as signed would overflow. Subtracting from zero as
        // unsigned gives its magnitude, 2^63, and the sign is passed separately.
        uint64_t magnitude =
            signedValue < 0 ? 0ull - static_cast<uint64_t>(signedValue) : static_cast<uint64_t>(signedValue);
        TQRationalNormalize(&value, magnitude, 1, 0, signedValue < 0);
        break;
    }
    }
    return value;
}

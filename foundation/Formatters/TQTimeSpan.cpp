/*
 * Implements the arithmetic, comparison, description and copying of a time span. The amounts stay
 * separate and are combined only when a length is asked for; the larger units then take their
 * hours from the formatter, so changing its settings changes the length of existing spans.
 */
#include "foundation/Formatters/TQTimeSpan.h"

#include <cstring>

#include "foundation/Formatters/TQTimeSpanFormatter.h"
#include "foundation/Formatters/TQTimeSpanUnits.h"
#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(TQTimeSpan, NSObject)

TQTimeSpan::TQTimeSpan(TQTimeSpanFormatter* formatter) : _createdByFormatter(formatter) {}

// Years down to hours are summed in hours first, then converted. With 40-hour weeks, 1 week and
// 2.5 hours give 42.5 hours, or 153000 seconds.
float TQTimeSpan::floatValueInSeconds() const {
    auto hoursPer = [this](TQTimeSpanUnit unit) { return TQTimeSpanHoursPerUnit(unit, _createdByFormatter); };
    float hours = years() * hoursPer(TQTimeSpanUnitYears) + months() * hoursPer(TQTimeSpanUnitMonths) +
                  weeks() * hoursPer(TQTimeSpanUnitWeeks) + days() * hoursPer(TQTimeSpanUnitDays) + this->hours();
    return hours * 3600 + minutes() * 60 + seconds();
}

float TQTimeSpan::floatValue() const {
    float seconds = floatValueInSeconds();
    return _createdByFormatter && _createdByFormatter->floatValuesInSeconds() ? seconds : seconds / 3600;
}

bool TQTimeSpan::isZero() const {
    for (float amount : _components)
        if (amount != 0)
            return false;
    return true;
}

Ref<NSString> TQTimeSpan::shortDescription() {
    static NSString* const formats[TQTimeSpanUnitCount] = {NS(" %gy"), NS(" %gmo"), NS(" %gw"), NS(" %gd"),
                                                           NS(" %gh"), NS(" %gm"),  NS(" %gs")};
    Ref<NSString> text =
        NSString::stringWithFormat(NS("<%@: %p --"), objectClass()->nameString(), static_cast<const void*>(this));
    for (NSUInteger unit = 0; unit < TQTimeSpanUnitCount; ++unit)
        if (_components[unit] != 0)
            text = text->stringByAppendingFormat(formats[unit], double{_components[unit]});
    return text->stringByAppendingString(NS(" >"));
}

// Comparing bytes makes 0 and -0 differ, although isZero accepts both. The other object must be of
// this object's class or a subclass.
bool TQTimeSpan::isEqual(NSObject* other) {
    auto* span = cast<TQTimeSpan>(other);
    return span && span->isKindOfClass(objectClass()) && std::memcmp(_components.data(), span->_components.data(), sizeof _components) == 0;
}

id TQTimeSpan::copy() {
    Ref<TQTimeSpan> copy = make<TQTimeSpan>(_createdByFormatter);
    copy->_components = _components;
    return copy;
}

/*
 * Wraps one interval that is set at construction and not changed afterwards. Every other scale is
 * worked out on demand, by adding the 1970 offset or subtracting the current clock reading.
 * Arithmetic gives a new date, so a date can be shared freely between holders.
 */
#pragma once
// A moment in time, as seconds since 2001-01-01 00:00:00 UTC.
#include "platform/Foundation/Clock.h"
#include "platform/Foundation/NSObject.h"

class NSString;

class NSDate : public NSObject {
    VORN_DECLARE_CLASS(NSDate)
public:
    // The default is evaluated at each construction, so a date made without an argument takes the
    // time of that moment.
    explicit NSDate(NSTimeInterval sinceReferenceDate = Clock::now()) : _sinceReferenceDate(sinceReferenceDate) {}

    [[nodiscard]] static Ref<NSDate> date() { return make<NSDate>(Clock::now()); }
    [[nodiscard]]
    static Ref<NSDate> dateWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds) { return make<NSDate>(seconds); }
    [[nodiscard]] static Ref<NSDate> dateWithTimeIntervalSince1970(NSTimeInterval seconds) {
        // The inverse of timeIntervalSince1970, which adds the same offset back.
        return make<NSDate>(seconds - NSTimeIntervalSince1970);
    }
    [[nodiscard]]
    static Ref<NSDate> dateWithTimeIntervalSinceNow(NSTimeInterval seconds) { return make<NSDate>(Clock::now() + seconds); }
    [[nodiscard]] static Ref<NSDate> distantPast();
    [[nodiscard]] static Ref<NSDate> distantFuture();

    NSTimeInterval timeIntervalSinceReferenceDate() const { return _sinceReferenceDate; }
    NSTimeInterval timeIntervalSince1970() const { return _sinceReferenceDate + NSTimeIntervalSince1970; }
    // Positive when this date is the later one; other must not be null.
    NSTimeInterval timeIntervalSinceDate(NSDate* other) const {
        return _sinceReferenceDate - other->_sinceReferenceDate;
    }
    // Reads the clock on each call, so the result falls as time passes and is negative for past
    // dates.
    NSTimeInterval timeIntervalSinceNow() const { return _sinceReferenceDate - Clock::now(); }
    Ref<NSDate> dateByAddingTimeInterval(NSTimeInterval seconds) const {
        return make<NSDate>(_sinceReferenceDate + seconds);
    }
    NSComparisonResult compare(NSDate* other) const;
    bool isEqualToDate(NSDate* other) const { return other && _sinceReferenceDate == other->_sinceReferenceDate; }
    NSDate* earlierDate(NSDate* other);
    NSDate* laterDate(NSDate* other);

    // "2001-01-01 00:00:00 +0000", in UTC.
    Ref<NSString> description() override;
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    id copy() override { return this; }

private:
    NSTimeInterval _sinceReferenceDate;
};

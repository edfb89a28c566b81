#pragma once
// A date formatter that writes "Today", "Tomorrow" or "Yesterday" in place of those dates, can
// shorten the time to forms such as "5p" or "9:30a", and reads whatever a person types through
// the shared relative date parser, with its own default time and choice of a week's end.
#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSDateFormatter.h"

class NSError;

class TQRelativeDateFormatter : public NSDateFormatter {
    VORN_DECLARE_CLASS(TQRelativeDateFormatter)
public:
    TQRelativeDateFormatter() = default;

    // The time of day a typed date gets when the text names none; also the time left out of a
    // shortened time. Kept as a copy.
    NSDateComponents* defaultTimeDateComponents() const { return _defaultTimeDateComponents; }
    void setDefaultTimeDateComponents(NSDateComponents* components);
    // A week word read as the end of the week.
    bool useEndOfDuration() const { return _useEndOfDuration; }
    void setUseEndOfDuration(bool use) { _useEndOfDuration = use; }
    bool useRelativeDayNames() const { return _useRelativeDayNames; }
    void setUseRelativeDayNames(bool use) { _useRelativeDayNames = use; }
    bool wantsTruncatedTime() const { return _wantsTruncatedTime; }
    void setWantsTruncatedTime(bool wants) { _wantsTruncatedTime = wants; }

    // "" for null. Relative names compare with today in the current calendar, within one
    // month only: the first of next month is never "Tomorrow".
    Ref<NSString> stringForObjectValue(NSObject* object) override;
    // The plain text of the date, without relative names or shortened times.
    Ref<NSString> editingStringForObjectValue(NSObject* object) override;
    // The parser's answer; a text it cannot read stores null without an error.
    bool getObjectValue_forString_errorDescription(id* object, NSString* string,
                                                   Ref<NSString>* errorDescription) override;
    [[nodiscard]] bool getObjectValue_forString_range_error(id* object, NSString* string, NSRange* range,
                                                            Ref<NSError>* outError);
    // Whether the parser accepts the text: false only for one with more than one "@".
    bool isPartialStringValid_proposedSelectedRange_originalString_originalSelectedRange_errorDescription(
        Ref<NSString>* partialString, NSRange* proposedSelectedRange, NSString* originalString,
        NSRange originalSelectedRange, Ref<NSString>* errorDescription) override;

    // Programmer errors: the formatter writes and reads through the operations above.
    [[noreturn]] Ref<NSString> stringFromDate(NSDate* date) override;
    [[noreturn]] Ref<NSDate> dateFromString(NSString* string) override;

    id copy() override;

private:
    bool readDate(id* object, NSString* string, Ref<NSError>* outError);
    Ref<NSString> truncatedTime(NSDate* date);

    Ref<NSDateComponents> _defaultTimeDateComponents;
    bool _useEndOfDuration = false;
    bool _useRelativeDayNames = false;
    bool _wantsTruncatedTime = false;
};

// The hour and minute of the date components in a short form ("5p", "9:30a", "12:05p", "0:15a"),
// or "" when they are those of the default time (midnight without one).
Ref<NSString> TQTruncatedTimeString(NSDateComponents* dateComponents, NSDateComponents* defaultTimeDateComponents);

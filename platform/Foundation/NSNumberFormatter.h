#pragma once
// Writes numbers as text and reads them back in a locale's conventions (decimal separator,
// grouping). Backed by ICU. Belongs to one thread at a time.
#include <memory>

#include <unicode/uversion.h>

#include "platform/Foundation/NSFormatter.h"

U_NAMESPACE_BEGIN
class NumberFormat;
U_NAMESPACE_END

class NSError;
class NSLocale;
class NSNumber;

enum NSNumberFormatterStyle : NSUInteger {
    // Whole numbers without grouping.
    NSNumberFormatterNoStyle = 0,
    // Grouping and up to three fraction digits.
    NSNumberFormatterDecimalStyle = 1,
};

enum NSNumberFormatterBehavior : NSUInteger {
    NSNumberFormatterBehaviorDefault = 0,
    NSNumberFormatterBehavior10_4 = 1040,
};

class NSNumberFormatter : public NSFormatter {
    VORN_DECLARE_CLASS(NSNumberFormatter)
public:
    // The current locale, no style, the default behaviour.
    NSNumberFormatter();
    ~NSNumberFormatter() override;

    NSLocale* locale() const { return _locale; }
    void setLocale(NSLocale* locale);
    NSNumberFormatterStyle numberStyle() const { return _numberStyle; }
    void setNumberStyle(NSNumberFormatterStyle style);
    // Kept and archived; there is only one behaviour.
    NSNumberFormatterBehavior formatterBehavior() const { return _formatterBehavior; }
    void setFormatterBehavior(NSNumberFormatterBehavior behavior) { _formatterBehavior = behavior; }
    // Read numbers become NSDecimalNumbers, holding the digits as written.
    bool generatesDecimalNumbers() const { return _generatesDecimalNumbers; }
    void setGeneratesDecimalNumbers(bool generates) { _generatesDecimalNumbers = generates; }
    // The text of zero, and a text read as zero; null writes zero as any other number.
    NSString* zeroSymbol() const { return _zeroSymbol; }
    void setZeroSymbol(NSString* symbol);

    // Null for a number that is not finite.
    Ref<NSString> stringFromNumber(NSNumber* number);
    // Null unless the whole text is a finite number ("NaN" and infinities are not read).
    Ref<NSNumber> numberFromString(NSString* string);
    // Reads the longest number at the start of the range and narrows the range to it; false
    // when the range does not start with a number.
    [[nodiscard]] bool getObjectValue_forString_range_error(id* object, NSString* string, NSRange* range,
                                                            Ref<NSError>* outError);

    Ref<NSString> stringForObjectValue(NSObject* object) override;
    bool getObjectValue_forString_errorDescription(id* object, NSString* string,
                                                   Ref<NSString>* errorDescription) override;
    void encodeWithCoder(NSCoder* coder) override;
    [[nodiscard]] bool initWithCoder(NSCoder* coder) override;
    id copy() override;

private:
    // Built from the settings on first use after a change.
    icu::NumberFormat* format();
    Ref<NSNumber> numberAt(NSString* string, NSRange* range);

    Ref<NSLocale> _locale;
    NSNumberFormatterStyle _numberStyle = NSNumberFormatterNoStyle;
    NSNumberFormatterBehavior _formatterBehavior = NSNumberFormatterBehaviorDefault;
    bool _generatesDecimalNumbers = false;
    Ref<NSString> _zeroSymbol;
    std::unique_ptr<icu::NumberFormat> _format;
};

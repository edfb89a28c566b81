/*
 * Writes numbers as text and reads them back through an ICU number format. format() builds that
 * object on demand from the locale and the style, so the setters of those two discard it, while
 * the other settings leave it alone. Reading goes through numberAt, which narrows the caller's
 * range to the part it used: the range method accepts a partial read, numberFromString only a
 * complete one. encodeWithCoder and initWithCoder must keep the same field order, and decoding and
 * copying both apply the settings through the setters.
 */
#include "platform/Foundation/NSNumberFormatter.h"

#include <unicode/numfmt.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSCoder.h"
#include "platform/Foundation/NSDecimalNumber.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSLocale.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(NSNumberFormatter, NSFormatter)

namespace {

// The buffer of a UnicodeString need not end in a zero, so the length is passed along. It counts
// UTF-16 units.
Ref<NSString> stringFromUnicode(const icu::UnicodeString& text) {
    return NSString::stringWithCharacters_length(text.getBuffer(), static_cast<NSUInteger>(text.length()));
}

icu::UnicodeString unicodeFrom(std::u16string_view characters) {
    return icu::UnicodeString(characters.data(), static_cast<int32_t>(characters.size()));
}

}  // namespace

NSNumberFormatter::NSNumberFormatter() : _locale(NSLocale::currentLocale()) {}

// Defined here because the header only declares icu::NumberFormat, and the unique_ptr needs the
// full type to delete it.
NSNumberFormatter::~NSNumberFormatter() = default;

void NSNumberFormatter::setLocale(NSLocale* locale) {
    _locale = locale ? Ref<NSLocale>(locale) : NSLocale::currentLocale();
    // The built format still carries the old locale; without the reset it would go on being used.
    _format.reset();
}

void NSNumberFormatter::setNumberStyle(NSNumberFormatterStyle style) {
    _numberStyle = style;
    _format.reset();
}

// The symbol is handled outside ICU, so the built format stays valid. Null turns the symbol off.
void NSNumberFormatter::setZeroSymbol(NSString* symbol) {
    _zeroSymbol = symbol ? cast<NSString>(symbol->copy()) : nullptr;
}

// The result belongs to _format and is valid until the locale or style is set again. A failure
// returns null and stores nothing, so the next call tries afresh.
icu::NumberFormat* NSNumberFormatter::format() {
    if (!_format) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::NumberFormat> made(
            icu::NumberFormat::createInstance(_locale->icuLocale(), UNUM_DECIMAL, status));
        if (U_FAILURE(status))
            return nullptr;
        // With no style 1920.6 is written as "1921"; the decimal style keeps ICU's defaults for
        // the locale.
        if (_numberStyle == NSNumberFormatterNoStyle) {
            made->setMaximumFractionDigits(0);
            made->setGroupingUsed(false);
        }
        _format = std::move(made);
    }
    return _format.get();
}

Ref<NSString> NSNumberFormatter::stringFromNumber(NSNumber* number) {
    if (!number)
        return nullptr;
    double value = number->doubleValue();
    if (!std::isfinite(value))
        return nullptr;
    // Negative zero compares equal to 0 and gets the symbol too.
    if (_zeroSymbol && value == 0)
        return _zeroSymbol;
    icu::NumberFormat* numberFormat = format();
    if (!numberFormat)
        return nullptr;
    icu::UnicodeString text;
    // Integers go to ICU as int64, which keeps digits a double would lose: 9007199254740993 would
    // become 9007199254740992. Unsigned values go as doubles, because above INT64_MAX they would
    // turn negative.
    if (number->isFloatingPoint() || number->kind() == NSNumber::Kind::Unsigned)
        numberFormat->format(value, text);
    else
        numberFormat->format(static_cast<int64_t>(number->longLongValue()), text);
    return stringFromUnicode(text);
}

Ref<NSNumber> NSNumberFormatter::numberAt(NSString* string, NSRange* range) {
    // Subtracting avoids the overflow that location + length could have. In a text of 10 units,
    // location 4 allows a length of 6 and refuses 7.
    if (!string || range->location > string->length() || range->length > string->length() - range->location)
        return nullptr;
    std::u16string_view characters = string->characters().substr(range->location, range->length);
    icu::NumberFormat* numberFormat = format();
    if (!numberFormat)
        return nullptr;
    icu::Formattable result;
    icu::ParsePosition position(0);
    numberFormat->parse(unicodeFrom(characters), result, position);
    // ICU takes white space after digits for grouping and then refuses the whole text ("2 1/2"),
    // so the number before the first white space is tried on its own.
    if (position.getIndex() == 0 && characters.size() > 1) {
        // The search starts at the second unit, so the piece to be tried holds at least one
        // character; the size check above makes that start valid. For "2 1/2" it stops at index 1
        // and "2" is parsed, leaving the position at 1.
        auto whitespace = std::find_if(characters.begin() + 1, characters.end(),
                                       [](char16_t unit) { return u_isUWhiteSpace(unit); });
        if (whitespace != characters.end())
            numberFormat->parse(unicodeFrom(characters.substr(0, whitespace - characters.begin())), result, position);
    }
    // The symbol is tried only when the locale's own reading found nothing, so with the symbol "0"
    // the text "0.5" still reads as 0.5. An empty symbol is left out, since it would match at the
    // start of every text.
    if (position.getIndex() == 0) {
        // A zero symbol that is no number of the locale still reads as zero.
        if (_zeroSymbol && _zeroSymbol->length() > 0 && characters.starts_with(_zeroSymbol->characters())) {
            range->length = _zeroSymbol->length();
            return NSNumber::numberWithInt(0);
        }
        return nullptr;
    }
    UErrorCode status = U_ZERO_ERROR;
    Ref<NSNumber> number;
    if (_generatesDecimalNumbers) {
        // The digits are taken as text, so 0.1 does not pass through a double; the double on the
        // next line only serves to refuse NaN and infinity. The digits belong to result and are
        // used while it lives.
        icu::StringPiece digits = result.getDecimalNumber(status);
        if (U_SUCCESS(status) && std::isfinite(result.getDouble(status)))
            number = Ref<NSNumber>(NSDecimalNumber::decimalNumberWithString(
                NSString::stringWithUTF8String({digits.data(), static_cast<size_t>(digits.length())})));
    } else {
        double value = result.getDouble(status);
        if (U_SUCCESS(status) && std::isfinite(value))
            number = NSNumber::numberWithDouble(value);
    }
    // The position counts from the start of the range, so it is the new length and the location
    // stays: "1.5h" gives 3. A refused value leaves the range as it was.
    if (number)
        range->length = static_cast<NSUInteger>(position.getIndex());
    return number;
}

Ref<NSNumber> NSNumberFormatter::numberFromString(NSString* string) {
    if (!string)
        return nullptr;
    NSRange range = NSMakeRange(0, string->length());
    Ref<NSNumber> number = numberAt(string, &range);
    // "42h" narrows the range to 2 of 3 units and is refused. An empty text already got null from
    // numberAt.
    return number && range.length == string->length() ? number : nullptr;
}

bool NSNumberFormatter::getObjectValue_forString_range_error(id* object, NSString* string, NSRange* range,
                                                             Ref<NSError>* outError) {
    // A null range counts as no number found. On failure *object is not written.
    Ref<NSNumber> number = range ? numberAt(string, range) : nullptr;
    if (!number) {
        if (outError)
            *outError = NSError::errorWithDomain_code_userInfo(
                NSCocoaErrorDomain, NSFormattingError,
                NSDictionary::dictionaryWithObject_forKey(NS("No number was found."), NSLocalizedDescriptionKey));
        return false;
    }
    if (object)
        *object = number.get();
    return true;
}

Ref<NSString> NSNumberFormatter::stringForObjectValue(NSObject* object) {
    return stringFromNumber(cast<NSNumber>(object));
}

bool NSNumberFormatter::getObjectValue_forString_errorDescription(id* object, NSString* string,
                                                                  Ref<NSString>* errorDescription) {
    Ref<NSNumber> number = numberFromString(string);
    if (!number) {
        if (errorDescription)
            *errorDescription = NS("Invalid number");
        return false;
    }
    if (object)
        *object = number.get();
    return true;
}

// The fields carry no names, so their order is the format: initWithCoder has to read them in
// exactly this sequence.
void NSNumberFormatter::encodeWithCoder(NSCoder* coder) {
    NSFormatter::encodeWithCoder(coder);
    coder->encodeString(_locale->localeIdentifier());
    coder->encodeUInt32(_numberStyle);
    coder->encodeUInt32(_formatterBehavior);
    coder->encodeChar(_generatesDecimalNumbers ? 1 : 0);
    coder->encodeString(_zeroSymbol);
}

bool NSNumberFormatter::initWithCoder(NSCoder* coder) {
    Ref<NSString> localeIdentifier;
    uint32_t style, behavior;
    int8_t generatesDecimalNumbers;
    Ref<NSString> zeroSymbol;
    // The || chain reads the fields in order and stops at the first failure. They land in locals,
    // so a bad archive leaves this class's settings unchanged. A null locale identifier is
    // refused, while a null zero symbol means there is none.
    if (!NSFormatter::initWithCoder(coder) || !coder->decodeString(&localeIdentifier) || !localeIdentifier ||
        !coder->decodeUInt32(&style) || !coder->decodeUInt32(&behavior) || !coder->decodeChar(&generatesDecimalNumbers) ||
        !coder->decodeString(&zeroSymbol))
        return false;
    // Checked before the casts below, so that only values the enums name are stored; a style of 2
    // is refused.
    if (style > NSNumberFormatterDecimalStyle ||
        (behavior != NSNumberFormatterBehaviorDefault && behavior != NSNumberFormatterBehavior10_4))
        return false;
    setLocale(NSLocale::localeWithLocaleIdentifier(localeIdentifier));
    setNumberStyle(static_cast<NSNumberFormatterStyle>(style));
    setFormatterBehavior(static_cast<NSNumberFormatterBehavior>(behavior));
    setGeneratesDecimalNumbers(generatesDecimalNumbers != 0);
    setZeroSymbol(zeroSymbol);
    return true;
}

// The ICU format is not carried over; the copy builds its own on first use.
id NSNumberFormatter::copy() {
    Ref<NSNumberFormatter> copy = make<NSNumberFormatter>();
    copy->setLocale(_locale);
    copy->setNumberStyle(_numberStyle);
    copy->setFormatterBehavior(_formatterBehavior);
    copy->setGeneratesDecimalNumbers(_generatesDecimalNumbers);
    copy->setZeroSymbol(_zeroSymbol);
    return copy;
}

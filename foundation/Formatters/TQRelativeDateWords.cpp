/*
 * Builds the lookup tables that turn relative date words into units, amounts and modifiers. The
 * static arrays hold English words; each word is localized and normalized, and a dictionary maps
 * the result back to its array index. The relative, week and unit dictionaries are then flattened
 * into vectors in descending order, while the modifiers keep the dictionary's own order. English
 * weekday names and a pattern for hours are added, and the finished set is kept in one static
 * object that callers share by reference.
 */
#include "foundation/Formatters/TQRelativeDateWords.h"

#include "foundation/Formatters/TQRelativeDateParser.h"
#include "foundation/OpenStepExtensions/NSString+TQExtensions.h"
#include "foundation/RegularExpressions/TQRegularExpression.h"
#include "platform/Foundation/MergeSort.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSDateFormatter.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNumber.h"

namespace {

// Short names keep the rows below readable; the underscore is there because "this" is a keyword.
constexpr NSInteger next = TQRelativeDateModifierNext;
constexpr NSInteger last = TQRelativeDateModifierLast;
constexpr NSInteger this_ = TQRelativeDateModifierThis;

struct RelativeWordEntry {
    const char16_t* word;
    TQRelativeDateWordRow row;
};

// The columns after the word are unit, amount, modifier, timeSpecific, keepsMonth and keepsDay.
// Amounts carry no sign, as the direction is in the modifier: "yesterday" is 1 day with last,
// "tomorrow" 1 day with next. For "noon" and "tonight" the amount is 12 and 23 in hours, with the
// modifier this.
const RelativeWordEntry relativeWordEntries[] = {
    {u"now", {TQRelativeDateUnitDays, 0, this_, true, true, true}},
    {u"noon", {TQRelativeDateUnitHours, 12, this_, false, true, true}},
    {u"tonight", {TQRelativeDateUnitHours, 23, this_, false, true, true}},
    {u"today", {TQRelativeDateUnitDays, 0, this_, false, true, true}},
    {u"tod", {TQRelativeDateUnitDays, 0, this_, false, true, true}},
    {u"tomorrow", {TQRelativeDateUnitDays, 1, next, false, true, true}},
    {u"tom", {TQRelativeDateUnitDays, 1, next, false, true, true}},
    {u"yesterday", {TQRelativeDateUnitDays, 1, last, false, true, true}},
    {u"yes", {TQRelativeDateUnitDays, 1, last, false, true, true}},
    {u"this month", {TQRelativeDateUnitMonths, 0, this_, false, true, false}},
    {u"next month", {TQRelativeDateUnitMonths, 1, next, false, true, false}},
    {u"last month", {TQRelativeDateUnitMonths, 1, last, false, true, false}},
    {u"this year", {TQRelativeDateUnitYears, 0, this_, false, false, false}},
    {u"next year", {TQRelativeDateUnitYears, 1, next, false, false, false}},
    {u"last year", {TQRelativeDateUnitYears, 1, last, false, false, false}},
};

// Serves both the unit and the modifier table, since each maps a word to a plain integer code.
struct WordEntry {
    const char16_t* word;
    NSInteger value;
};

// A lone "m" means months here; the table has no word for minutes.
const WordEntry unitWordEntries[] = {
    {u"h", TQRelativeDateUnitHours},   {u"hour", TQRelativeDateUnitHours},   {u"hours", TQRelativeDateUnitHours},
    {u"d", TQRelativeDateUnitDays},    {u"day", TQRelativeDateUnitDays},     {u"days", TQRelativeDateUnitDays},
    {u"w", TQRelativeDateUnitWeeks},   {u"week", TQRelativeDateUnitWeeks},   {u"weeks", TQRelativeDateUnitWeeks},
    {u"m", TQRelativeDateUnitMonths},  {u"month", TQRelativeDateUnitMonths}, {u"months", TQRelativeDateUnitMonths},
    {u"y", TQRelativeDateUnitYears},   {u"year", TQRelativeDateUnitYears},   {u"years", TQRelativeDateUnitYears},
};

// Each modifier has a sign and a word with the same value, so "+" and "next" are interchangeable.
const WordEntry modifierWordEntries[] = {
    {u"+", next}, {u"next", next}, {u"-", last}, {u"last", last}, {u"~", this_}, {u"this", this_},
};

// The first string is localized before use as a key; the second is taken as it stands, so it must
// not be translated.
const std::pair<const char16_t*, const char16_t*> weekWordEntries[] = {
    {u"this week", u"$(START_END_OF_THIS_WEEK)"},
    {u"next week", u"$(START_END_OF_NEXT_WEEK)"},
    {u"last week", u"$(START_END_OF_LAST_WEEK)"},
};

Ref<NSString> localizedWord(const char16_t* english) {
    return NSBundle::mainBundle()->localizedStringForKey_value_table(NSString::stringWithUTF16(english), NS(""),
                                                                     NS("TQDateProcessing"));
}

// The table's keys normalized in the current locale, each to its own index in the entries.
template <class Entry, size_t N>
Ref<NSDictionary> normalizedIndexes(const Entry (&entries)[N], const char16_t* Entry::*word) {
    // The dictionary holds objects, not structs, so it carries the index of an entry, through
    // which the caller reaches the entry's value.
    Ref<NSMutableDictionary> indexes = NSMutableDictionary::dictionary();
    // If two English words have the same localized text, the later entry replaces the earlier:
    // were "h" and "hour" translated alike, the key would hold index 1.
    for (size_t i = 0; i < N; ++i)
        indexes->setObject_forKey(NSNumber::numberWithUnsignedInteger(NSUIntegerFromSize(i)),
                                  localizedWord(entries[i].*word));
    return TQRelativeDateParser::_dictionaryByNormalizingKeysInDictionary_options_locale(
        indexes, TQRelativeDateNormalization, NSLocale::currentLocale());
}

// The keys in descending case-insensitive order, so that a word is tried before its prefixes.
template <class Value, class Make>
std::vector<TQRelativeDateWord<Value>> descendingWords(NSDictionary* indexes, Make make) {
    // A dictionary lists its keys in no defined order, so the order of the result comes from the
    // sort alone.
    Ref<NSArray> keys = indexes->allKeys();
    std::vector<Ref<NSString>> words;
    for (NSUInteger i = 0; i < keys->count(); ++i)
        words.push_back(cast<NSString>(keys->objectAtIndex(i)));
    // Comparing b with a reverses the order. A prefix sorts below the longer word, so "tomorrow"
    // comes before "tom" and "hours" before "hour" and "h"; in ascending order "tom" would match
    // first and leave "orrow" unread.
    mergeSort(words, [](const Ref<NSString>& a, const Ref<NSString>& b) { return b->caseInsensitiveCompare(a); });
    std::vector<TQRelativeDateWord<Value>> sorted;
    for (const Ref<NSString>& word : words)
        sorted.push_back({word, make(cast<NSNumber>(indexes->objectForKey(word))->unsignedIntegerValue())});
    return sorted;
}

// Both the names and their normalization use en_US, not the current locale, so the result is the
// same whatever language the user has set.
Ref<NSArray> englishNames(bool shortNames) {
    Ref<NSLocale> english = NSLocale::localeWithLocaleIdentifier(NS("en_US"));
    Ref<NSDateFormatter> formatter = make<NSDateFormatter>();
    formatter->setLocale(english);
    return TQRelativeDateParser::_arrayByNormalizingValuesInArray_options_locale(
        shortNames ? formatter->shortWeekdaySymbols() : formatter->weekdaySymbols(), TQRelativeDateNormalization,
        english);
}

// The localized words are escaped, so a period or other special character in a translation matches
// itself. The English words follow unescaped, as they contain no such character. The pattern has
// no anchors: in "+3h" it matches "3h".
Ref<TQRegularExpression> makeHoursPattern() {
    Ref<NSString> pattern = NSString::stringWithFormat(
        NS("\\d+\\s?(%@|%@|%@|h|hour|hours)"), regularExpressionForLiteralString(localizedWord(u"h")),
        regularExpressionForLiteralString(localizedWord(u"hour")),
        regularExpressionForLiteralString(localizedWord(u"hours")));
    return TQRegularExpression::initWithString(pattern);
}

TQRelativeDateWords makeTables() {
    TQRelativeDateWords tables;
    tables.relativeWords = descendingWords<TQRelativeDateWordRow>(
        normalizedIndexes(relativeWordEntries, &RelativeWordEntry::word),
        [](NSUInteger index) { return relativeWordEntries[index].row; });
    tables.unitWords = descendingWords<NSInteger>(normalizedIndexes(unitWordEntries, &WordEntry::word),
                                                  [](NSUInteger index) { return unitWordEntries[index].value; });

    // The same steps as in normalizedIndexes, written out for an array of pairs.
    Ref<NSMutableDictionary> weekIndexes = NSMutableDictionary::dictionary();
    for (size_t i = 0; i < std::size(weekWordEntries); ++i)
        weekIndexes->setObject_forKey(NSNumber::numberWithUnsignedInteger(NSUIntegerFromSize(i)),
                                      localizedWord(weekWordEntries[i].first));
    tables.weekWords = descendingWords<Ref<NSString>>(
        TQRelativeDateParser::_dictionaryByNormalizingKeysInDictionary_options_locale(
            weekIndexes, TQRelativeDateNormalization, NSLocale::currentLocale()),
        [](NSUInteger index) { return NSString::stringWithUTF16(weekWordEntries[index].second); });

    // The modifiers skip descendingWords, so their order is the one in which allKeys returns them.
    Ref<NSDictionary> modifiers = normalizedIndexes(modifierWordEntries, &WordEntry::word);
    Ref<NSArray> modifierKeys = modifiers->allKeys();
    for (NSUInteger i = 0; i < modifierKeys->count(); ++i) {
        auto* word = cast<NSString>(modifierKeys->objectAtIndex(i));
        NSUInteger index = cast<NSNumber>(modifiers->objectForKey(word))->unsignedIntegerValue();
        tables.modifierWords.push_back({word, modifierWordEntries[index].value});
    }

    tables.englishWeekdays = englishNames(false);
    tables.englishShortdays = englishNames(true);
    tables.hoursPattern = makeHoursPattern();
    return tables;
}

}  // namespace

// The static is initialized on the first call, and the language makes concurrent first callers
// wait for it. A later change of locale does not rebuild the tables, and the reference stays valid
// while the process runs.
const TQRelativeDateWords& TQRelativeDateWordTables() {
    static const TQRelativeDateWords tables = makeTables();
    return tables;
}

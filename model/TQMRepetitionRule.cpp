/*
 * Reads and rewrites repetition rules kept as text on an object, and works out when a repeating
 * item falls next. Getters parse the text through storedRule. Setters parse it through
 * storedRuleOrDefault, build or alter a rule, and write its text back with storeRule, so no rule
 * object outlives a call. The date functions first check that the rule is usable, then choose a
 * base date by method and let nextDateInterval take one step. A rule that cannot be used gives
 * back the date it was handed. Dates travel as seconds since the reference date.
 */
#include "model/TQMRepetitionRule.h"

#include "calendar/JKWCalRepetition.h"
#include "foundation/Preferences/TQPreference.h"
#include "foundation/XML/TQEnumNameTable.h"
#include "model/JKWCalRepetition+TQMExtensions.h"
#include "model/NSDate+TQMExtensions.h"
#include "model/TQMModelKeys.h"
#include "model/TQMRepetitionInterval.h"
#include "model/TQMTask.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSLog.h"

namespace {

// One below the largest int32_t, so a count that passes this limit can be cast to int32_t without
// changing its value.
constexpr uint32_t largestLegacyCount = 2147483646u;
constexpr int32_t weekdaysPerWeek = 7;

bool isEmpty(NSString* text) { return !text || text->length() == 0; }

// The rule stored under the key; null when there is none or it does not parse.
Ref<JKWCalRepetition> storedRule(NSObject* object, NSString* key) {
    if (!object)
        return nullptr;
    id value = object->valueForKey(key);
    auto* text = cast<NSString>(value);
    return isEmpty(text) ? nullptr : JKWCalRepetition::initWithRRule(text);
}

// The stored rule, or the default rule when none is stored; null when the stored text does not parse.
Ref<JKWCalRepetition> storedRuleOrDefault(NSObject* object, NSString* key) {
    // There is no null check here as there is in storedRule, so callers must reject a null object
    // first; the setters below do.
    id value = object->valueForKey(key);
    auto* text = cast<NSString>(value);
    // Only missing or empty text falls back to the default. Text that is present but does not
    // parse gives null, so a setter refuses instead of overwriting it.
    return JKWCalRepetition::initWithRRule(isEmpty(text) ? TQMRepetitionRuleDefault() : text);
}

// A null rule stores a null value, which is how a repetition is removed.
void storeRule(NSObject* object, NSString* key, JKWCalRepetition* rule) {
    object->setValue_forKey(rule ? rule->rrule() : nullptr, key);
}

// Every date function reports through this line, so the function named in the message is not
// necessarily the one that was called.
void logUnusableRule(NSString* rule) {
    NSLog(NS("TQMRepetitionRuleCalculateFirstFutureDateIntervalGivenDates doesn't understand rule: %@"), rule);
}

// Seconds since the start of the date's hour, minute or day, by the rule's frequency.
NSTimeInterval offsetIntoPeriod(int32_t frequency, NSDate* date) {
    // For a daily rule 09:30 gives 34200 seconds; for an hourly rule 10:45 gives 2700. Weekly,
    // monthly and yearly rules also measure from the start of the day.
    NSTimeInterval time = date->timeIntervalSinceReferenceDate();
    if (frequency == JKWRepetitionFrequencyHourly)
        return time - beginningOfHour(date)->timeIntervalSinceReferenceDate();
    if (frequency == JKWRepetitionFrequencyMinutely)
        return time - beginningOfMinute(date)->timeIntervalSinceReferenceDate();
    return time - TQMStartOfDayAbsoluteTime(time);
}

// Must pick its period by the same frequencies as offsetIntoPeriod, because
// firstFutureDateInterval adds the offset of one date to the period start of another.
NSTimeInterval startOfPeriod(int32_t frequency, NSDate* date) {
    if (frequency == JKWRepetitionFrequencyHourly)
        return beginningOfHour(date)->timeIntervalSinceReferenceDate();
    if (frequency == JKWRepetitionFrequencyMinutely)
        return beginningOfMinute(date)->timeIntervalSinceReferenceDate();
    return TQMStartOfDayAbsoluteTime(date->timeIntervalSinceReferenceDate());
}

}  // namespace

TQEnumNameTable* TQMRepetitionMethodNameTable() {
    // Built on the first call and kept for the life of the process: leakRef gives up ownership, so
    // the raw pointer stays valid. The names are the text found under the method key, so changing
    // one would stop stored values from being recognised.
    static TQEnumNameTable* const table = [] {
        Ref<TQEnumNameTable> names = make<TQEnumNameTable>(TQMRepetitionMethodNone);
        names->setName_forEnumValue(NS("dont-repeat"), TQMRepetitionMethodNone);
        names->setName_forEnumValue(NS("fixed"), TQMRepetitionMethodFixed);
        names->setName_forEnumValue(NS("start-after-completion"), TQMRepetitionMethodStartAfterCompletion);
        names->setName_forEnumValue(NS("due-after-completion"), TQMRepetitionMethodDueAfterCompletion);
        return names.leakRef();
    }();
    return table;
}

TQMRepetitionMethod TQMRepetitionMethodFromName(NSString* name) {
    return static_cast<TQMRepetitionMethod>(TQMRepetitionMethodNameTable()->enumForName(name));
}

NSString* TQMRepetitionMethodName(int32_t method) { return TQMRepetitionMethodNameTable()->nameForEnum(method); }

NSString* TQMRepetitionRuleDefault() { return NS("FREQ=WEEKLY;INTERVAL=1"); }

int32_t TQMFirstWeekdayIndex() {
    // The preference counts weekdays from 1 and the result from 0, so a stored 2 (Monday) returns
    // 1. The calendar's value also counts from 1 and is shifted the same way.
    int32_t preferred = TQPreference::preferenceForKey(NS("FirstDayOfTheWeek"))->intValue();
    if (preferred >= 1 && preferred <= weekdaysPerWeek)
        return preferred - 1;
    return static_cast<int32_t>(NSCalendar::currentCalendar()->firstWeekday()) - 1;
}

TQMRepetitionMethod TQMRepetitionMethodFromLegacyFlags(bool fixed, uint8_t qualifier) {
    // The fixed flag wins, whatever the qualifier holds. Without it, a qualifier other than 's',
    // including 0, means due after completion.
    if (fixed)
        return TQMRepetitionMethodFixed;
    return qualifier == 's' ? TQMRepetitionMethodStartAfterCompletion : TQMRepetitionMethodDueAfterCompletion;
}

// The outputs get defaults of one week, not fixed and no qualifier before anything is checked, so
// they hold defined values even when the early checks return false. Only frequency and interval
// are carried over; weekdays in the rule are dropped without making the call fail.
bool TQMRepetitionRuleGetLegacyRepetition(NSString* rule, int32_t method, int32_t* outUnit, uint32_t* outCount,
                                          bool* outFixed, uint8_t* outQualifier) {
    *outUnit = TQMRepetitionUnitWeek;
    *outCount = 1;
    *outFixed = false;
    *outQualifier = 0;
    Ref<JKWCalRepetition> parsed = JKWCalRepetition::initWithRRule(rule);
    if (!parsed || method == TQMRepetitionMethodNone)
        return false;
    // Rule frequencies and older units share the same numbers, so the frequency is range-checked
    // and then copied as the unit.
    if (parsed->frequency() < TQMRepetitionUnitMinute || parsed->frequency() > TQMRepetitionUnitYear)
        return false;
    *outCount = static_cast<uint32_t>(parsed->intervalCount());
    *outUnit = parsed->frequency();
    // Count and unit are already filled in at this point, so an unknown method returns false with
    // those two changed.
    switch (method) {
        case TQMRepetitionMethodDueAfterCompletion: return true;
        case TQMRepetitionMethodStartAfterCompletion: *outQualifier = 's'; return true;
        case TQMRepetitionMethodFixed: *outFixed = true; return true;
        default: return false;
    }
}

bool TQMRepetitionRuleFromLegacyRepetition(int32_t unit, uint32_t count, bool fixed, uint8_t qualifier,
                                           Ref<NSString>* outRule, int32_t* outMethod) {
    // The outputs are written only after every check has passed, so a refused call leaves them as
    // they were. The count is limited here, before the cast to int32_t below.
    if (!outRule || !outMethod || count == 0 || count > largestLegacyCount)
        return false;
    if (unit < TQMRepetitionUnitMinute || unit > TQMRepetitionUnitYear)
        return false;
    Ref<JKWCalRepetition> rule =
        JKWCalRepetition::initWithFrequency_interval_end(unit, static_cast<int32_t>(count), nullptr);
    if (!rule)
        return false;
    *outRule = rule->rrule();
    *outMethod = TQMRepetitionMethodFromLegacyFlags(fixed, qualifier);
    return true;
}

Ref<NSNumber> TQMRepetitionRuleFrequencyForKey(NSObject* object, NSString* key) {
    Ref<JKWCalRepetition> rule = storedRule(object, key);
    return rule ? NSNumber::numberWithInt(rule->frequency()) : nullptr;
}

Ref<NSNumber> TQMRepetitionRuleIntervalForKey(NSObject* object, NSString* key) {
    Ref<JKWCalRepetition> rule = storedRule(object, key);
    return rule ? NSNumber::numberWithInt(rule->intervalCount()) : nullptr;
}

Ref<NSNumber> TQMRepetitionRuleFirstWeekday(NSObject* object, NSString* key) {
    Ref<JKWCalRepetition> rule = storedRule(object, key);
    // The first weekday is reported for weekly rules only; other frequencies answer null even if
    // their text parses.
    if (!rule || rule->frequency() != JKWRepetitionFrequencyWeekly)
        return nullptr;
    return NSNumber::numberWithInt(rule->firstWeekday());
}

Ref<NSIndexSet> TQMRepetitionRuleDaysOfTheWeek(NSObject* object, NSString* key) {
    Ref<JKWCalRepetition> rule = storedRule(object, key);
    if (!rule)
        return nullptr;
    Ref<NSArray> days = rule->daysOfTheWeek();
    // No weekdays gives null, not an empty set, so callers must test for null before using the
    // result.
    if (days->count() == 0)
        return nullptr;
    // Rule days go into an index set, which sorts them and merges duplicates: BYDAY=TH,MO gives 1
    // and 4.
    Ref<NSMutableIndexSet> indexes = NSMutableIndexSet::indexSet();
    for (NSUInteger i = 0; i < days->count(); ++i)
        indexes->addIndex(static_cast<NSUInteger>(cast<JKWCalRepetitionDayOfWeek>(days->objectAtIndex(i))->dayOfTheWeek()));
    return indexes;
}

bool TQMRepetitionRuleSetFrequencyForKey(NSObject* object, NSString* key, NSNumber* frequency) {
    if (!object)
        return false;
    // A null number counts as 0. Reading it unsigned turns -1 into 4294967295, so the single
    // comparison with the yearly value refuses negative numbers as well.
    uint32_t value = frequency ? frequency->unsignedIntValue() : 0;
    if (value > JKWRepetitionFrequencyYearly)
        return false;
    Ref<JKWCalRepetition> rule = storedRuleOrDefault(object, key);
    if (!rule)
        return false;
    // Returning early keeps the stored text as it is, with its weekdays. Going on would replace it
    // by a rule holding only frequency and interval.
    if (rule->frequency() == static_cast<int32_t>(value))
        return true;
    // Frequency 0 makes no rule, which clears the key.
    storeRule(object, key,
              JKWCalRepetition::initWithFrequency_interval_end(static_cast<int32_t>(value), rule->intervalCount(), nullptr));
    return true;
}

bool TQMRepetitionRuleSetIntervalForKey(NSObject* object, NSString* key, NSNumber* interval) {
    // Null, zero and negative intervals are refused before the stored rule is read.
    if (!object || !interval || interval->longLongValue() < 1)
        return false;
    Ref<JKWCalRepetition> rule = storedRuleOrDefault(object, key);
    if (!rule)
        return false;
    // The parsed rule is altered in place, so its other fields, such as weekdays, survive the
    // rewrite, unlike after a change of frequency.
    rule->setIntervalCount(interval->intValue());
    storeRule(object, key, rule);
    return true;
}

bool TQMRepetitionRuleSetFirstWeekday(NSObject*, NSString*, NSNumber*) { return false; }

bool TQMRepetitionRuleSetDaysOfTheWeek(NSObject* object, NSString* key, NSIndexSet* weekdays) {
    if (!object)
        return false;
    Ref<JKWCalRepetition> rule = storedRuleOrDefault(object, key);
    if (!rule)
        return false;
    // A null or empty set means "remove the weekdays". It skips the range, method and frequency
    // checks below, so weekdays can be cleared from a rule that could not be given any.
    bool hasWeekdays = weekdays && weekdays->count() > 0;
    // Checking the largest index covers the whole set: {1, 7} is refused because 7 is not below 7.
    if (hasWeekdays && weekdays->lastIndex() >= static_cast<NSUInteger>(weekdaysPerWeek))
        return false;
    // Only tasks are asked for their repetition method; an object of another class goes straight
    // to the frequency check.
    if (hasWeekdays && object->isKindOfClass(TQMTask::classObject())) {
        id method = object->valueForKey(TQMRepetitionMethodStringKey);
        if (TQMRepetitionMethodFromName(cast<NSString>(method)) != TQMRepetitionMethodFixed)
            return false;
    }
    if (hasWeekdays && rule->frequency() != JKWRepetitionFrequencyWeekly)
        return false;
    // A first weekday of -1 means the rule names none, and the user's setting fills it in. One
    // already in the rule is kept.
    int32_t firstWeekday = rule->firstWeekday() == -1 ? TQMFirstWeekdayIndex() : rule->firstWeekday();
    Ref<NSMutableArray> days = NSMutableArray::array();
    // Walks the set in ascending order until NSNotFound marks its end.
    if (hasWeekdays)
        for (NSUInteger day = weekdays->firstIndex(); day != NSNotFound; day = weekdays->indexGreaterThanIndex(day))
            days->addObject(JKWCalRepetitionDayOfWeek::dayOfWeek(static_cast<int32_t>(day)));
    // The new rule takes over frequency, interval and first weekday. The remaining fields and the
    // end are passed as null, so they do not carry over from the old rule.
    Ref<JKWCalRepetition> changed =
        JKWCalRepetition::initWithFrequency_interval_daysOfTheWeek_firstWeekday_daysOfTheMonth_monthsOfTheYear_weeksOfTheYear_daysOfTheYear_setPositions_end(
            rule->frequency(), rule->intervalCount(), days, firstWeekday, nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr);
    if (!changed)
        return false;
    storeRule(object, key, changed);
    return true;
}

bool TQMRepetitionRuleIsSupported(NSString* rule) {
    if (isEmpty(rule))
        return false;
    // Parsing is not enough: a rule such as FREQ=DAILY;COUNT=4 is refused by the support check.
    Ref<JKWCalRepetition> parsed = JKWCalRepetition::initWithRRule(rule);
    return parsed && isRuleSupportedByVornix(parsed);
}

namespace {

// The rule, read once, when the task model can use it; null otherwise, with one log line.
Ref<JKWCalRepetition> usableRule(NSString* rule) {
    Ref<JKWCalRepetition> parsed = isEmpty(rule) ? nullptr : JKWCalRepetition::initWithRRule(rule);
    if (parsed && isRuleSupportedByVornix(parsed))
        return parsed;
    logUnusableRule(rule);
    return nullptr;
}

NSTimeInterval nextDateInterval(JKWCalRepetition* rule, NSTimeInterval base) {
    // This changes the caller's rule object. The start date has to be set before the instances are
    // asked for, since they are counted from it.
    rule->setStartDate(NSDate::dateWithTimeIntervalSinceReferenceDate(base));
    // The first instance belongs to the start itself, so the result is the one after it: a MO,TH
    // rule started on Monday 5 January 2015 gives Thursday the 8th.
    JKWRepetitionInstance next = rule->nextRepetitionInstance(rule->firstRepetitionInstance());
    // An instance with day 0 means there is no next one, and the base is returned unchanged.
    Ref<NSDate> date = next.day != 0 ? JKWCalRepetition::dateForInstance(next) : nullptr;
    return date ? date->timeIntervalSinceReferenceDate() : base;
}

NSTimeInterval firstFutureDateInterval(JKWCalRepetition* rule, int32_t method, NSDate* previousDate,
                                       NSDate* completionDate) {
    NSTimeInterval base = previousDate->timeIntervalSinceReferenceDate();
    // Fixed repetitions step from the previous date and ignore the completion. Other methods take
    // the completion's period and the previous date's time within it: completed on the 20th at
    // 22:10 and previously dated 09:30, a daily rule has its base on the 20th at 09:30.
    if (method != TQMRepetitionMethodFixed) {
        const int32_t frequency = rule->frequency();
        base = startOfPeriod(frequency, completionDate);
        // This compares pointers, not times. Passing the same object twice says there was no
        // earlier date; two separate objects holding equal times still add the offset.
        if (previousDate != completionDate)
            base += offsetIntoPeriod(frequency, previousDate);
    }
    return nextDateInterval(rule, base);
}

}  // namespace

NSTimeInterval TQMRepetitionRuleNextDateInterval(NSString* rule, NSTimeInterval base) {
    Ref<JKWCalRepetition> parsed = usableRule(rule);
    return parsed ? nextDateInterval(parsed.get(), base) : base;
}

NSTimeInterval TQMRepetitionRuleCalculateFirstFutureDateIntervalGivenDates(NSString* rule, int32_t method,
                                                                          NSDate* previousDate,
                                                                          NSDate* completionDate) {
    // previousDate must not be null, as it is read whether or not the rule is usable.
    Ref<JKWCalRepetition> parsed = usableRule(rule);
    return parsed ? firstFutureDateInterval(parsed.get(), method, previousDate, completionDate)
                  : previousDate->timeIntervalSinceReferenceDate();
}

NSTimeInterval TQMRepetitionRuleCalculateFirstFutureDateIntervalGivenRule(JKWCalRepetition* rule, int32_t method,
                                                                         NSDate* previousDate,
                                                                         NSDate* completionDate) {
    if (!rule || !isRuleSupportedByVornix(rule)) {
        // The text returned by rrule() lives until the end of this statement, so the raw pointer
        // stays valid during the log call.
        logUnusableRule(rule ? rule->rrule().get() : nullptr);
        return previousDate->timeIntervalSinceReferenceDate();
    }
    return firstFutureDateInterval(rule, method, previousDate, completionDate);
}

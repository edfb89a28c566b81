#pragma once
// An action repeats by two stored strings: its rule (RRULE text without the "RRULE:" prefix,
// under "repetitionRuleString") and its method (a name, under "repetitionMethodString"). These
// functions read, rewrite and test those strings and step a repeating action's dates. None
// keeps a rule object: each parses the stored text and stores the changed rule's text.
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSIndexSet.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSString.h"

class JKWCalRepetition;
class TQEnumNameTable;

enum TQMRepetitionMethod : int32_t {
    TQMRepetitionMethodNone = 0,
    TQMRepetitionMethodFixed = 1,
    TQMRepetitionMethodStartAfterCompletion = 2,
    TQMRepetitionMethodDueAfterCompletion = 3,
};

TQEnumNameTable* TQMRepetitionMethodNameTable();
// 0 for null or an unknown name.
TQMRepetitionMethod TQMRepetitionMethodFromName(NSString* name);
// Raises NSInvalidArgumentException for a value outside 0 to 3.
NSString* TQMRepetitionMethodName(int32_t method);
// "FREQ=WEEKLY;INTERVAL=1".
NSString* TQMRepetitionRuleDefault();
// The user's first weekday, 0 (Sunday) to 6: the preference "FirstDayOfTheWeek" (1 to 7), or the
// calendar's when the preference holds no weekday.
int32_t TQMFirstWeekdayIndex();

// The method stood for by an older interval string's fixed flag and qualifier.
TQMRepetitionMethod TQMRepetitionMethodFromLegacyFlags(bool fixed, uint8_t qualifier);
// Conversions between a rule and method and the fields of an older interval string; false when
// one side cannot express the other.
[[nodiscard]] bool TQMRepetitionRuleGetLegacyRepetition(NSString* rule, int32_t method, int32_t* outUnit,
                                                        uint32_t* outCount, bool* outFixed, uint8_t* outQualifier);
[[nodiscard]] bool TQMRepetitionRuleFromLegacyRepetition(int32_t unit, uint32_t count, bool fixed, uint8_t qualifier,
                                                         Ref<NSString>* outRule, int32_t* outMethod);

// Fields of the rule stored under the key; null when it is missing or unreadable.
Ref<NSNumber> TQMRepetitionRuleFrequencyForKey(NSObject* object, NSString* key);
Ref<NSNumber> TQMRepetitionRuleIntervalForKey(NSObject* object, NSString* key);
// Null unless the rule is weekly; -1 when it names no first weekday.
Ref<NSNumber> TQMRepetitionRuleFirstWeekday(NSObject* object, NSString* key);
// Weekdays 0 to 6; null when the rule names none.
Ref<NSIndexSet> TQMRepetitionRuleDaysOfTheWeek(NSObject* object, NSString* key);
// Setters start from the default rule when none is stored; false when nothing could be stored.
bool TQMRepetitionRuleSetFrequencyForKey(NSObject* object, NSString* key, NSNumber* frequency);
bool TQMRepetitionRuleSetIntervalForKey(NSObject* object, NSString* key, NSNumber* interval);
// The first weekday follows the user's setting: always false.
bool TQMRepetitionRuleSetFirstWeekday(NSObject* object, NSString* key, NSNumber* weekday);
// Weekdays belong to weekly rules of fixed repetitions only; an index outside 0 to 6 is refused.
bool TQMRepetitionRuleSetDaysOfTheWeek(NSObject* object, NSString* key, NSIndexSet* weekdays);

bool TQMRepetitionRuleIsSupported(NSString* rule);
// One step of the rule from the base (seconds since the reference date, seconds dropped); the
// base itself, with one log line, for a rule the task model cannot use.
NSTimeInterval TQMRepetitionRuleNextDateInterval(NSString* rule, NSTimeInterval base);
// The next date of a repeating action from the date it counts from and its completion date. For
// the methods that count from completion the step starts from the completion's day (hour, for
// hourly rules; minute, for minutely) at the previous date's time within it; pass the same value
// for both dates when the action had no date to count from.
NSTimeInterval TQMRepetitionRuleCalculateFirstFutureDateIntervalGivenDates(NSString* rule, int32_t method,
                                                                          NSDate* previousDate,
                                                                          NSDate* completionDate);
// The same for a rule already read, as an editor holds it; its start date is set to the base.
NSTimeInterval TQMRepetitionRuleCalculateFirstFutureDateIntervalGivenRule(JKWCalRepetition* rule, int32_t method,
                                                                         NSDate* previousDate,
                                                                         NSDate* completionDate);

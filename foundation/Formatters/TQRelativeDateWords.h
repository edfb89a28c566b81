#pragma once
// The word tables of the relative date parser, made once from the English words, each looked
// up in the main bundle's "TQDateProcessing" strings and normalized in the locale current then.
#include <vector>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSString.h"

class TQRegularExpression;

struct TQRelativeDateWordRow {
    NSInteger unit;
    NSInteger amount;
    NSInteger modifier;
    bool timeSpecific;
    bool keepsMonth;
    bool keepsDay;
};

template <class Value>
struct TQRelativeDateWord {
    Ref<NSString> word;
    Value value;
};

struct TQRelativeDateWords {
    // "tomorrow", "next month"...: longest first where one word begins another.
    std::vector<TQRelativeDateWord<TQRelativeDateWordRow>> relativeWords;
    // "this week"... to the template of a modifier and a weekday name, in descending order.
    std::vector<TQRelativeDateWord<Ref<NSString>>> weekWords;
    // "h", "days"... to unit codes, in descending order.
    std::vector<TQRelativeDateWord<NSInteger>> unitWords;
    // "+", "next"... to modifier values, in the table's order.
    std::vector<TQRelativeDateWord<NSInteger>> modifierWords;
    // The English names, Sunday first, understood in every locale.
    Ref<NSArray> englishWeekdays;
    Ref<NSArray> englishShortdays;
    // A number followed by a word of hours, with or without a blank between ("+3h", "3 hours"):
    // such a text keeps the time it computed.
    Ref<TQRegularExpression> hoursPattern;
};

const TQRelativeDateWords& TQRelativeDateWordTables();

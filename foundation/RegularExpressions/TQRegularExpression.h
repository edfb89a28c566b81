#pragma once
// The foundation library's own regular-expression engine. A pattern of UTF-16 characters is
// compiled once into a program of states and run by a backtracking matcher over a character
// scanner. The syntax is small: alternation "|", groups "( )", the repetitions "*", "+" and "?"
// with lazy forms "*?", "+?" and "??", sets "[...]" and "[^...]", the escapes \d \D \s \S \w \W
// \n \r \t (a backslash before any other character makes it literal), "." and the line anchors
// "^" and "$", whose line ends include carriage returns. There are no counted repetitions, back
// references or case folding.
//
// An expression never changes after it is made, so one may be shared between threads, each
// with its own scanner and match.
#include <optional>

#include "foundation/Base/TQObject.h"
#include "foundation/RegularExpressions/TQRegularExpressionProgram.h"

class TQCharacterScanner;
class TQRegularExpressionMatch;

class TQRegularExpression : public TQObject {
    VORN_DECLARE_CLASS(TQRegularExpression)
public:
    TQRegularExpression() = default;

    // Null for a null or empty pattern, for every syntax error and for a pattern beyond the
    // limits (4095 groups, nesting ten deep, 65536 program words). The pattern ends at its first
    // 0 character.
    [[nodiscard]] static Ref<TQRegularExpression> initWithCharacters(const unichar* pattern);
    // The same for the string's characters; the expression keeps a copy of the pattern.
    [[nodiscard]] static Ref<TQRegularExpression> initWithString(NSString* pattern);

    NSUInteger subexpressionCount() const { return _subExpressionCount; }
    NSString* patternString() const { return _patternString; }

    Ref<TQRegularExpressionMatch> matchInString(NSString* string);
    // The first match from the range's location; null also when that match ends beyond the
    // range (the search runs on to the end of the string).
    Ref<TQRegularExpressionMatch> matchInString_range(NSString* string, NSRange range);
    // The first match from the scanner's location; the scanner then stands at its end.
    Ref<TQRegularExpressionMatch> matchInScanner(TQCharacterScanner* scanner);
    bool hasMatchInString(NSString* string);
    bool hasMatchInScanner(TQCharacterScanner* scanner);

    // The literal every match starts with when the pattern has one alternative beginning with
    // one; null otherwise.
    Ref<NSString> prefixString();
    // Whether the pattern is that literal followed by ".*".
    bool isPrefixOnly();

    // The program listing, one state a line.
    Ref<NSString> description() override;
    Ref<NSMutableDictionary> debugDictionary() override;

    // Searches from the scanner's location, recording into the match when one is given.
    bool findMatch_withScanner(TQRegularExpressionMatch* match, TQCharacterScanner* scanner);

private:
    void findOptimizations(int flags);
    Ref<NSString> descriptionOfState(uint32_t state) const;

    Ref<NSString> _patternString;
    // A character every match begins with, or 0; a line feed when matchStartsLine is set.
    unichar _startCharacter = 0;
    bool _matchStartsLine = false;
    // A literal every match contains: the index of its string, or none.
    std::optional<uint32_t> _matchString;
    NSUInteger _subExpressionCount = 0;
    TQRegularExpressionProgram _program;
};

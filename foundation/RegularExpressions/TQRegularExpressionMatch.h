#pragma once
// One match of a regular expression in a scanner: the range of the whole match, the range of
// each group, and the way on to the next match. Locations are absolute positions in the
// scanner's input; a group's location or length of 0xFFFFFFFF was not recorded.
//
// A match keeps a rewind mark on the scanner at its start, so that its text can be read again.
// After an empty match the scanner stands where the match began: a caller that walks all
// matches steps past an empty one itself.
#include <vector>

#include "foundation/Base/TQObject.h"

class TQCharacterScanner;
class TQRegularExpression;

class TQRegularExpressionMatch : public TQObject {
    VORN_DECLARE_CLASS(TQRegularExpressionMatch)
public:
    TQRegularExpressionMatch() = default;

    // Null when the expression finds nothing from the scanner's location.
    [[nodiscard]] static Ref<TQRegularExpressionMatch> initWithExpression_inScanner(TQRegularExpression* expression,
                                                                      TQCharacterScanner* scanner);

    NSRange matchRange() const { return _matchRange; }
    Ref<NSString> matchString();
    // The index must be below the expression's subexpressionCount; NSRangeException otherwise.
    NSRange rangeOfSubexpressionAtIndex(NSUInteger index) const;
    // Null when the group's range was not recorded.
    Ref<NSString> subexpressionAtIndex(NSUInteger index);
    // Searches again from the scanner's location into this object.
    bool findNextMatch();
    // A new match from the scanner's location, or null.
    Ref<TQRegularExpressionMatch> nextMatch();

    // "Match:4-6(4-5,5-5)": the first and last positions of the match and of each group.
    Ref<NSString> description() override;

    // For the matcher.
    std::vector<NSRange>& subExpressionMatches() { return _subExpressionMatches; }
    void setMatchRange(NSRange range) { _matchRange = range; }

private:
    Ref<NSString> textInRange(NSRange range);
    void checkIndex(NSUInteger index, const char* operation) const;

    Ref<TQRegularExpression> _expression;
    Ref<TQCharacterScanner> _scanner;
    std::vector<NSRange> _subExpressionMatches;
    NSRange _matchRange;
};

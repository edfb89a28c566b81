/*
 * Runs a search through the expression, keeps the ranges it recorded and reads text back from the
 * scanner when asked. The group ranges are sized before the search, since they are filled in by
 * index. Every read of text moves the shared scanner and puts it back, because the scanner's
 * location is also where the next search begins.
 */
#include "foundation/RegularExpressions/TQRegularExpressionMatch.h"

#include "foundation/DataStructures/TQCharacterScanner.h"
#include "foundation/RegularExpressions/TQRegularExpression.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableString.h"

VORN_DEFINE_CLASS(TQRegularExpressionMatch, TQObject)

namespace {

constexpr NSUInteger kUnrecorded = UINT32_MAX;

}  // namespace

Ref<TQRegularExpressionMatch> TQRegularExpressionMatch::initWithExpression_inScanner(TQRegularExpression* expression,
                                                                                     TQCharacterScanner* scanner) {
    if (!expression || !scanner)
        return nullptr;
    auto match = make<TQRegularExpressionMatch>();
    match->_expression = expression;
    match->_scanner = scanner;
    match->_subExpressionMatches.assign(expression->subexpressionCount(), NSMakeRange(kUnrecorded, kUnrecorded));
    if (!expression->findMatch_withScanner(match, scanner))
        return nullptr;
    return match;
}

Ref<NSString> TQRegularExpressionMatch::textInRange(NSRange range) {
    // The location is saved and restored around the read, so asking for text between two searches
    // does not change where the second one starts.
    NSUInteger location = _scanner->scanLocation();
    _scanner->setScanLocation(range.location);
    Ref<NSString> text = _scanner->readCharacterCount(range.length);
    _scanner->setScanLocation(location);
    return text;
}

Ref<NSString> TQRegularExpressionMatch::matchString() { return textInRange(_matchRange); }

void TQRegularExpressionMatch::checkIndex(NSUInteger index, const char* operation) const {
    if (index >= _subExpressionMatches.size())
        NSException::raise_format(NSRangeException, NS("-[%s %s]: index %lu beyond the %lu groups of the expression"),
                                  "TQRegularExpressionMatch", operation, index,
                                  NSUIntegerFromSize(_subExpressionMatches.size()));
}

NSRange TQRegularExpressionMatch::rangeOfSubexpressionAtIndex(NSUInteger index) const {
    checkIndex(index, "rangeOfSubexpressionAtIndex:");
    return _subExpressionMatches[index];
}

Ref<NSString> TQRegularExpressionMatch::subexpressionAtIndex(NSUInteger index) {
    checkIndex(index, "subexpressionAtIndex:");
    NSRange range = _subExpressionMatches[index];
    // A group that took no part in the match has no text and gives null. A group that matched
    // nothing has a recorded location and length 0, and is still read.
    if (range.location == kUnrecorded || range.length == kUnrecorded)
        return nullptr;
    return textInRange(range);
}

bool TQRegularExpressionMatch::findNextMatch() {
    if (!_expression->findMatch_withScanner(this, _scanner))
        return false;
    // A successful search that records groups leaves another rewind mark at its start. Dropping
    // one per further match keeps marks from piling up during a long walk.
    _scanner->discardRewindMark();
    return true;
}

Ref<TQRegularExpressionMatch> TQRegularExpressionMatch::nextMatch() {
    Ref<TQRegularExpressionMatch> next = initWithExpression_inScanner(_expression, _scanner);
    if (next)
        _scanner->discardRewindMark();
    return next;
}

Ref<NSString> TQRegularExpressionMatch::description() {
    auto text = NSMutableString::string();
    bool hasGroups = !_subExpressionMatches.empty();
    // The end printed is the last position inside the range: location 4 with length 3 gives "4-6",
    // and an empty range at 5 gives "5-4".
    text->appendFormat(NS("Match:%lu-%lu%C"), _matchRange.location, _matchRange.location + _matchRange.length - 1,
                       unichar(hasGroups ? u'(' : u' '));
    for (size_t i = 0; i < _subExpressionMatches.size(); ++i) {
        NSRange group = _subExpressionMatches[i];
        text->appendFormat(NS("%lu-%lu%C"), group.location, group.location + group.length - 1,
                           unichar(i + 1 < _subExpressionMatches.size() ? u',' : u')'));
    }
    return text;
}

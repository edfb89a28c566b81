/*
 * Turns a pattern into a compiled program and runs searches with it. Creation compiles the
 * pattern, takes over the program and then derives search shortcuts from its states, so the
 * program has to be in place before findOptimizations runs. The yes-or-no searches call
 * findMatch_withScanner without a match, while those that return one go through matchInScanner.
 * Searches only read the program and the shortcuts; the prefix calls and the listing read the same
 * states back.
 */
#include "foundation/RegularExpressions/TQRegularExpression.h"

#include <string>

#include "foundation/DataStructures/TQStringScanner.h"
#include "foundation/RegularExpressions/TQRegularExpressionCompiler.h"
#include "foundation/RegularExpressions/TQRegularExpressionMatch.h"
#include "foundation/RegularExpressions/TQRegularExpressionMatcher.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/Foundation/RangeCheck.h"

VORN_DEFINE_CLASS(TQRegularExpression, TQObject)

namespace {

using State = TQRegularExpressionState;
using Program = TQRegularExpressionProgram;

// Texts up to this long are copied to the stack for a yes-or-no search.
constexpr NSUInteger kStackBufferCharacters = 8192;

// The view runs to the first 0, which suits the program's strings because the compiler ends each
// of them with one.
std::u16string_view stringAt(const unichar* characters) { return std::u16string_view(characters); }

}  // namespace

Ref<TQRegularExpression> TQRegularExpression::initWithCharacters(const unichar* pattern) {
    std::optional<TQRegularExpressionCompilation> compiled = TQRegularExpressionCompiler::compile(pattern);
    if (!compiled)
        return nullptr;
    auto expression = make<TQRegularExpression>();
    expression->_program = std::move(compiled->program);
    expression->_subExpressionCount = compiled->groupCount;
    expression->findOptimizations(compiled->flags);
    return expression;
}

Ref<TQRegularExpression> TQRegularExpression::initWithString(NSString* pattern) {
    if (!pattern)
        return nullptr;
    // The copy supplies the terminating 0 that the compiler reads up to; a string view does not
    // promise one.
    std::u16string characters(pattern->characters());
    Ref<TQRegularExpression> expression = initWithCharacters(characters.c_str());
    if (expression)
        expression->_patternString = NSString::stringWithString(pattern);
    return expression;
}

// Reads the shortcuts off the top-level chain, where state 0 is the first alternative's branch and
// its operand is the first piece. For "abc" the start character becomes "a"; for "x*abc" there is
// none, but "abc" becomes the required literal.
void TQRegularExpression::findOptimizations(int flags) {
    _startCharacter = 0;
    _matchStartsLine = false;
    _matchString.reset();
    uint32_t next = _program.next(0);
    // With a second alternative, the first branch leads to another branch instead of End. What the
    // first one begins with then says nothing about the others, so the shortcuts stay off.
    if (next == Program::kNoState || _program.kind(next) != State::End)
        return;
    uint32_t state = Program::operand(0);
    if (_program.kind(state) == State::ExactlyString) {
        _startCharacter = _program.string(state)[0];
    } else if (_program.kind(state) == State::StartOfLine) {
        _startCharacter = u'\n';
        _matchStartsLine = true;
    }
    // The flag means that the pattern begins with a "*" or "?" repetition, so no start character
    // was found above and a required literal is sought instead.
    if (!(flags & TQRegularExpressionCompiler::kRepetitionStart))
        return;
    size_t longest = 0;
    // The next links pass over the operands of branches and repetitions, so a literal that may be
    // absent is not taken: "a*b?cd" yields "cd", not "b".
    for (; state != Program::kNoState; state = _program.next(state)) {
        if (_program.kind(state) != State::ExactlyString)
            continue;
        size_t length = stringAt(_program.string(state)).size();
        // Of two literals of equal length the later one wins.
        if (length >= longest) {
            longest = length;
            _matchString = _program.words[state + 1];
        }
    }
}

// Without a match this is a yes-or-no search, and the matcher gets no place to record groups. With
// one, the matcher is handed its group storage directly, and the overall range is set only on
// success.
bool TQRegularExpression::findMatch_withScanner(TQRegularExpressionMatch* match, TQCharacterScanner* scanner) {
    if (!scanner)
        return false;
    TQRegularExpressionSearch search{&_program, _startCharacter, _matchStartsLine};
    TQRegularExpressionMatcher matcher(search, scanner, match ? &match->subExpressionMatches() : nullptr);
    NSRange range;
    if (!matcher.findMatch(&range))
        return false;
    if (match)
        match->setMatchRange(range);
    return true;
}

Ref<TQRegularExpressionMatch> TQRegularExpression::matchInString(NSString* string) {
    return string ? matchInString_range(string, NSMakeRange(0, string->length())) : nullptr;
}

// The range's end limits the result, not the search. With "a+" on "aaa" and the range {0, 2}, the
// match found is {0, 3}; its end 3 lies beyond 2, so the answer is null and not the shorter {0,
// 2}.
Ref<TQRegularExpressionMatch> TQRegularExpression::matchInString_range(NSString* string, NSRange range) {
    if (!string)
        return nullptr;
    NSCheckRange(this, "matchInString:range:", range, string->length());
    auto scanner = make<TQStringScanner>(string);
    if (range.location != 0) {
        scanner->setRewindMark();
        scanner->setScanLocation(range.location);
    }
    Ref<TQRegularExpressionMatch> match = matchInScanner(scanner);
    if (!match || NSMaxRange(match->matchRange()) > NSMaxRange(range))
        return nullptr;
    return match;
}

Ref<TQRegularExpressionMatch> TQRegularExpression::matchInScanner(TQCharacterScanner* scanner) {
    return TQRegularExpressionMatch::initWithExpression_inScanner(this, scanner);
}

bool TQRegularExpression::hasMatchInString(NSString* string) {
    if (!string)
        return false;
    std::u16string_view text = string->characters();
    // A text without the required literal is settled here, before any copying or matching.
    if (_matchString && text.find(stringAt(&_program.strings[*_matchString])) == std::u16string_view::npos)
        return false;
    NSUInteger length = string->length();
    unichar stackBuffer[kStackBufferCharacters];
    // Exactly 8192 characters still fit on the stack; from 8193 on the buffer is allocated.
    bool onHeap = length > kStackBufferCharacters;
    unichar* buffer = onHeap ? new unichar[length] : stackBuffer;
    std::copy(text.begin(), text.end(), buffer);
    // The scanner dies before the stack buffer; it frees a heap buffer itself.
    auto scanner = make<TQStringScanner>();
    scanner->fetchMoreDataFromCharacters_length_offset_freeWhenDone(buffer, length, 0, onHeap);
    return findMatch_withScanner(nullptr, scanner);
}

bool TQRegularExpression::hasMatchInScanner(TQCharacterScanner* scanner) { return findMatch_withScanner(nullptr, scanner); }

// Gives "ab" for "abc*", because the compiler splits off the repeated "c". It gives null for
// "a|b", which has two branches, and for "a*", whose first state is a repetition.
Ref<NSString> TQRegularExpression::prefixString() {
    uint32_t next = _program.next(0);
    uint32_t first = Program::operand(0);
    if (next == Program::kNoState || _program.kind(next) != State::End ||
        _program.kind(first) != State::ExactlyString)
        return nullptr;
    return make<NSString>(std::u16string(stringAt(_program.string(first))));
}

// Compares the pattern's text, so an expression made directly by initWithCharacters, which keeps
// no pattern string, answers false.
bool TQRegularExpression::isPrefixOnly() {
    Ref<NSString> prefix = prefixString();
    return prefix && _patternString && _patternString->isEqualToString(prefix->stringByAppendingString(NS(".*")));
}

Ref<NSString> TQRegularExpression::descriptionOfState(uint32_t state) const {
    // Indexed by the numeric value of the kind, so the order here has to follow the State
    // enumeration. Open and Close are handled separately because their text carries a group
    // number.
    static NSString* const names[] = {
        NS("End"),         NS("StartOfLine"),   NS("EndOfLine"),          NS("AnyCharacter"),
        NS("AnyOfString"), NS("AnyButString"),  NS("Branch"),             NS("ReverseBranch"),
        NS("Back"),        NS("ExactlyString"), NS("Nothing"),            NS("ZeroOrMore"),
        NS("ZeroOrMore(Greedy)"), NS("OneOrMore"), NS("OneOrMore(Greedy)"),
    };
    State kind = _program.kind(state);
    if (kind == State::Open)
        return NSString::stringWithFormat(NS("Open#%d"), _program.group(state));
    if (kind == State::Close)
        return NSString::stringWithFormat(NS("Close#%d"), _program.group(state));
    if (size_t(kind) < std::size(names))
        return names[size_t(kind)];
    return NS("***Corrupted***");
}

// Steps by the size of each state rather than along the links, so the operands of branches and
// repetitions are listed too.
Ref<NSString> TQRegularExpression::description() {
    auto listing = NSMutableString::string();
    for (uint32_t state = 0; state < _program.words.size(); state += _program.wordsOf(state)) {
        listing->appendFormat(NS("%2d:%@"), state, descriptionOfState(state));
        uint32_t next = _program.next(state);
        // A 0 stands for no successor. It cannot be mistaken for a link, since loops lead back to
        // pieces and these start at state 1 or later.
        listing->appendFormat(NS("(%d)"), next == Program::kNoState ? 0 : next);
        if (Program::hasStringOperand(_program.kind(state)))
            listing->appendCharacters(stringAt(_program.string(state)));
        listing->appendString(NS("\n"));
        if (_program.kind(state) == State::End)
            break;
    }
    if (_startCharacter)
        listing->appendFormat(NS("Starts with '%C' "), _startCharacter);
    if (_matchStartsLine)
        listing->appendString(NS("anchored "));
    if (_matchString)
        listing->appendFormat(NS("must have \"%@\""),
                              make<NSString>(std::u16string(stringAt(&_program.strings[*_matchString]))));
    listing->appendString(NS("\n"));
    return listing;
}

Ref<NSMutableDictionary> TQRegularExpression::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    if (_patternString)
        dictionary->setObject_forKey(_patternString, NS("patternString"));
    return dictionary;
}

/*
 * Translates a pattern into a program by recursive descent: alternatives consist of branches,
 * branches of pieces, and a piece is an atom with an optional repetition. The same parse runs
 * twice, first without an output to count words and string characters, then with a program sized
 * from those counts. Position and counters must advance alike in both runs, so that state numbers
 * agree; only access to the program's contents depends on writing(). States are joined by relative
 * links, and kFailed carries a syntax error up through the callers.
 */
#include "foundation/RegularExpressions/TQRegularExpressionCompiler.h"

#include <algorithm>
#include <string_view>

namespace {

// These characters end a literal run. Each has its own case in compileAtom, which guarantees that
// a run reaching the default case has at least one character. "]" and "-" are missing, so outside
// a set they are literals.
constexpr std::u16string_view kMetacharacters = u"^$.[()|?+*\\";

bool isMetacharacter(unichar character) { return kMetacharacters.find(character) != std::u16string_view::npos; }

bool isRepetition(unichar character) { return character == u'*' || character == u'+' || character == u'?'; }

// The escapes \d, \s and \w use these tables with AnyOfString; \D, \S and \W use the same ones
// with AnyButString.
constexpr std::u16string_view kDigits = u"0123456789";
constexpr std::u16string_view kSpaces = u" \t\n\r";
constexpr std::u16string_view kWordCharacters = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";

}  // namespace

std::optional<TQRegularExpressionCompilation> TQRegularExpressionCompiler::compile(const unichar* pattern) {
    if (!pattern || pattern[0] == 0)
        return std::nullopt;
    TQRegularExpressionCompilation compilation;
    TQRegularExpressionCompiler counter(pattern, nullptr);
    // The limit is tested on the count, before storage for the program is allocated.
    if (counter.compileAlternatives(false, &compilation.flags) == kFailed ||
        counter._wordCount > TQRegularExpressionProgram::kMaximumWords)
        return std::nullopt;

    TQRegularExpressionProgram& program = compilation.program;
    // The full size is needed from the start, because insert moves words up by one within this
    // storage.
    program.words.assign(counter._wordCount, 0);
    program.strings.assign(size_t(counter._stringCount) + 1, 0);
    TQRegularExpressionCompiler writer(pattern, &program);
    if (writer.compileAlternatives(false, &compilation.flags) == kFailed)
        return std::nullopt;
    compilation.groupCount = writer._groupCount;
    return compilation;
}

// Lays out a group as Open, its branches and Close, or the whole pattern as its branches and End,
// and returns the first state. kHasWidth survives only if every alternative has it, so "(a|b*)"
// lacks it, whereas a single alternative starting with a repetition is enough for
// kRepetitionStart.
uint32_t TQRegularExpressionCompiler::compileAlternatives(bool parenthesized, int* flags) {
    *flags = kHasWidth;
    size_t start = _position;
    uint32_t open = kFailed;
    if (parenthesized) {
        if (_groupCount >= kMaximumGroups || _openGroupDepth >= kMaximumNesting)
            return kFailed;
        // Groups are numbered from 0 in the order of their opening parentheses; the stack gives
        // the matching Close the same number.
        uint32_t number = _groupCount++;
        open = emit(State::Open, number);
        _openGroups[_openGroupDepth++] = number;
    }
    int branchFlags = 0;
    uint32_t branch = compileBranch(&branchFlags);
    if (branch == kFailed)
        return kFailed;
    uint32_t first = parenthesized ? open : branch;
    if (parenthesized)
        linkTail(open, branch);
    auto takeFlags = [&] {
        if (!(branchFlags & kHasWidth))
            *flags &= ~kHasWidth;
        *flags |= branchFlags & kRepetitionStart;
    };
    takeFlags();
    // Each alternative's branch leads to the next one's; linking from the last one keeps long
    // lists of alternatives linear.
    uint32_t lastBranch = branch;
    while (current() == u'|') {
        ++_position;
        branch = compileBranch(&branchFlags);
        if (branch == kFailed)
            return kFailed;
        linkTail(lastBranch, branch);
        lastBranch = branch;
        takeFlags();
    }
    // Nothing was read, as in "()" or a pattern that starts with ")". An empty alternative next to
    // a "|" is accepted, so "(|a)" compiles.
    if (_position == start)
        return kFailed;
    uint32_t ender = parenthesized ? emit(State::Close, _openGroups[--_openGroupDepth]) : emit(State::End);
    linkTail(lastBranch, ender);
    if (writing()) {
        // The last piece of each alternative leads to the same ender, so matching goes on there
        // whichever one was taken. The walk also passes Open and the ender, which
        // linkBranchOperandTail ignores.
        for (uint32_t state = first; state != TQRegularExpressionProgram::kNoState; state = _output->next(state))
            linkBranchOperandTail(state, ender);
    }
    // compileBranch stops at any ")", so the stray one in "a)" is rejected here, as is the missing
    // one in "(a".
    if (parenthesized) {
        if (current() != u')')
            return kFailed;
        ++_position;
    } else if (current() != 0) {
        return kFailed;
    }
    return first;
}

// Chains pieces up to a "|", a ")" or the end, and leaves that character to the caller. Any piece
// with width gives the branch width, but only the first piece can pass on kRepetitionStart.
uint32_t TQRegularExpressionCompiler::compileBranch(int* flags) {
    *flags = 0;
    uint32_t branch = emit(State::Branch);
    uint32_t chain = kFailed;
    while (current() != 0 && current() != u'|' && current() != u')') {
        int pieceFlags = 0;
        uint32_t latest = compilePiece(&pieceFlags);
        if (latest == kFailed)
            return kFailed;
        *flags |= pieceFlags & kHasWidth;
        if (chain == kFailed)
            *flags |= pieceFlags & kRepetitionStart;
        else
            linkTail(chain, latest);
        chain = latest;
    }
    // A branch finds its operand by position, so an empty alternative needs a state there.
    if (chain == kFailed)
        emit(State::Nothing);
    return branch;
}

// The atom is already emitted when its repetition is read. A state that belongs in front is
// therefore put in with insert, and the piece's number then denotes that new state.
uint32_t TQRegularExpressionCompiler::compilePiece(int* flags) {
    int atomFlags = 0;
    uint32_t piece = compileAtom(&atomFlags);
    if (piece == kFailed)
        return kFailed;
    unichar operation = current();
    if (!isRepetition(operation)) {
        *flags = atomFlags;
        return piece;
    }
    // An operand that can match nothing, as in "(a*)*" or "^*", could repeat without ever
    // advancing. With "?" it is tried at most once, so that is allowed.
    if (!(atomFlags & kHasWidth) && operation != u'?')
        return kFailed;
    ++_position;
    bool lazy = current() == u'?';
    if (lazy)
        ++_position;
    State branchKind = lazy ? State::ReverseBranch : State::Branch;
    bool simple = atomFlags & kSimple;
    *flags = operation == u'+' ? kHasWidth : kRepetitionStart;

    if (operation == u'*' && simple) {
        // In the pattern "a*" the string state moves from 1 to 2, with its string index at 3; the
        // repetition takes 1 and End follows at 4.
        insert(lazy ? State::ZeroOrMore : State::ZeroOrMoreGreedy, piece);
    } else if (operation == u'*') {
        // Loop: the operand, then back to the branch; the second alternative goes on.
        insert(branchKind, piece);
        // The operand must lead to Back before Back is tied to the branch. After that the
        // operand's chain is a loop that linkTail would never leave, so the later links start from
        // the piece, whose next link bypasses the operand.
        linkBranchOperandTail(piece, emit(State::Back));
        linkBranchOperandTail(piece, piece);
        linkTail(piece, emit(branchKind));
        // Standing right behind the second branch, Nothing is that branch's operand and also the
        // target of its next link.
        linkTail(piece, emit(State::Nothing));
    } else if (operation == u'+' && simple) {
        insert(lazy ? State::OneOrMore : State::OneOrMoreGreedy, piece);
    } else if (operation == u'+') {
        // The operand once, then a choice between going back to it and going on.
        uint32_t choice = emit(branchKind);
        linkTail(piece, choice);
        // Back has to be emitted straight after the choice, since that position makes it the
        // choice's operand.
        linkTail(emit(State::Back), piece);
        linkTail(choice, emit(branchKind));
        linkTail(piece, emit(State::Nothing));
    } else {
        // A choice between the operand and nothing, both ending at the same Nothing state.
        insert(branchKind, piece);
        linkTail(piece, emit(branchKind));
        uint32_t after = emit(State::Nothing);
        linkTail(piece, after);
        linkBranchOperandTail(piece, after);
    }
    if (isRepetition(current()))
        return kFailed;
    return piece;
}

// Reports kHasWidth for an atom that cannot match empty text and kSimple for one that takes
// exactly one character. A group is not marked simple even around one character, so "(a)*" becomes
// a loop of branches.
uint32_t TQRegularExpressionCompiler::compileAtom(int* flags) {
    *flags = 0;
    unichar character = current();
    switch (character) {
    case 0:
    case u'|':
    case u')':
    case u'?':
    case u'+':
    case u'*':
        return kFailed;
    case u'^':
        ++_position;
        return emit(State::StartOfLine);
    case u'$':
        ++_position;
        return emit(State::EndOfLine);
    case u'.':
        ++_position;
        *flags = kHasWidth | kSimple;
        return emit(State::AnyCharacter);
    case u'[': {
        ++_position;
        *flags = kHasWidth | kSimple;
        return compileSet();
    }
    case u'(': {
        ++_position;
        int groupFlags = 0;
        uint32_t group = compileAlternatives(true, &groupFlags);
        *flags = groupFlags & (kHasWidth | kRepetitionStart);
        return group;
    }
    case u'\\': {
        // Looking one ahead stays inside the pattern: after a trailing backslash it meets the
        // ending 0, and the pattern fails.
        unichar escaped = _pattern[_position + 1];
        if (escaped == 0)
            return kFailed;
        _position += 2;
        *flags = kHasWidth | kSimple;
        switch (escaped) {
        case u'd':
        case u'D':
            return compileString(escaped == u'd' ? State::AnyOfString : State::AnyButString, kDigits.data(),
                                 kDigits.size());
        case u's':
        case u'S':
            return compileString(escaped == u's' ? State::AnyOfString : State::AnyButString, kSpaces.data(),
                                 kSpaces.size());
        case u'w':
        case u'W':
            return compileString(escaped == u'w' ? State::AnyOfString : State::AnyButString,
                                 kWordCharacters.data(), kWordCharacters.size());
        case u'n':
            return compileString(State::ExactlyString, u"\n", 1);
        case u'r':
            return compileString(State::ExactlyString, u"\r", 1);
        case u't':
            return compileString(State::ExactlyString, u"\t", 1);
        default:
            // An escaped character becomes a literal of its own, so "a\.b" yields the three
            // strings "a", "." and "b".
            return compileString(State::ExactlyString, &escaped, 1);
        }
    }
    default: {
        // A run of literal characters; before a repetition its last character becomes a piece
        // of its own, so that only that character repeats.
        size_t length = 0;
        while (_pattern[_position + length] != 0 && !isMetacharacter(_pattern[_position + length]))
            ++length;
        // In "abc*" the length drops from 3 to 2: "ab" is emitted now, and the next piece reads
        // "c" with its "*".
        if (length > 1 && isRepetition(_pattern[_position + length]))
            --length;
        uint32_t state = compileString(State::ExactlyString, _pattern + _position, length);
        _position += length;
        *flags = kHasWidth | (length == 1 ? kSimple : 0);
        return state;
    }
    }
}

// Stores the set as a plain list with its ranges written out, so "[a-d]" becomes "abcd". A
// backslash has no special meaning here: "[\d]" holds a backslash and "d".
uint32_t TQRegularExpressionCompiler::compileSet() {
    State kind = State::AnyOfString;
    if (current() == u'^') {
        kind = State::AnyButString;
        ++_position;
    }
    uint32_t state = emit(kind);
    // In first place, also after "^", these two are ordinary members. "[]a]" holds "]" and "a",
    // while "[]" fails for want of a closing bracket.
    if (current() == u']' || current() == u'-') {
        appendStringCharacter(current());
        ++_position;
    }
    while (current() != 0 && current() != u']') {
        if (current() != u'-') {
            appendStringCharacter(current());
            ++_position;
            continue;
        }
        ++_position;
        // A "-" just before the closing bracket is a member itself, as in "[a-]".
        if (current() == u']' || current() == 0) {
            appendStringCharacter(u'-');
            continue;
        }
        // The character before the "-" is in the set already.
        unichar first = _pattern[_position - 2];
        unichar last = current();
        if (last < first)
            return kFailed;
        // The 32-bit counter lets the loop end when the last character is 0xFFFF, where a 16-bit
        // one would wrap to 0.
        for (uint32_t character = uint32_t(first) + 1; character <= last; ++character)
            appendStringCharacter(unichar(character));
        ++_position;
    }
    if (current() != u']')
        return kFailed;
    ++_position;
    endString();
    return state;
}

uint32_t TQRegularExpressionCompiler::compileString(State kind, const unichar* characters, size_t length) {
    uint32_t state = emit(kind);
    for (size_t i = 0; i < length; ++i)
        appendStringCharacter(characters[i]);
    endString();
    return state;
}

// Returns the state's number, in the counting run too. A string state records where its text will
// begin, so that text has to be appended before another string state is emitted.
uint32_t TQRegularExpressionCompiler::emit(State kind, uint32_t group) {
    uint32_t state = _wordCount;
    uint32_t words = TQRegularExpressionProgram::wordsOfState(kind, group);
    _wordCount += words;
    if (!writing())
        return state;
    _output->words[state] = TQRegularExpressionProgram::makeWord(kind, group);
    if (TQRegularExpressionProgram::hasStringOperand(kind))
        _output->words[state + 1] = _stringCount;
    else if (words == 2)
        _output->words[state + 1] = group;
    return state;
}

void TQRegularExpressionCompiler::appendStringCharacter(unichar character) {
    if (writing())
        _output->strings[_stringCount] = character;
    ++_stringCount;
}

void TQRegularExpressionCompiler::endString() { appendStringCharacter(0); }

// Puts a one-word state in front of the latest piece. Links inside the piece are distances whose
// two ends move together, so they stay right; this holds because compileBranch links the preceding
// piece to this one only after compilePiece returns.
void TQRegularExpressionCompiler::insert(State kind, uint32_t at) {
    if (writing()) {
        auto& words = _output->words;
        std::move_backward(words.begin() + at, words.begin() + _wordCount, words.begin() + _wordCount + 1);
        words[at] = TQRegularExpressionProgram::makeWord(kind, 0);
    }
    ++_wordCount;
}

// Follows the next links to the end of the chain and joins that last state to the target. The
// chain must not already lead into a loop, or the walk would not end. The counting run has no
// words to follow and skips this.
void TQRegularExpressionCompiler::linkTail(uint32_t from, uint32_t to) {
    if (!writing())
        return;
    uint32_t last = from;
    for (uint32_t next = _output->next(last); next != TQRegularExpressionProgram::kNoState; next = _output->next(last))
        last = next;
    // Distances are stored unsigned, and Back is the kind that leads to a lower number: a Back at
    // 9 leading to 1 stores 8.
    uint32_t distance = _output->kind(last) == State::Back ? last - to : to - last;
    uint32_t& word = _output->words[last];
    // The low 16 bits keep what makeWord put there; only the distance above them is replaced.
    word = (word & 0xFFFF) | (distance << TQRegularExpressionProgram::kDistanceShift);
}

// Joins the end of a branch's operand, not of the branch's own chain, to the target. Other kinds
// are left alone, so callers can pass each state of a chain without checking it.
void TQRegularExpressionCompiler::linkBranchOperandTail(uint32_t branch, uint32_t to) {
    if (!writing())
        return;
    State kind = _output->kind(branch);
    if (kind == State::Branch || kind == State::ReverseBranch)
        linkTail(TQRegularExpressionProgram::operand(branch), to);
}

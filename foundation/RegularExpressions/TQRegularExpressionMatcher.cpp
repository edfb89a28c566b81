/*
 * Finds the first place where a compiled program matches and runs the program's states there. The
 * search picks candidate positions by line start, by first character or one by one, and makes an
 * attempt at each. An attempt follows the states forward and leaves a choice on a stack wherever
 * another way exists; when a state fails, the newest choice is taken up again. Changes to group
 * ranges go on the same stack, so going back also undoes them. Steps are counted over the whole
 * search, and running out ends it at once.
 */
#include "foundation/RegularExpressions/TQRegularExpressionMatcher.h"

#include "foundation/DataStructures/TQCharacterScanner.h"

namespace {

constexpr uint32_t kUnrecordedOffset = UINT32_MAX;
// Testing a character against a set scans the set; long sets cost a step per this many members.
constexpr uint64_t kSetMembersPerStep = 32;

}  // namespace

TQRegularExpressionMatcher::TQRegularExpressionMatcher(const TQRegularExpressionSearch& search,
                                                       TQCharacterScanner* scanner, std::vector<NSRange>* groups)
    : _search(search), _program(*search.program), _scanner(scanner), _groups(groups) {}

// Positions are absolute in the input, not offsets into the buffer, so a position kept in a choice
// still means the same place after the buffer has been refilled.
uint32_t TQRegularExpressionMatcher::position() const {
    return _scanner->inputStringPosition + uint32_t(_scanner->scanLocation_ - _scanner->inputBuffer);
}

bool TQRegularExpressionMatcher::atEnd() {
    return !(_scanner->scanLocation_ < _scanner->scanEnd ||
             (_scanner->fetchMoreData() && _scanner->scanLocation_ < _scanner->scanEnd));
}

// The end of the input reads as 0, so a 0 character in the text looks like the end to callers of
// peek and read.
unichar TQRegularExpressionMatcher::peek() { return atEnd() ? 0 : *_scanner->scanLocation_; }

unichar TQRegularExpressionMatcher::read() { return atEnd() ? 0 : *_scanner->scanLocation_++; }

void TQRegularExpressionMatcher::moveTo(uint32_t target) {
    uint32_t bufferStart = _scanner->inputStringPosition;
    auto bufferLength = uint32_t(_scanner->scanEnd - _scanner->inputBuffer);
    // The lower bound is tested first because the unsigned subtraction would wrap for a target
    // before the buffer. A target just past the last buffered character is still reached by
    // pointer; others go through the scanner.
    if (target >= bufferStart && target - bufferStart <= bufferLength)
        _scanner->scanLocation_ = _scanner->inputBuffer + (target - bufferStart);
    else
        _scanner->setScanLocation(target);
}

// Once the budget is exceeded the flag stays set and each later call answers false. Callers may
// therefore ignore one result: the next check stops the run.
bool TQRegularExpressionMatcher::charge(uint64_t steps) {
    _steps += steps;
    if (_steps > _stepLimit)
        _outOfBudget = true;
    return !_outOfBudget;
}

// False means that the budget or the stack is used up, not that the pattern failed to match, so
// callers must give up rather than try another way.
bool TQRegularExpressionMatcher::push(Choice choice) {
    if (_choices.size() >= kMaximumChoices) {
        _outOfBudget = true;
        return false;
    }
    _choices.push_back(choice);
    return charge(1);
}

bool TQRegularExpressionMatcher::findMatch(NSRange* matchRange) {
    _searchStart = position();
    bool lineStart = lineStartAtSearchStart();
    uint32_t start = 0;
    auto attemptHere = [&](bool flag) {
        start = position();
        return attempt(flag);
    };
    Outcome outcome = Outcome::Failed;
    if (_search.matchStartsLine) {
        if (lineStart)
            outcome = attemptHere(true);
        // Only Failed moves on to another line. OutOfBudget leaves the loop and ends the search
        // without a match.
        while (outcome == Outcome::Failed) {
            if (!_scanner->scanUpToCharacter(u'\n'))
                return false;
            ++_scanner->scanLocation_;
            outcome = attemptHere(true);
        }
    } else if (_search.startCharacter != 0) {
        for (;;) {
            if (!_scanner->scanUpToCharacter(_search.startCharacter))
                return false;
            outcome = attemptHere(_search.startCharacter == u'\n');
            if (outcome != Outcome::Failed)
                break;
            ++_scanner->scanLocation_;
        }
    } else {
        for (;;) {
            // No attempt is made at the end of the input, so here even a pattern that can match
            // empty text finds nothing there.
            if (atEnd())
                return false;
            outcome = attemptHere(lineStart);
            if (outcome != Outcome::Failed)
                break;
            // Steps past the failed start and notes whether the next one begins a line. In
            // "a\r\nb" the attempts are at 0, 1 and 3, the last of them at a line start.
            unichar character = read();
            lineStart = character == u'\n' || character == u'\r';
            // No attempt starts inside a CR LF pair.
            if (character == u'\r' && peek() == u'\n')
                read();
        }
    }
    if (outcome != Outcome::Matched)
        return false;
    // A successful run leaves the scanner at the match's end: a start of 4 and an end of 7 give
    // location 4, length 3.
    if (matchRange)
        *matchRange = NSMakeRange(start, position() - start);
    return true;
}

bool TQRegularExpressionMatcher::lineStartAtSearchStart() {
    if (position() == 0)
        return true;
    if (_scanner->scanLocation_ > _scanner->inputBuffer)
        return _scanner->scanLocation_[-1] == u'\n';
    // The previous character is no longer in the buffer. Stepping back one and reading it again
    // leaves the scanner where it was.
    _scanner->skipCharacters(-1);
    return _scanner->readCharacter() == u'\n';
}

TQRegularExpressionMatcher::Outcome TQRegularExpressionMatcher::attempt(bool lineStart) {
    auto bufferedEnd = _scanner->inputStringPosition + uint32_t(_scanner->scanEnd - _scanner->inputBuffer);
    // The limit is worked out anew because more text may have been buffered, while the steps
    // already taken are kept. With 1000 characters buffered from the search start, all attempts
    // together get 1,000,000 + 64 * 1000 = 1,064,000 steps.
    _stepLimit = kBaseStepBudget + kStepsPerCharacter * uint64_t(bufferedEnd - _searchStart);
    // Wipes what an earlier attempt or match recorded, so groups that this attempt does not reach
    // read as unrecorded.
    if (_groups)
        std::fill(_groups->begin(), _groups->end(), NSMakeRange(kUnrecordedOffset, kUnrecordedOffset));
    _scanner->setRewindMark();
    Outcome outcome = run(0, lineStart);
    // After a match the open choices are dropped without being resumed, so the group ranges they
    // would restore keep their final values.
    _choices.clear();
    if (outcome != Outcome::Matched)
        _scanner->rewindToMark();
    else if (!_groups)
        _scanner->discardRewindMark();
    return outcome;
}

// Each round handles one state. A case that picks the next state itself uses continue; otherwise a
// match goes on to the state's next and a mismatch goes back to a choice. A missing next state
// counts as a mismatch.
TQRegularExpressionMatcher::Outcome TQRegularExpressionMatcher::run(uint32_t state, bool lineStart) {
    using Program = TQRegularExpressionProgram;
    for (;;) {
        if (!charge(1))
            return Outcome::OutOfBudget;
        bool matched = state != Program::kNoState;
        State kind = matched ? _program.kind(state) : State::End;
        if (matched) {
            switch (kind) {
            case State::End:
                return Outcome::Matched;
            case State::StartOfLine:
                matched = lineStart;
                break;
            case State::EndOfLine: {
                // The line end is consumed and becomes part of the match: "ab" followed by
                // EndOfLine covers 4 characters of "ab\r\n". At the end of the input it matches
                // without consuming.
                unichar character = peek();
                if (character == u'\n' || character == u'\r')
                    consumeLineEndPairing(read(), &lineStart);
                else
                    matched = character == 0;
                break;
            }
            case State::AnyCharacter:
            case State::AnyOfString:
            case State::AnyButString: {
                unichar character = read();
                matched = character != 0 &&
                          (kind == State::AnyCharacter ||
                           inSet(_program.string(state), character) == (kind == State::AnyOfString));
                if (matched)
                    consumeLineEndPairing(character, &lineStart);
                break;
            }
            case State::ExactlyString:
                // A mismatch leaves the scanner partway through the string. That does no harm,
                // since resuming a choice moves it back and a failed attempt rewinds to the mark.
                for (const unichar* expected = _program.string(state); *expected && matched; ++expected)
                    matched = read() == *expected && charge(1);
                break;
            case State::Branch: {
                // Alternatives are linked through next. Only a next that is itself a Branch is
                // another alternative; any other state is not, and leaves no choice behind.
                uint32_t next = _program.next(state);
                if (next != Program::kNoState && _program.kind(next) == State::Branch &&
                    !push({next, position(), 0, ChoiceKind::NextBranch, lineStart}))
                    return Outcome::OutOfBudget;
                state = Program::operand(state);
                continue;
            }
            case State::ReverseBranch: {
                uint32_t next = _program.next(state);
                if (next != Program::kNoState && _program.kind(next) == State::ReverseBranch) {
                    // Leaves its own operand for later and moves on, so the last alternative runs
                    // first. For a chain A, B, C the order is C, B, A.
                    if (!push({Program::operand(state), position(), 0, ChoiceKind::Resume, lineStart}))
                        return Outcome::OutOfBudget;
                    state = next;
                } else {
                    state = Program::operand(state);
                }
                continue;
            }
            case State::Back:
            case State::Nothing:
                break;
            case State::Open:
            case State::Close:
                if (!recordGroup(_program.group(state), kind == State::Open))
                    return Outcome::OutOfBudget;
                break;
            case State::ZeroOrMoreGreedy:
            case State::OneOrMoreGreedy: {
                uint32_t least = kind == State::OneOrMoreGreedy ? 1 : 0;
                uint32_t start = position();
                // Takes as many characters as possible, then lets resumeGreedy choose the count to
                // go on with. The choice must be pushed first, because resumeGreedy works on the
                // top of the stack.
                uint32_t count = repeatedlyMatch(Program::operand(state));
                matched = count >= least;
                if (matched && !push({state, start, count, ChoiceKind::Greedy, lineStart}))
                    return Outcome::OutOfBudget;
                if (matched && resumeGreedy(&state, &lineStart))
                    continue;
                matched = false;
                break;
            }
            case State::ZeroOrMore:
            case State::OneOrMore: {
                // Kept apart because continueLazy overwrites state. OneOrMore must consume its
                // first character before the states after it may be tried.
                uint32_t repetition = state;
                matched = kind == State::ZeroOrMore || matchCharacter(Program::operand(repetition));
                if (matched && continueLazy(repetition, &state, lineStart))
                    continue;
                matched = false;
                break;
            }
            default:
                matched = false;
                break;
            }
        }
        if (matched) {
            state = _program.next(state);
            continue;
        }
        if (!backtrack(&state, &lineStart))
            return _outOfBudget ? Outcome::OutOfBudget : Outcome::Failed;
    }
}

// Takes choices from the top until one yields a state to run. Restores met on the way put group
// ranges back in reverse order, so the resumed path sees them as they were when its choice was
// made.
bool TQRegularExpressionMatcher::backtrack(uint32_t* state, bool* lineStart) {
    using Program = TQRegularExpressionProgram;
    while (!_choices.empty() && charge(1)) {
        // A copy, since the entry is popped, and perhaps another pushed, while its values are
        // still needed.
        Choice choice = _choices.back();
        switch (choice.kind) {
        // For the two restore kinds, state holds a group index, not a state of the program.
        case ChoiceKind::RestoreLocation:
            (*_groups)[choice.state].location = choice.value;
            _choices.pop_back();
            continue;
        case ChoiceKind::RestoreLength:
            (*_groups)[choice.state].length = choice.value;
            _choices.pop_back();
            continue;
        case ChoiceKind::NextBranch: {
            _choices.pop_back();
            moveTo(choice.position);
            *lineStart = choice.lineStart;
            uint32_t next = _program.next(choice.state);
            // The alternative after this one is pushed before this one runs, with the same
            // starting position, so each begins at the same place.
            if (next != Program::kNoState && _program.kind(next) == State::Branch &&
                !push({next, choice.position, 0, ChoiceKind::NextBranch, choice.lineStart}))
                return false;
            *state = Program::operand(choice.state);
            return true;
        }
        case ChoiceKind::Resume:
            _choices.pop_back();
            moveTo(choice.position);
            *lineStart = choice.lineStart;
            *state = choice.state;
            return true;
        case ChoiceKind::Greedy:
            // The choice stays on the stack while lower counts remain; resumeGreedy removes it
            // once they run out.
            if (resumeGreedy(state, lineStart))
                return true;
            continue;
        case ChoiceKind::Lazy:
            _choices.pop_back();
            moveTo(choice.position);
            // The states after the repetition failed from this position, so the repetition takes
            // one more character and tries them again.
            if (matchCharacter(Program::operand(choice.state)) && continueLazy(choice.state, state, choice.lineStart)) {
                *lineStart = choice.lineStart;
                return true;
            }
            continue;
        }
    }
    return false;
}

// Tries counts from high to low. With 3 characters taken, OneOrMoreGreedy tries 3, 2, 1 and
// ZeroOrMoreGreedy also 0.
bool TQRegularExpressionMatcher::resumeGreedy(uint32_t* state, bool* lineStart) {
    Choice& choice = _choices.back();
    uint32_t least = _program.kind(choice.state) == State::OneOrMoreGreedy ? 1 : 0;
    uint32_t after = _program.next(choice.state);
    while (choice.value != kExhausted && choice.value >= least && charge(1)) {
        uint32_t count = choice.value;
        // Lowered before the count is tried, so coming back to this choice goes on with the next
        // smaller one. After 0 it becomes kExhausted.
        choice.value = count == 0 ? kExhausted : count - 1;
        // Adding the count to the start works because each repetition consumes exactly one
        // character; a CR LF pair counts as two here.
        moveTo(choice.position + count);
        if (after == TQRegularExpressionProgram::kNoState || !lookaheadAllows(after))
            continue;
        *state = after;
        *lineStart = choice.lineStart;
        return true;
    }
    _choices.pop_back();
    return false;
}

// Expects the required characters to be consumed already, and takes more only while the following
// state cannot begin here. For AnyCharacter before the string "b" in "xxb", it passes 0 and 1 and
// goes on at 2.
bool TQRegularExpressionMatcher::continueLazy(uint32_t repetition, uint32_t* state, bool lineStart) {
    uint32_t after = _program.next(repetition);
    if (after == TQRegularExpressionProgram::kNoState)
        return false;
    while (charge(1)) {
        if (lookaheadAllows(after)) {
            if (!push({repetition, position(), 0, ChoiceKind::Lazy, lineStart}))
                return false;
            *state = after;
            return true;
        }
        if (!matchCharacter(TQRegularExpressionProgram::operand(repetition)))
            return false;
    }
    return false;
}

// A cheap test that saves running a literal whose first character is not next. Other kinds of
// state pass untested, so true does not promise a match.
bool TQRegularExpressionMatcher::lookaheadAllows(uint32_t after) {
    return _program.kind(after) != State::ExactlyString || peek() == _program.string(after)[0];
}

// The old value goes on the stack before it is overwritten, so backtracking past this point brings
// it back.
bool TQRegularExpressionMatcher::recordGroup(uint32_t group, bool isOpen) {
    if (!_groups)
        return true;
    NSRange& range = (*_groups)[group];
    if (isOpen) {
        if (!push({group, 0, range.location, ChoiceKind::RestoreLocation, false}))
            return false;
        range.location = position();
    } else {
        if (!push({group, 0, range.length, ChoiceKind::RestoreLength, false}))
            return false;
        // Uses the location set when the group opened: opened at 4 and closed at 6 gives length 2.
        range.length = position() - range.location;
    }
    return true;
}

bool TQRegularExpressionMatcher::consumeLineEndPairing(unichar character, bool* lineStart) {
    *lineStart = character == u'\n' || character == u'\r';
    if (character == u'\r' && peek() == u'\n')
        read();
    return true;
}

bool TQRegularExpressionMatcher::inSet(const unichar* set, unichar character) {
    const unichar* member = set;
    while (*member && *member != character)
        ++member;
    // Whole multiples only: finding a member after passing 100 others costs 3 extra steps, after
    // 31 none.
    charge(uint64_t(member - set) / kSetMembersPerStep);
    return *member != 0;
}

// Moves on only after a match, so a failed test leaves the scanner in place. A string operand is
// compared by its first character alone.
bool TQRegularExpressionMatcher::matchCharacter(uint32_t state) {
    unichar character = peek();
    if (character == 0)
        return false;
    bool matched = false;
    switch (_program.kind(state)) {
    case State::AnyCharacter:
        matched = true;
        break;
    case State::AnyOfString:
    case State::AnyButString:
        matched = inSet(_program.string(state), character) == (_program.kind(state) == State::AnyOfString);
        break;
    case State::ExactlyString:
        matched = character == _program.string(state)[0];
        break;
    default:
        break;
    }
    if (matched)
        ++_scanner->scanLocation_;
    return matched;
}

uint32_t TQRegularExpressionMatcher::repeatedlyMatch(uint32_t state) {
    uint32_t count = 0;
    State kind = _program.kind(state);
    if (kind == State::AnyCharacter) {
        // Everything that is left, 0 characters included.
        while (!atEnd()) {
            // Takes the rest of the buffer in one go; atEnd then fetches more until the input
            // ends.
            count += uint32_t(_scanner->scanEnd - _scanner->scanLocation_);
            _scanner->scanLocation_ = _scanner->scanEnd;
        }
    } else if (kind == State::AnyOfString || kind == State::AnyButString) {
        const unichar* set = _program.string(state);
        for (unichar character = peek(); character != 0 && inSet(set, character) == (kind == State::AnyOfString);
             character = peek()) {
            ++_scanner->scanLocation_;
            ++count;
        }
    } else if (kind == State::ExactlyString) {
        unichar expected = _program.string(state)[0];
        while (peek() == expected) {
            ++_scanner->scanLocation_;
            ++count;
        }
    }
    // Long runs are paid for per character. The result can be ignored here because the push that
    // follows in run checks the budget again.
    charge(count);
    return count;
}

#pragma once
// Runs a compiled program over a character scanner: the search for a starting position and
// the backtracking matcher of one attempt.
//
// The matcher keeps its choice points on a stack of its own instead of the machine stack, so a
// long subject cannot overflow the stack however many choices it leaves open. A search also has
// a budget of steps (states run, characters tried, choices resumed) and of open choices; a
// pathological pattern that exhausts either fails the search as if nothing had matched.
#include <vector>

#include "foundation/RegularExpressions/TQRegularExpressionProgram.h"

class TQCharacterScanner;

struct TQRegularExpressionSearch {
    const TQRegularExpressionProgram* program;
    unichar startCharacter;
    bool matchStartsLine;
};

class TQRegularExpressionMatcher {
public:
    // Steps a search may take before it gives up: a base, and more for each character of the
    // text it searches (as far as the scanner has buffered it), so that ordinary patterns never
    // reach the limit on long texts while exponential backtracking stops early.
    static constexpr uint64_t kBaseStepBudget = 1'000'000;
    static constexpr uint64_t kStepsPerCharacter = 64;
    static constexpr size_t kMaximumChoices = 1 << 21;

    // groups: one range per group to record into, or null to record nothing.
    TQRegularExpressionMatcher(const TQRegularExpressionSearch& search, TQCharacterScanner* scanner,
                               std::vector<NSRange>* groups);

    // Searches from the scanner's location. On success the scanner stands at the match's end and
    // keeps a rewind mark at its start when groups are recorded; *matchRange is the match.
    bool findMatch(NSRange* matchRange);

private:
    using State = TQRegularExpressionState;
    enum class Outcome { Matched, Failed, OutOfBudget };
    enum class ChoiceKind : uint8_t { NextBranch, Resume, Greedy, Lazy, RestoreLocation, RestoreLength };

    struct Choice {
        uint32_t state;
        uint32_t position;
        // Greedy: the next count to try (kExhausted when none); restores: the old value.
        uint32_t value;
        ChoiceKind kind;
        bool lineStart;
    };
    static constexpr uint32_t kExhausted = UINT32_MAX;

    Outcome attempt(bool lineStart);
    Outcome run(uint32_t state, bool lineStart);
    bool backtrack(uint32_t* state, bool* lineStart);
    bool resumeGreedy(uint32_t* state, bool* lineStart);
    bool continueLazy(uint32_t repetition, uint32_t* state, bool lineStart);
    bool lookaheadAllows(uint32_t repetition);
    bool push(Choice choice);
    bool recordGroup(uint32_t group, bool isOpen);

    bool lineStartAtSearchStart();
    bool matchCharacter(uint32_t state);
    uint32_t repeatedlyMatch(uint32_t state);
    bool consumeLineEndPairing(unichar character, bool* lineStart);
    bool inSet(const unichar* set, unichar character);
    bool charge(uint64_t steps);

    uint32_t position() const;
    bool atEnd();
    unichar peek();
    unichar read();
    void moveTo(uint32_t position);

    TQRegularExpressionSearch _search;
    const TQRegularExpressionProgram& _program;
    TQCharacterScanner* _scanner;
    std::vector<NSRange>* _groups;
    std::vector<Choice> _choices;
    uint32_t _searchStart = 0;
    uint64_t _steps = 0;
    uint64_t _stepLimit = kBaseStepBudget;
    bool _outOfBudget = false;
};

#pragma once
// The placement search behind completion matches: every way of placing the filter's characters
// in order in a string, each scored by the weights. The foundation's matches and the model's
// share it; each reads its own preferences for the weights. The search keeps its choices on a
// stack of its own, so a filter of any length ends without exhausting the machine stack, and
// scores saturate instead of wrapping.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/DataStructures/TQCharacterSet.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSString.h"

// A search stops placing once the results hold this many matches.
inline constexpr NSUInteger TQCompletionResultLimit = 100;

struct TQCompletionScoreWeights {
    int64_t fullMatch;
    int64_t phraseStart;
    int64_t phraseEnd;
    int64_t consecutiveCharacter;
    int64_t consecutiveWord;
    int64_t wordStart;
    int64_t capitalLetter;
    Ref<TQCharacterSet> whitespace;
    Ref<TQCharacterSet> uppercaseLetters;
};

// The weights from the preferences of these keys, in the order of the fields above.
TQCompletionScoreWeights TQCompletionScoreWeightsFromPreferences(const std::array<NSString*, 7>& keys);

int32_t TQCompletionClampedScore(int64_t score);

// Lower case unit by unit, so that indexes stay those of the string.
std::u16string TQCompletionLowercaseUnits(std::u16string_view units);

// latest[k]: the rightmost index at which filter character k can still be followed by the rest
// of the filter; empty when the filter cannot be placed at all.
std::vector<size_t> TQCompletionLatestPositions(std::u16string_view filter, std::u16string_view lower);

// Adds to results every scored placement of the filter (expected in lower case) in the string,
// by increasing character indexes, extending start; Match answers lastWordIndex,
// lastCharacterIndex, sequenceByAddingWordIndex_characterIndex_withScore and
// sequenceByAddingScore.
template <class Match>
void TQCompletionSearchPlacements(const TQCompletionScoreWeights& weights, NSString* filterString, NSString* string,
                                  Ref<Match> start, NSMutableArray* results) {
    std::u16string_view filter = filterString->characters();
    std::u16string_view original = string->characters();
    std::u16string lower = TQCompletionLowercaseUnits(original);
    std::vector<size_t> latest = TQCompletionLatestPositions(filter, lower);
    if (latest.size() != filter.size())
        return;
    const size_t m = filter.size();
    const size_t n = lower.size();
    // One level of the search: the filter position it places, the next string index it tries,
    // and the word number and whitespace state at that index.
    struct Level {
        Ref<Match> match;
        size_t filterIndex;
        size_t stringIndex;
        uint64_t wordNumber;
        bool previousIsWhitespace;
    };
    std::vector<Level> stack;
    stack.push_back({std::move(start), 0, 0, 0, true});
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.filterIndex == m) {
            int64_t bonus = (level.stringIndex == n ? weights.phraseEnd : 0) + (m == n ? weights.fullMatch : 0);
            results->addObject(level.match->sequenceByAddingScore(TQCompletionClampedScore(bonus)));
            stack.pop_back();
            continue;
        }
        size_t j = level.stringIndex;
        if (j >= n || j > latest[level.filterIndex] || results->count() >= TQCompletionResultLimit) {
            stack.pop_back();
            continue;
        }
        bool isWhitespace = weights.whitespace->characterIsMember(lower[j]);
        bool startsWord = !isWhitespace && level.previousIsWhitespace;
        if (startsWord)
            ++level.wordNumber;
        level.previousIsWhitespace = isWhitespace;
        level.stringIndex = j + 1;
        size_t k = level.filterIndex;
        if (lower[j] != filter[k])
            continue;
        Match* match = level.match;
        int64_t points = 0;
        if (j == 0) {
            points = weights.phraseStart;
        } else if (k == 0) {
            points = startsWord ? weights.wordStart : 0;
        } else {
            if (j == size_t{match->lastCharacterIndex()} + 1)
                points += weights.consecutiveCharacter;
            if (startsWord)
                points += (level.wordNumber == uint64_t{match->lastWordIndex()} + 1 ? weights.consecutiveWord : -1) +
                          weights.wordStart;
        }
        if (weights.uppercaseLetters->characterIsMember(original[j]))
            points += weights.capitalLetter;
        uint64_t wordNumber = level.wordNumber;
        Ref<Match> extended =
            match->sequenceByAddingWordIndex_characterIndex_withScore(wordNumber, j, TQCompletionClampedScore(points));
        // The push may move the levels: nothing refers to the current one after it.
        stack.push_back({std::move(extended), k + 1, j + 1, wordNumber, isWhitespace});
    }
}

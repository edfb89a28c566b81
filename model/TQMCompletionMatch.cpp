#include "model/TQMCompletionMatch.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/DataStructures/TQCharacterSet.h"
#include "foundation/DataStructures/TQCompletionMatch.h"
#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSCharacterSet.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(TQMCompletionMatch, TQObject)

namespace {

constexpr NSUInteger resultLimit = 100;

struct Weights {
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

const Weights& weights() {
    static const Weights read = [] {
        TQPreferenceWrapper* preferences = TQPreferenceWrapper::sharedPreferenceWrapper();
        return Weights{
            preferences->integerForKey(TQMCompletionScoreFullMatchKey),
            preferences->integerForKey(TQMCompletionScorePhraseStartKey),
            preferences->integerForKey(TQMCompletionScorePhraseEndKey),
            preferences->integerForKey(TQMCompletionScoreConsecutiveCharacterKey),
            preferences->integerForKey(TQMCompletionScoreConsecutiveWordKey),
            preferences->integerForKey(TQMCompletionScoreWordStartKey),
            preferences->integerForKey(TQMCompletionScoreCapitalLetterKey),
            TQCharacterSet::whitespaceTQCharacterSet(),
            make<TQCharacterSet>(NSCharacterSet::uppercaseLetterCharacterSet()),
        };
    }();
    return read;
}

int32_t saturated(int64_t score) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(score, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Lower case unit by unit, so that indexes stay those of the string.
std::u16string lowercaseUnits(std::u16string_view units) {
    std::u16string lower(units);
    for (char16_t& unit : lower)
        if (!U16_IS_SURROGATE(unit))
            unit = static_cast<char16_t>(u_tolower(unit));
    return lower;
}

// latest[k]: the rightmost index at which filter character k can still be followed by the rest
// of the filter; empty when the filter cannot be placed at all.
std::vector<size_t> latestPositions(std::u16string_view filter, std::u16string_view lower) {
    std::vector<size_t> latest(filter.size());
    size_t limit = lower.size();
    for (size_t k = filter.size(); k-- > 0;) {
        size_t i = limit;
        while (i > k && lower[i - 1] != filter[k])
            --i;
        if (i <= k)
            return {};
        latest[k] = i - 1;
        limit = i - 1;
    }
    return latest;
}

// One level of the placement search: the filter position it places, the next string index it
// tries, and the word number and whitespace state at that index.
struct Level {
    Ref<TQMCompletionMatch> match;
    size_t filterIndex;
    size_t stringIndex;
    uint32_t wordNumber;
    bool previousIsWhitespace;
};

void searchPlacements(NSString* filterString, NSString* string, NSMutableArray* results) {
    const Weights& w = weights();
    std::u16string_view filter = filterString->characters();
    std::u16string_view original = string->characters();
    std::u16string lower = lowercaseUnits(original);
    std::vector<size_t> latest = latestPositions(filter, lower);
    if (latest.size() != filter.size())
        return;
    const size_t m = filter.size();
    const size_t n = lower.size();
    std::vector<Level> stack;
    stack.push_back({TQMCompletionMatch::completionMatchWithString(string), 0, 0, 0, true});
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.filterIndex == m) {
            int64_t bonus = (level.stringIndex == n ? w.phraseEnd : 0) + (m == n ? w.fullMatch : 0);
            results->addObject(level.match->sequenceByAddingScore(saturated(bonus)));
            stack.pop_back();
            continue;
        }
        size_t j = level.stringIndex;
        if (j >= n || j > latest[level.filterIndex] || results->count() >= resultLimit) {
            stack.pop_back();
            continue;
        }
        bool isWhitespace = w.whitespace->characterIsMember(lower[j]);
        bool startsWord = !isWhitespace && level.previousIsWhitespace;
        if (startsWord)
            ++level.wordNumber;
        level.previousIsWhitespace = isWhitespace;
        level.stringIndex = j + 1;
        size_t k = level.filterIndex;
        if (lower[j] != filter[k])
            continue;
        TQMCompletionMatch* match = level.match;
        int64_t points = 0;
        if (j == 0) {
            points = w.phraseStart;
        } else if (k == 0) {
            points = startsWord ? w.wordStart : 0;
        } else {
            if (j == size_t{match->lastCharacterIndex()} + 1)
                points += w.consecutiveCharacter;
            if (startsWord)
                points += (level.wordNumber == match->lastWordIndex() + 1 ? w.consecutiveWord : -1) + w.wordStart;
        }
        if (w.uppercaseLetters->characterIsMember(original[j]))
            points += w.capitalLetter;
        Ref<TQMCompletionMatch> extended = match->sequenceByAddingWordIndex_characterIndex_withScore(
            level.wordNumber, static_cast<uint32_t>(j), saturated(points));
        uint32_t wordNumber = level.wordNumber;
        // The push may move the levels: nothing refers to the current one after it.
        stack.push_back({std::move(extended), k + 1, j + 1, wordNumber, isWhitespace});
    }
}

// The same placements as a foundation match, whose marking of matched runs this class shares.
Ref<TQCompletionMatch> foundationMatch(NSString* string, TQMIndexPath* characters) {
    std::vector<uint32_t> indexes(characters->length());
    characters->getIndexes(indexes.data());
    Ref<TQIndexPath> path = TQIndexPath::emptyIndexPath();
    for (uint32_t index : indexes)
        path = path->indexPathByAddingIndex(index);
    return TQCompletionMatch::initWithString_wordIndexPath_characterIndexPath_score(string, TQIndexPath::emptyIndexPath(),
                                                                                   path, 0);
}

}  // namespace

TQMCompletionMatch::TQMCompletionMatch() { KZRaiseUnused(this, "init"); }

TQMCompletionMatch::TQMCompletionMatch(NSString* string, TQMIndexPath* wordIndexPath, TQMIndexPath* characterIndexPath,
                                       int32_t score)
    : _string(string), _wordIndexPath(wordIndexPath), _characterIndexPath(characterIndexPath), _score(score) {}

Ref<TQMCompletionMatch> TQMCompletionMatch::initWithString_wordIndexPath_characterIndexPath_score(
    NSString* string, TQMIndexPath* wordIndexPath, TQMIndexPath* characterIndexPath, int32_t score) {
    return make<TQMCompletionMatch>(string, wordIndexPath, characterIndexPath, score);
}

Ref<TQMCompletionMatch> TQMCompletionMatch::initWithString(NSString* string) {
    return make<TQMCompletionMatch>(string, TQMIndexPath::emptyIndexPath(), TQMIndexPath::emptyIndexPath(), 0);
}

Ref<TQMCompletionMatch> TQMCompletionMatch::completionMatchWithString(NSString* string) { return initWithString(string); }

Ref<TQMCompletionMatch> TQMCompletionMatch::sequenceByAddingWordIndex_characterIndex_withScore(uint32_t wordIndex,
                                                                                             uint32_t characterIndex,
                                                                                             int32_t score) {
    return make<TQMCompletionMatch>(_string, _wordIndexPath->indexPathByAddingIndex(wordIndex),
                                    _characterIndexPath->indexPathByAddingIndex(characterIndex),
                                    saturated(int64_t{_score} + score));
}

Ref<TQMCompletionMatch> TQMCompletionMatch::sequenceByAddingScore(int32_t score) {
    return make<TQMCompletionMatch>(_string, _wordIndexPath, _characterIndexPath, saturated(int64_t{_score} + score));
}

void TQMCompletionMatch::addMatchesForFilter_inString_toResults(NSString* filter, NSString* string,
                                                                NSMutableArray* results) {
    if (filter && string && results && results->count() < resultLimit)
        searchPlacements(filter, string, results);
}

Ref<NSArray> TQMCompletionMatch::matchesForFilter_inString(NSString* filter, NSString* string) {
    Ref<NSMutableArray> results = NSMutableArray::array();
    addMatchesForFilter_inString_toResults(filter, string, results);
    return results;
}

Ref<NSArray> TQMCompletionMatch::matchesForFilter_inArray_shouldSort_shouldUnique(NSString* filter, NSArray* strings,
                                                                                bool shouldSort, bool shouldUnique) {
    Ref<NSMutableArray> results = NSMutableArray::array();
    Ref<NSMutableArray> placements = NSMutableArray::array();
    for (NSUInteger i = 0; strings && i < strings->count(); ++i) {
        auto* string = cast<NSString>(strings->objectAtIndex(i));
        if (!shouldUnique) {
            addMatchesForFilter_inString_toResults(filter, string, results);
            continue;
        }
        placements->removeAllObjects();
        addMatchesForFilter_inString_toResults(filter, string, placements);
        if (TQMCompletionMatch* best = bestOfMatches(placements))
            results->addObject(best);
    }
    if (shouldSort)
        results->sortUsingComparator([](NSObject* first, NSObject* second) {
            int32_t a = static_cast<TQMCompletionMatch*>(first)->score();
            int32_t b = static_cast<TQMCompletionMatch*>(second)->score();
            return a > b ? NSOrderedAscending : a < b ? NSOrderedDescending : NSOrderedSame;
        });
    return results;
}

TQMCompletionMatch* TQMCompletionMatch::bestOfMatches(NSObject* matches) {
    Ref<NSArray> all;
    if (auto* array = cast<NSArray>(matches))
        all = array;
    else if (auto* set = cast<NSSet>(matches))
        all = set->allObjects();
    TQMCompletionMatch* best = nullptr;
    for (NSUInteger i = 0; all && i < all->count(); ++i) {
        auto* match = cast<TQMCompletionMatch>(all->objectAtIndex(i));
        if (match && (!best || match->score() > best->score()))
            best = match;
    }
    return best;
}

Ref<NSString> TQMCompletionMatch::stringBySurroundingMatchRangesWithPrefix_suffix_transformSubstrings(
    NSString* prefix, NSString* suffix, const SubstringTransform& transform) {
    Ref<TQCompletionMatch> shared = foundationMatch(_string, _characterIndexPath);
    return shared->stringBySurroundingMatchRangesWithPrefix_suffix_transformSubstrings(prefix, suffix, transform);
}

Ref<NSString> TQMCompletionMatch::xmlStringWithMatchingSpanClass(NSString* className) {
    return foundationMatch(_string, _characterIndexPath)->xmlStringWithMatchingSpanClass(className);
}

Ref<NSString> TQMCompletionMatch::debugString() {
    return stringBySurroundingMatchRangesWithPrefix_suffix_transformSubstrings(NS("["), NS("]"), nullptr);
}

Ref<NSMutableDictionary> TQMCompletionMatch::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    try {
        if (Ref<NSString> text = debugString())
            dictionary->setObject_forKey(text, NS("debugString"));
    } catch (const NSException&) {
    }
    if (_string)
        dictionary->setObject_forKey(_string, NS("_string"));
    dictionary->setObject_forKey(_wordIndexPath, NS("_wordIndexPath"));
    dictionary->setObject_forKey(_characterIndexPath, NS("_characterIndexPath"));
    dictionary->setObject_forKey(NSNumber::numberWithInt(_score), NS("_score"));
    return dictionary;
}

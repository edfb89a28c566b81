/*
 * Finds and scores the ways a filter fits into one string or many, and marks the matched
 * characters for display. The single-string and many-string methods both go through
 * addMatchesForFilter_inString_toResults, which gives the placement search an empty match to start
 * from and an array to fill. Matches are not changed once built: the sequenceByAdding methods
 * return new ones, so one partial match can be extended in several ways. Marking is passed on to a
 * foundation match built from the same character indexes.
 */
#include "model/TQMCompletionMatch.h"

#include <vector>

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/DataStructures/TQCompletionMatch.h"
#include "foundation/DataStructures/TQCompletionPlacementSearch.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(TQMCompletionMatch, TQObject)

namespace {

// The weights are read on the first call and kept for the life of the process, so a preference
// changed later has no effect on scores. The keys are told apart by position, so their order
// matters.
const TQCompletionScoreWeights& scoreWeights() {
    static const TQCompletionScoreWeights weights = TQCompletionScoreWeightsFromPreferences({
        TQMCompletionScoreFullMatchKey,
        TQMCompletionScorePhraseStartKey,
        TQMCompletionScorePhraseEndKey,
        TQMCompletionScoreConsecutiveCharacterKey,
        TQMCompletionScoreConsecutiveWordKey,
        TQMCompletionScoreWordStartKey,
        TQMCompletionScoreCapitalLetterKey,
    });
    return weights;
}

// The same placements as a foundation match, whose marking of matched runs this class shares.
Ref<TQCompletionMatch> foundationMatch(NSString* string, TQMIndexPath* characters) {
    std::vector<uint32_t> indexes(characters->length());
    characters->getIndexes(indexes.data());
    // Adding an index returns a new path, so each step has to assign the result back. An empty
    // character path skips the loop and yields a match with nothing to mark.
    Ref<TQIndexPath> path = TQIndexPath::emptyIndexPath();
    for (uint32_t index : indexes)
        path = path->indexPathByAddingIndex(index);
    // The word path stays empty and the score 0 because the callers here use the result for
    // marking only, which goes by characters.
    return TQCompletionMatch::initWithString_wordIndexPath_characterIndexPath_score(string, TQIndexPath::emptyIndexPath(),
                                                                                   path, 0);
}

}  // namespace

TQMCompletionMatch::TQMCompletionMatch() { KZRaiseUnused(this, "init"); }

// Neither path may be null, since the methods that extend or mark a match use both or one of them
// without a check. A match with no characters yet carries empty paths instead.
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
    // Both paths grow together, so position k in each describes the same filter character. The sum
    // is made in 64 bits before clamping: 2,147,483,647 + 3 would overflow an int32_t before the
    // clamp could see it.
    return make<TQMCompletionMatch>(_string, _wordIndexPath->indexPathByAddingIndex(wordIndex),
                                    _characterIndexPath->indexPathByAddingIndex(characterIndex),
                                    TQCompletionClampedScore(int64_t{_score} + score));
}

Ref<TQMCompletionMatch> TQMCompletionMatch::sequenceByAddingScore(int32_t score) {
    // The new match shares both paths with this one and differs in score alone.
    return make<TQMCompletionMatch>(_string, _wordIndexPath, _characterIndexPath, TQCompletionClampedScore(int64_t{_score} + score));
}

void TQMCompletionMatch::addMatchesForFilter_inString_toResults(NSString* filter, NSString* string,
                                                                NSMutableArray* results) {
    // The limit counts what the array already holds, so a caller that passes the same array for
    // several strings gets one cap over all of them. A full array skips the search, and a null
    // argument adds nothing.
    if (filter && string && results && results->count() < TQCompletionResultLimit)
        TQCompletionSearchPlacements(scoreWeights(), filter, string, completionMatchWithString(string), results);
}

Ref<NSArray> TQMCompletionMatch::matchesForFilter_inString(NSString* filter, NSString* string) {
    // The answer is an empty array, not null, when nothing matches or an argument is null.
    Ref<NSMutableArray> results = NSMutableArray::array();
    addMatchesForFilter_inString_toResults(filter, string, results);
    return results;
}

Ref<NSArray> TQMCompletionMatch::matchesForFilter_inArray_shouldSort_shouldUnique(NSString* filter, NSArray* strings,
                                                                                bool shouldSort, bool shouldUnique) {
    Ref<NSMutableArray> results = NSMutableArray::array();
    Ref<NSMutableArray> placements = NSMutableArray::array();
    for (NSUInteger i = 0; strings && i < strings->count(); ++i) {
        // An element that is not a string becomes null here and so contributes no match.
        auto* string = cast<NSString>(strings->objectAtIndex(i));
        if (!shouldUnique) {
            // All strings fill the same array, so an early string with many placements can use up
            // the limit and leave later ones without any.
            addMatchesForFilter_inString_toResults(filter, string, results);
            continue;
        }
        // Clearing gives each string the full limit and keeps the previous string's placements out
        // of the choice. The best is therefore chosen among the first 100 placements of this
        // string.
        placements->removeAllObjects();
        addMatchesForFilter_inString_toResults(filter, string, placements);
        // The best match is a borrowed pointer into the placements. Adding it to the results keeps
        // it alive when the placements are cleared for the next string.
        if (TQMCompletionMatch* best = bestOfMatches(placements))
            results->addObject(best);
    }
    if (shouldSort)
        results->sortUsingComparator([](NSObject* first, NSObject* second) {
            // The static casts rely on the results holding nothing but matches, which both
            // branches above ensure. Comparing instead of subtracting avoids overflow between
            // scores of opposite sign, and the larger score is ordered first.
            int32_t a = static_cast<TQMCompletionMatch*>(first)->score();
            int32_t b = static_cast<TQMCompletionMatch*>(second)->score();
            return a > b ? NSOrderedAscending : a < b ? NSOrderedDescending : NSOrderedSame;
        });
    return results;
}

// Takes an array or a set; any other kind of object gives null. The returned pointer is borrowed,
// so the caller must keep the collection or the match alive while using it.
TQMCompletionMatch* TQMCompletionMatch::bestOfMatches(NSObject* matches) {
    Ref<NSArray> all;
    if (auto* array = cast<NSArray>(matches))
        all = array;
    else if (auto* set = cast<NSSet>(matches))
        all = set->allObjects();
    TQMCompletionMatch* best = nullptr;
    for (NSUInteger i = 0; all && i < all->count(); ++i) {
        auto* match = cast<TQMCompletionMatch>(all->objectAtIndex(i));
        // The strict comparison keeps the earlier of two equal scores. For a set, which has no
        // order, the winner among equals is whichever allObjects lists first.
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
    // Without a transform the characters stay as they are, so "of" matched at the start of
    // "Office" reads "[Of]fice".
    return stringBySurroundingMatchRangesWithPrefix_suffix_transformSubstrings(NS("["), NS("]"), nullptr);
}

Ref<NSMutableDictionary> TQMCompletionMatch::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    // An exception while building the marked text is dropped, so the dump still lists the plain
    // fields below.
    try {
        if (Ref<NSString> text = debugString())
            dictionary->setObject_forKey(text, NS("debugString"));
    } catch (const NSException&) {
    }
    // The string may be null, and a dictionary cannot hold a null value, so the entry is left out
    // in that case.
    if (_string)
        dictionary->setObject_forKey(_string, NS("_string"));
    dictionary->setObject_forKey(_wordIndexPath, NS("_wordIndexPath"));
    dictionary->setObject_forKey(_characterIndexPath, NS("_characterIndexPath"));
    dictionary->setObject_forKey(NSNumber::numberWithInt(_score), NS("_score"));
    return dictionary;
}

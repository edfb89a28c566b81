/*
 * Models one placement of a filter's characters in a candidate string, with its score, and renders
 * the string with the matched characters marked. A search starts from an empty match, which goes
 * with the score weights to TQCompletionSearchPlacements along with the array for results. The
 * methods that add an index or a score return a new match and leave the receiver alone, so one
 * partial match can be extended in several ways. Rendering and attributes use the character index
 * path, not the word index path.
 */
#include "foundation/DataStructures/TQCompletionMatch.h"

#include <unicode/uchar.h>

#include <vector>

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/DataStructures/TQCompletionPlacementSearch.h"
#include "foundation/XML/TQXMLQuoting.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/MergeSort.h"
#include "platform/Foundation/NSAttributedString.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(TQCompletionMatch, TQObject)

namespace {

const TQCompletionScoreWeights& scoreWeights() {
    // The weights are worked out once, on the first search, and kept for the life of the process;
    // a preference changed later does not reach them.
    static const TQCompletionScoreWeights weights = TQCompletionScoreWeightsFromPreferences({
        TQCompletionMatchScoreForFullMatchKey,
        TQCompletionMatchScoreForPhraseStartKey,
        TQCompletionMatchScoreForPhraseEndKey,
        TQCompletionMatchScoreForConsecutiveCharacterKey,
        TQCompletionMatchScoreForConsecutiveWordKey,
        TQCompletionMatchScoreForWordStartKey,
        TQCompletionMatchScoreForCapitalLetterKey,
    });
    return weights;
}

}  // namespace

TQCompletionMatch::TQCompletionMatch() { KZRaiseUnused(this, "init"); }

TQCompletionMatch::TQCompletionMatch(NSString* string, TQIndexPath* wordIndexPath, TQIndexPath* characterIndexPath,
                                     int32_t score)
    : _string(string), _wordIndexPath(wordIndexPath), _characterIndexPath(characterIndexPath), _score(score) {}

Ref<TQCompletionMatch> TQCompletionMatch::initWithString_wordIndexPath_characterIndexPath_score(
    NSString* string, TQIndexPath* wordIndexPath, TQIndexPath* characterIndexPath, int32_t score) {
    return make<TQCompletionMatch>(string, wordIndexPath, characterIndexPath, score);
}

Ref<TQCompletionMatch> TQCompletionMatch::initWithString(NSString* string) {
    // The starting point for a search: nothing placed yet and a score of 0.
    return make<TQCompletionMatch>(string, TQIndexPath::emptyIndexPath(), TQIndexPath::emptyIndexPath(), 0);
}

Ref<TQCompletionMatch> TQCompletionMatch::completionMatchWithString(NSString* string) { return initWithString(string); }

Ref<TQCompletionMatch> TQCompletionMatch::_preretainedSequenceByAddingWordIndex_characterIndex_withScore(
    NSUInteger wordIndex, NSUInteger characterIndex, int32_t score) {
    // Both paths grow by one index together, so a match grown from the empty one has a word index
    // for each character index. The score is summed in 64 bits before clamping: 2,000,000,000 +
    // 500,000,000 would overflow int32_t.
    return make<TQCompletionMatch>(_string, _wordIndexPath->indexPathByAddingIndex(wordIndex),
                                   _characterIndexPath->indexPathByAddingIndex(characterIndex),
                                   TQCompletionClampedScore(int64_t{_score} + score));
}

Ref<TQCompletionMatch> TQCompletionMatch::sequenceByAddingWordIndex_characterIndex_withScore(NSUInteger wordIndex,
                                                                                          NSUInteger characterIndex,
                                                                                          int32_t score) {
    return _preretainedSequenceByAddingWordIndex_characterIndex_withScore(wordIndex, characterIndex, score);
}

Ref<TQCompletionMatch> TQCompletionMatch::_preretainedSequenceByAddingScore(int32_t score) {
    // Changes the score only; the new match is given the same two paths, so it covers the same
    // characters.
    return make<TQCompletionMatch>(_string, _wordIndexPath, _characterIndexPath, TQCompletionClampedScore(int64_t{_score} + score));
}

Ref<TQCompletionMatch> TQCompletionMatch::sequenceByAddingScore(int32_t score) {
    return _preretainedSequenceByAddingScore(score);
}

void TQCompletionMatch::addMatchesForFilter_inString_toResults(NSString* filter, NSString* string,
                                                               NSMutableArray* results) {
    // A null argument means no matches rather than an error. The array search depends on this for
    // elements that are not strings.
    if (!filter || !string || !results)
        return;
    // The results array is passed on without being cleared, which lets a caller gather matches for
    // many strings in one array.
    TQCompletionSearchPlacements(scoreWeights(), filter, string, completionMatchWithString(string), results);
}

Ref<NSArray> TQCompletionMatch::matchesForFilter_inString(NSString* filter, NSString* string) {
    Ref<NSMutableArray> results = NSMutableArray::array();
    addMatchesForFilter_inString_toResults(filter, string, results);
    return results;
}

// With shouldUnique each element contributes at most its best match; otherwise all the placements
// found are kept. Uniqueness is per element, so a string listed twice can appear twice. A null
// strings array gives an empty result.
Ref<NSArray> TQCompletionMatch::matchesForFilter_inArray_shouldSort_shouldUnique(NSString* filter, NSArray* strings,
                                                                               bool shouldSort, bool shouldUnique) {
    Ref<NSMutableArray> results = NSMutableArray::array();
    Ref<NSMutableArray> placements = NSMutableArray::array();
    for (NSUInteger i = 0; strings && i < strings->count(); ++i) {
        auto* string = cast<NSString>(strings->objectAtIndex(i));
        if (!shouldUnique) {
            addMatchesForFilter_inString_toResults(filter, string, results);
            continue;
        }
        // The scratch array is reused, so it must be emptied for each string; otherwise a
        // high-scoring placement of an earlier string could win again.
        placements->removeAllObjects();
        addMatchesForFilter_inString_toResults(filter, string, placements);
        // best is borrowed from placements, so it has to be added to results before the next pass
        // empties that array.
        if (TQCompletionMatch* best = bestOfMatches(placements))
            results->addObject(best);
    }
    if (shouldSort)
        results->sortUsingComparator([](NSObject* first, NSObject* second) {
            // Puts higher scores first: 7 against 3 returns NSOrderedAscending. Comparing instead
            // of subtracting avoids overflow for scores far apart. The casts are unchecked and
            // rely on results holding only matches.
            int32_t a = static_cast<TQCompletionMatch*>(first)->score();
            int32_t b = static_cast<TQCompletionMatch*>(second)->score();
            return a > b ? NSOrderedAscending : a < b ? NSOrderedDescending : NSOrderedSame;
        });
    return results;
}

TQCompletionMatch* TQCompletionMatch::bestOfMatches(NSArray* matches) {
    TQCompletionMatch* best = nullptr;
    for (NSUInteger i = 0; matches && i < matches->count(); ++i) {
        auto* match = cast<TQCompletionMatch>(matches->objectAtIndex(i));
        // The strict comparison keeps the earliest match on a tie: scores 5, 9, 9 give the second
        // element. An empty or null array gives null, and the returned pointer is borrowed from
        // the array.
        if (match && (!best || match->score() > best->score()))
            best = match;
    }
    return best;
}

void TQCompletionMatch::setAttributes_onAttributedString_startingAtIndex(NSDictionary* attributes,
                                                                         NSMutableAttributedString* attributedString,
                                                                         NSUInteger startIndex) {
    std::vector<NSUInteger> indexes(_characterIndexPath->length());
    _characterIndexPath->getIndexes(indexes.data());
    // startIndex is where this match's string begins inside the attributed string: index 2 with
    // startIndex 10 affects unit 12. Each matched unit gets its own range, which must lie within
    // the text, and setAttributes replaces the attributes already there.
    for (NSUInteger index : indexes)
        attributedString->setAttributes_range(attributes, NSMakeRange(index + startIndex, 1));
}

// Walks the string once, writing prefix where a matched run begins and suffix where it ends, so
// neighbouring matches share one pair. For "abcd" with indexes 0, 1 and 3 and brackets as markers
// the result is "[ab]c[d]". The markers themselves are not transformed.
Ref<NSString> TQCompletionMatch::stringBySurroundingMatchRangesWithPrefix_suffix_transformSubstrings(
    NSString* prefix, NSString* suffix, const SubstringTransform& transform) {
    auto transformed = [&transform](NSString* piece) -> Ref<NSString> {
        if (transform)
            return transform(piece);
        return piece;
    };
    // With nothing matched, the whole string goes through transform in a single call instead of
    // character by character.
    if (_characterIndexPath->length() == 0)
        return transformed(_string);
    std::vector<NSUInteger> indexes(_characterIndexPath->length());
    _characterIndexPath->getIndexes(indexes.data());
    // One flag per unit makes the order of the indexes and any repeats irrelevant; indexes past
    // the end are skipped.
    std::vector<bool> matched(_string->length());
    for (NSUInteger index : indexes)
        if (index < matched.size())
            matched[index] = true;

    Ref<NSMutableString> text = NSMutableString::string();
    std::u16string_view units = _string->characters();
    bool inRun = false;
    for (size_t i = 0; i < units.size();) {
        // Keeps a surrogate pair in one piece, so transform is not handed half a character. The
        // flag of the lead unit decides for both; an unpaired surrogate is a piece of length 1.
        size_t length = U16_IS_LEAD(units[i]) && i + 1 < units.size() && U16_IS_TRAIL(units[i + 1]) ? 2 : 1;
        if (matched[i] != inRun) {
            text->appendString(matched[i] ? prefix : suffix);
            inRun = matched[i];
        }
        Ref<NSString> piece = transformed(_string->substringWithRange(NSMakeRange(static_cast<NSUInteger>(i),
                                                                                  static_cast<NSUInteger>(length))));
        // A transform may return null to drop a piece; markers around it are still written.
        if (piece)
            text->appendString(piece);
        i += length;
    }
    // A run that reaches the end of the string has no unmatched unit after it to trigger the
    // suffix, so it is closed here.
    if (inRun)
        text->appendString(suffix);
    return text;
}

Ref<NSString> TQCompletionMatch::xmlStringWithMatchingSpanClass(NSString* className) {
    return stringBySurroundingMatchRangesWithPrefix_suffix_transformSubstrings(
        NSString::stringWithFormat(NS("<span class=\"%@\">"), className), NS("</span>"), [](NSString* piece) {
            // Quoting is done per piece, after the indexes have been applied to the raw string, so
            // an ampersand that grows into an entity does not shift the matches after it.
            return TQXMLCreateQuotedString(piece, TQXMLBasicQuotingMask, nullptr, kCFStringEncodingUTF8);
        });
}

Ref<NSString> TQCompletionMatch::debugString() {
    return stringBySurroundingMatchRangesWithPrefix_suffix_transformSubstrings(NS("["), NS("]"), nullptr);
}

Ref<NSMutableDictionary> TQCompletionMatch::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    // An NSException raised while rendering is swallowed, so the raw fields below are still
    // reported for a match that cannot be drawn.
    try {
        if (Ref<NSString> text = debugString())
            dictionary->setObject_forKey(text, NS("debugString"));
    } catch (const NSException&) {
    }
    // The fields are tested because a platform dictionary does not accept a null object.
    if (_string)
        dictionary->setObject_forKey(_string, NS("_string"));
    if (_wordIndexPath)
        dictionary->setObject_forKey(_wordIndexPath, NS("_wordIndexPath"));
    if (_characterIndexPath)
        dictionary->setObject_forKey(_characterIndexPath, NS("_characterIndexPath"));
    dictionary->setObject_forKey(NSNumber::numberWithInt(_score), NS("_score"));
    return dictionary;
}

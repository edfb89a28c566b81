#pragma once
// How well a typed filter matches a candidate name in the project and context pickers. Every
// character of the filter must appear in the name in order; a placement earns the weights of the
// preferences "CompletionScore..." for starting the phrase, starting words, following the
// previous match's character or word, hitting capital letters, ending the phrase and matching all
// of it. A match records, for each filter character, the word number and the character index it
// matched. The search keeps its choices on a stack of its own, so a filter of any length ends
// without exhausting the machine stack, and scores saturate instead of wrapping.
#include <functional>

#include "foundation/Base/TQObject.h"
#include "model/TQMIndexPath.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSMutableArray.h"

inline constexpr NSString* TQMCompletionScoreFullMatchKey = NS("CompletionScoreFullMatch");
inline constexpr NSString* TQMCompletionScorePhraseStartKey = NS("CompletionScorePhraseStart");
inline constexpr NSString* TQMCompletionScorePhraseEndKey = NS("CompletionScorePhraseEnd");
inline constexpr NSString* TQMCompletionScoreConsecutiveCharacterKey = NS("CompletionScoreConsecutiveCharacter");
inline constexpr NSString* TQMCompletionScoreConsecutiveWordKey = NS("CompletionScoreConsecutiveWord");
inline constexpr NSString* TQMCompletionScoreWordStartKey = NS("CompletionScoreWordStart");
inline constexpr NSString* TQMCompletionScoreCapitalLetterKey = NS("CompletionScoreCapitalLetter");

class TQMCompletionMatch : public TQObject {
    VORN_DECLARE_CLASS(TQMCompletionMatch)
public:
    using SubstringTransform = std::function<Ref<NSString>(NSString* substring)>;

    // Not to be used: raises through KZRaiseUnusedImplementation.
    TQMCompletionMatch();
    TQMCompletionMatch(NSString* string, TQMIndexPath* wordIndexPath, TQMIndexPath* characterIndexPath, int32_t score);

    static Ref<TQMCompletionMatch> completionMatchWithString(NSString* string);
    static Ref<TQMCompletionMatch> initWithString(NSString* string);
    static Ref<TQMCompletionMatch> initWithString_wordIndexPath_characterIndexPath_score(NSString* string,
                                                                                       TQMIndexPath* wordIndexPath,
                                                                                       TQMIndexPath* characterIndexPath,
                                                                                       int32_t score);

    Ref<TQMCompletionMatch> sequenceByAddingWordIndex_characterIndex_withScore(uint32_t wordIndex, uint32_t characterIndex,
                                                                             int32_t score);
    Ref<TQMCompletionMatch> sequenceByAddingScore(int32_t score);
    Ref<TQMCompletionMatch> _preretainedSequenceByAddingWordIndex_characterIndex_withScore(uint32_t wordIndex,
                                                                                         uint32_t characterIndex,
                                                                                         int32_t score) {
        return sequenceByAddingWordIndex_characterIndex_withScore(wordIndex, characterIndex, score);
    }
    Ref<TQMCompletionMatch> _preretainedSequenceByAddingScore(int32_t score) { return sequenceByAddingScore(score); }

    NSString* string() const { return _string; }
    TQMIndexPath* wordIndexPath() const { return _wordIndexPath; }
    TQMIndexPath* characterIndexPath() const { return _characterIndexPath; }
    int32_t score() const { return _score; }
    // Defined once a character was matched.
    uint32_t lastWordIndex() const { return _wordIndexPath->indexAtPosition(_wordIndexPath->length() - 1); }
    uint32_t lastCharacterIndex() const {
        return _characterIndexPath->indexAtPosition(_characterIndexPath->length() - 1);
    }

    // Appends every scored placement of the filter (expected in lower case) in the string, by
    // increasing character indexes, until the results hold 100 matches.
    static void addMatchesForFilter_inString_toResults(NSString* filter, NSString* string, NSMutableArray* results);
    static Ref<NSArray> matchesForFilter_inString(NSString* filter, NSString* string);
    // Over many strings: with shouldUnique the best placement of each, else all of them (100 in
    // all); by descending score when shouldSort.
    static Ref<NSArray> matchesForFilter_inArray_shouldSort_shouldUnique(NSString* filter, NSArray* strings,
                                                                       bool shouldSort, bool shouldUnique);
    // The highest score, the earlier of equals; null for none.
    static TQMCompletionMatch* bestOfMatches(NSObject* matches);

    // The string with each run of matched characters between the prefix and the suffix, every
    // character passed through the transform when one is given.
    Ref<NSString> stringBySurroundingMatchRangesWithPrefix_suffix_transformSubstrings(NSString* prefix, NSString* suffix,
                                                                                     const SubstringTransform& transform);
    Ref<NSString> xmlStringWithMatchingSpanClass(NSString* className);
    Ref<NSString> debugString();
    Ref<NSMutableDictionary> debugDictionary() override;

private:
    Ref<NSString> _string;
    Ref<TQMIndexPath> _wordIndexPath;
    Ref<TQMIndexPath> _characterIndexPath;
    int32_t _score = 0;
};

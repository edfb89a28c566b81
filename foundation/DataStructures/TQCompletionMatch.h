#pragma once
// How well a typed filter matches a string, for completion lists that order candidates while a
// person types. Every character of the filter must appear in the string in order, not
// necessarily adjacent; a placement earns points for starting the phrase, starting words,
// following the previous match's character or word directly, hitting capital letters, ending
// the phrase and matching all of it. A match records, for each filter character, the word
// number and the index of the character it matched.
//
// The seven scores are read once, at the first matching call, from the preferences
// "TQCompletionMatchScoreFor...", whose defaults the foundation library registers.
#include <functional>

#include "foundation/Base/TQObject.h"
#include "foundation/DataStructures/TQIndexPath.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSMutableArray.h"

class NSMutableAttributedString;

inline constexpr NSString* TQCompletionMatchScoreForFullMatchKey = NS("TQCompletionMatchScoreForFullMatch");
inline constexpr NSString* TQCompletionMatchScoreForPhraseStartKey = NS("TQCompletionMatchScoreForPhraseStart");
inline constexpr NSString* TQCompletionMatchScoreForPhraseEndKey = NS("TQCompletionMatchScoreForPhraseEnd");
inline constexpr NSString* TQCompletionMatchScoreForConsecutiveCharacterKey =
    NS("TQCompletionMatchScoreForConsecutiveCharacter");
inline constexpr NSString* TQCompletionMatchScoreForConsecutiveWordKey = NS("TQCompletionMatchScoreForConsecutiveWord");
inline constexpr NSString* TQCompletionMatchScoreForWordStartKey = NS("TQCompletionMatchScoreForWordStart");
inline constexpr NSString* TQCompletionMatchScoreForCapitalLetterKey = NS("TQCompletionMatchScoreForCapitalLetter");

class TQCompletionMatch : public TQObject {
    VORN_DECLARE_CLASS(TQCompletionMatch)
public:
    using SubstringTransform = std::function<Ref<NSString>(NSString* substring)>;

    // Not to be used: raises through KZRaiseUnusedImplementation.
    TQCompletionMatch();
    TQCompletionMatch(NSString* string, TQIndexPath* wordIndexPath, TQIndexPath* characterIndexPath, int32_t score);

    // Every scored placement of the filter (expected in lower case) in the string, in the order
    // they are found: by increasing character indexes.
    static Ref<NSArray> matchesForFilter_inString(NSString* filter, NSString* string);
    // Appends them, stopping once the results hold 100 matches.
    static void addMatchesForFilter_inString_toResults(NSString* filter, NSString* string, NSMutableArray* results);
    // Over many strings: with shouldUnique the best placement of each (100 searched per
    // string), else all of them (100 in all); by descending score when shouldSort.
    static Ref<NSArray> matchesForFilter_inArray_shouldSort_shouldUnique(NSString* filter, NSArray* strings,
                                                                       bool shouldSort, bool shouldUnique);
    // The highest score, the earlier of equals; null for an empty array.
    static TQCompletionMatch* bestOfMatches(NSArray* matches);
    static Ref<TQCompletionMatch> completionMatchWithString(NSString* string);

    static Ref<TQCompletionMatch> initWithString_wordIndexPath_characterIndexPath_score(NSString* string,
                                                                                      TQIndexPath* wordIndexPath,
                                                                                      TQIndexPath* characterIndexPath,
                                                                                      int32_t score);
    static Ref<TQCompletionMatch> initWithString(NSString* string);

    Ref<TQCompletionMatch> _preretainedSequenceByAddingWordIndex_characterIndex_withScore(NSUInteger wordIndex,
                                                                                        NSUInteger characterIndex,
                                                                                        int32_t score);
    Ref<TQCompletionMatch> sequenceByAddingWordIndex_characterIndex_withScore(NSUInteger wordIndex,
                                                                            NSUInteger characterIndex, int32_t score);
    Ref<TQCompletionMatch> _preretainedSequenceByAddingScore(int32_t score);
    Ref<TQCompletionMatch> sequenceByAddingScore(int32_t score);

    NSString* string() const { return _string; }
    TQIndexPath* wordIndexPath() const { return _wordIndexPath; }
    TQIndexPath* characterIndexPath() const { return _characterIndexPath; }
    int32_t score() const { return _score; }
    // Defined once a character was matched.
    NSUInteger lastWordIndex() const { return _wordIndexPath->indexAtPosition(_wordIndexPath->length() - 1); }
    NSUInteger lastCharacterIndex() const {
        return _characterIndexPath->indexAtPosition(_characterIndexPath->length() - 1);
    }

    // Sets the attributes on each matched character, at its index plus the start index.
    void setAttributes_onAttributedString_startingAtIndex(NSDictionary* attributes,
                                                          NSMutableAttributedString* attributedString,
                                                          NSUInteger startIndex);
    // The string with each run of matched characters between the prefix and the suffix, every
    // character (a surrogate pair as one) passed through the transform when one is given.
    Ref<NSString> stringBySurroundingMatchRangesWithPrefix_suffix_transformSubstrings(NSString* prefix,
                                                                                     NSString* suffix,
                                                                                     const SubstringTransform& transform);
    // Runs in <span class="..."> and </span>, the text XML-quoted.
    Ref<NSString> xmlStringWithMatchingSpanClass(NSString* className);
    // Runs in "[" and "]".
    Ref<NSString> debugString();

    Ref<NSMutableDictionary> debugDictionary() override;

private:
    Ref<NSString> _string;
    Ref<TQIndexPath> _wordIndexPath;
    Ref<TQIndexPath> _characterIndexPath;
    int32_t _score = 0;
};

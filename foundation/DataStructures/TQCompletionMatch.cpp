#include "foundation/DataStructures/TQCompletionMatch.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/DataStructures/TQCharacterSet.h"
#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "foundation/XML/TQXMLQuoting.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/MergeSort.h"
#include "platform/Foundation/NSAttributedString.h"
#include "platform/Foundation/NSCharacterSet.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(TQCompletionMatch, TQObject)

namespace {

constexpr NSUInteger resultLimit = 100;

struct ScoreSettings {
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

const ScoreSettings& scoreSettings() {
    static const ScoreSettings settings = [] {
        TQPreferenceWrapper* preferences = TQPreferenceWrapper::sharedPreferenceWrapper();
        return ScoreSettings{
            preferences->integerForKey(TQCompletionMatchScoreForFullMatchKey),
            preferences->integerForKey(TQCompletionMatchScoreForPhraseStartKey),
            preferences->integerForKey(TQCompletionMatchScoreForPhraseEndKey),
            preferences->integerForKey(TQCompletionMatchScoreForConsecutiveCharacterKey),
            preferences->integerForKey(TQCompletionMatchScoreForConsecutiveWordKey),
            preferences->integerForKey(TQCompletionMatchScoreForWordStartKey),
            preferences->integerForKey(TQCompletionMatchScoreForCapitalLetterKey),
            TQCharacterSet::whitespaceTQCharacterSet(),
            make<TQCharacterSet>(NSCharacterSet::uppercaseLetterCharacterSet()),
        };
    }();
    return settings;
}

// Scores saturate rather than wrap, whatever integers the settings hold.
int32_t clampedScore(int64_t score) {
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

class PlacementSearch {
public:
    PlacementSearch(NSString* filter, NSString* string, NSMutableArray* results)
        : _settings(scoreSettings()), _filter(filter->characters()), _string(string->characters()),
          _lower(lowercaseUnits(_string)), _results(results) {}

    void run(TQCompletionMatch* start) {
        if (!findLatestPositions())
            return;
        search(start, 0, 0, true, 0);
    }

private:
    // latest[k]: the rightmost index at which filter character k can still be followed by the
    // rest of the filter. False when the filter does not fit at all.
    bool findLatestPositions() {
        _latest.resize(_filter.size());
        size_t limit = _lower.size();
        for (size_t k = _filter.size(); k-- > 0;) {
            size_t i = limit;
            while (i > k && _lower[i - 1] != _filter[k])
                --i;
            if (i <= k)
                return false;
            _latest[k] = i - 1;
            limit = i - 1;
        }
        return true;
    }

    void search(TQCompletionMatch* match, size_t k, size_t s, bool previousIsWhitespace, NSUInteger wordNumber) {
        if (k == _filter.size()) {
            int64_t points = 0;
            if (s == _string.size())
                points += _settings.phraseEnd;
            if (_filter.size() == _string.size())
                points += _settings.fullMatch;
            _results->addObject(match->sequenceByAddingScore(clampedScore(points)));
            return;
        }
        if (s == _string.size())
            return;
        for (size_t i = s; i <= _latest[k] && _results->count() < resultLimit; ++i) {
            bool isWhitespace = _settings.whitespace->characterIsMember(_lower[i]);
            bool startsWord = !isWhitespace && previousIsWhitespace;
            if (startsWord)
                ++wordNumber;
            previousIsWhitespace = isWhitespace;
            if (_lower[i] != _filter[k])
                continue;
            int64_t points = 0;
            if (i == 0) {
                points = _settings.phraseStart;
            } else if (k == 0) {
                points = startsWord ? _settings.wordStart : 0;
            } else {
                if (i == match->lastCharacterIndex() + 1)
                    points += _settings.consecutiveCharacter;
                if (startsWord)
                    points += wordNumber == match->lastWordIndex() + 1 ? _settings.consecutiveWord + _settings.wordStart
                                                                       : _settings.wordStart - 1;
            }
            if (_settings.uppercaseLetters->characterIsMember(_string[i]))
                points += _settings.capitalLetter;
            Ref<TQCompletionMatch> extended = match->sequenceByAddingWordIndex_characterIndex_withScore(
                wordNumber, static_cast<NSUInteger>(i), clampedScore(points));
            search(extended, k + 1, i + 1, isWhitespace, wordNumber);
        }
    }

    const ScoreSettings& _settings;
    std::u16string_view _filter;
    std::u16string_view _string;
    std::u16string _lower;
    NSMutableArray* _results;
    std::vector<size_t> _latest;
};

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
    return make<TQCompletionMatch>(string, TQIndexPath::emptyIndexPath(), TQIndexPath::emptyIndexPath(), 0);
}

Ref<TQCompletionMatch> TQCompletionMatch::completionMatchWithString(NSString* string) { return initWithString(string); }

Ref<TQCompletionMatch> TQCompletionMatch::_preretainedSequenceByAddingWordIndex_characterIndex_withScore(
    NSUInteger wordIndex, NSUInteger characterIndex, int32_t score) {
    return make<TQCompletionMatch>(_string, _wordIndexPath->indexPathByAddingIndex(wordIndex),
                                   _characterIndexPath->indexPathByAddingIndex(characterIndex),
                                   clampedScore(int64_t{_score} + score));
}

Ref<TQCompletionMatch> TQCompletionMatch::sequenceByAddingWordIndex_characterIndex_withScore(NSUInteger wordIndex,
                                                                                          NSUInteger characterIndex,
                                                                                          int32_t score) {
    return _preretainedSequenceByAddingWordIndex_characterIndex_withScore(wordIndex, characterIndex, score);
}

Ref<TQCompletionMatch> TQCompletionMatch::_preretainedSequenceByAddingScore(int32_t score) {
    return make<TQCompletionMatch>(_string, _wordIndexPath, _characterIndexPath, clampedScore(int64_t{_score} + score));
}

Ref<TQCompletionMatch> TQCompletionMatch::sequenceByAddingScore(int32_t score) {
    return _preretainedSequenceByAddingScore(score);
}

void TQCompletionMatch::addMatchesForFilter_inString_toResults(NSString* filter, NSString* string,
                                                               NSMutableArray* results) {
    if (!filter || !string || !results)
        return;
    PlacementSearch(filter, string, results).run(completionMatchWithString(string));
}

Ref<NSArray> TQCompletionMatch::matchesForFilter_inString(NSString* filter, NSString* string) {
    Ref<NSMutableArray> results = NSMutableArray::array();
    addMatchesForFilter_inString_toResults(filter, string, results);
    return results;
}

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
        placements->removeAllObjects();
        addMatchesForFilter_inString_toResults(filter, string, placements);
        if (TQCompletionMatch* best = bestOfMatches(placements))
            results->addObject(best);
    }
    if (shouldSort)
        results->sortUsingComparator([](NSObject* first, NSObject* second) {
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
    for (NSUInteger index : indexes)
        attributedString->setAttributes_range(attributes, NSMakeRange(index + startIndex, 1));
}

Ref<NSString> TQCompletionMatch::stringBySurroundingMatchRangesWithPrefix_suffix_transformSubstrings(
    NSString* prefix, NSString* suffix, const SubstringTransform& transform) {
    auto transformed = [&transform](NSString* piece) -> Ref<NSString> {
        if (transform)
            return transform(piece);
        return piece;
    };
    if (_characterIndexPath->length() == 0)
        return transformed(_string);
    std::vector<NSUInteger> indexes(_characterIndexPath->length());
    _characterIndexPath->getIndexes(indexes.data());
    std::vector<bool> matched(_string->length());
    for (NSUInteger index : indexes)
        if (index < matched.size())
            matched[index] = true;

    Ref<NSMutableString> text = NSMutableString::string();
    std::u16string_view units = _string->characters();
    bool inRun = false;
    for (size_t i = 0; i < units.size();) {
        size_t length = U16_IS_LEAD(units[i]) && i + 1 < units.size() && U16_IS_TRAIL(units[i + 1]) ? 2 : 1;
        if (matched[i] != inRun) {
            text->appendString(matched[i] ? prefix : suffix);
            inRun = matched[i];
        }
        Ref<NSString> piece = transformed(_string->substringWithRange(NSMakeRange(static_cast<NSUInteger>(i),
                                                                                  static_cast<NSUInteger>(length))));
        if (piece)
            text->appendString(piece);
        i += length;
    }
    if (inRun)
        text->appendString(suffix);
    return text;
}

Ref<NSString> TQCompletionMatch::xmlStringWithMatchingSpanClass(NSString* className) {
    return stringBySurroundingMatchRangesWithPrefix_suffix_transformSubstrings(
        NSString::stringWithFormat(NS("<span class=\"%@\">"), className), NS("</span>"), [](NSString* piece) {
            return TQXMLCreateQuotedString(piece, TQXMLBasicQuotingMask, nullptr, kCFStringEncodingUTF8);
        });
}

Ref<NSString> TQCompletionMatch::debugString() {
    return stringBySurroundingMatchRangesWithPrefix_suffix_transformSubstrings(NS("["), NS("]"), nullptr);
}

Ref<NSMutableDictionary> TQCompletionMatch::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    try {
        if (Ref<NSString> text = debugString())
            dictionary->setObject_forKey(text, NS("debugString"));
    } catch (const NSException&) {
    }
    if (_string)
        dictionary->setObject_forKey(_string, NS("_string"));
    if (_wordIndexPath)
        dictionary->setObject_forKey(_wordIndexPath, NS("_wordIndexPath"));
    if (_characterIndexPath)
        dictionary->setObject_forKey(_characterIndexPath, NS("_characterIndexPath"));
    dictionary->setObject_forKey(NSNumber::numberWithInt(_score), NS("_score"));
    return dictionary;
}

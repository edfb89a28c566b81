/*
 * Evaluates one comparison to true, false or unknown. Both expressions are evaluated against the
 * object first; an ANY or ALL modifier then feeds the left members one by one through the same
 * comparison that a direct predicate uses once. That comparison works out the affinity of the
 * operands, then hands them to a helper for equality, order, membership, bounds or text. Missing
 * values give unknown in most value operators, while the text operators answer only true or false.
 * The predicate's fields are set at construction and only read here, so evaluation leaves no state
 * behind.
 */
#include "platform/Foundation/NSComparisonPredicate.h"

#include <unicode/regex.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSSet.h"
#include "platform/Foundation/PredicateValueOrder.h"
#include "platform/Foundation/StringSearch.h"
#include "platform/Foundation/SubstringMatch.h"

VORN_DEFINE_CLASS(NSComparisonPredicate, NSPredicate)

namespace {

// A null pointer and an NSNull object count alike, so callers need not tell an absent key from a
// stored null.
bool isMissing(NSObject* value) { return !value || cast<NSNull>(value); }

// Predicate options and string search options are separate sets of bits, so they are translated
// one by one; other bits are dropped.
NSUInteger searchOptions(NSUInteger predicateOptions) {
    NSUInteger options = 0;
    if (predicateOptions & NSCaseInsensitivePredicateOption)
        options |= NSCaseInsensitiveSearch;
    if (predicateOptions & NSDiacriticInsensitivePredicateOption)
        options |= NSDiacriticInsensitiveSearch;
    return options;
}

bool valuesEqual(NSObject* a, NSObject* b, NSUInteger options) {
    std::optional<NSComparisonResult> result = PredicateOrderValues(a, b, options);
    // A pair that has no defined order falls back to the object's own equality. This calls a
    // method on the first value, so callers rule out missing values beforehand.
    return result ? *result == NSOrderedSame : a->isEqual(b);
}

// The members of an array or a set, or the value itself as the only member.
std::vector<id> membersOf(NSObject* value) {
    if (auto* array = cast<NSArray>(value))
        return array->objects();
    if (auto* set = cast<NSSet>(value))
        return set->allObjects()->objects();
    // A missing value also comes back as one member, not as an empty list, which matters to the
    // empty check in membership.
    return {value};
}

// Text with the diacritic and case options applied, for the wildcard and pattern operators.
icu::UnicodeString foldText(NSString* text, NSUInteger options) {
    std::u16string folded = foldUTF16(text->characters(), searchOptions(options));
    return icu::UnicodeString(folded.data(), static_cast<int32_t>(folded.size()));
}

bool matchesWildcards(const icu::UnicodeString& text, const icu::UnicodeString& pattern) {
    int32_t t = 0, p = 0, starPattern = -1, starText = 0;
    while (t < text.length()) {
        if (p < pattern.length() && (pattern[p] == u'?' || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.length() && pattern[p] == u'*') {
            // Remembers where the star stands and where the text was, and first lets the star
            // cover nothing.
            starPattern = p++;
            starText = t;
        } else if (starPattern >= 0) {
            // On a mismatch the last star takes one more character and matching resumes just after
            // it. For "aab" against "*ab", the first "a" matches but the second meets "b"; the
            // star then covers the first "a", and "ab" matches the rest. Since starText grows on
            // each retry, the loop ends.
            p = starPattern + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    // Stars left over at the end of the text cover nothing; any other leftover pattern character
    // makes the match fail.
    while (p < pattern.length() && pattern[p] == u'*')
        ++p;
    return p == pattern.length();
}

bool matchesRegularExpression(NSString* text, NSString* pattern, NSUInteger options) {
    UErrorCode status = U_ZERO_ERROR;
    // Case is left to the regex flag and not folded into the pattern, because escapes such as \d
    // and \D differ only in case. Diacritics are folded in both pattern and text.
    uint32_t flags = (options & NSCaseInsensitivePredicateOption) ? UREGEX_CASE_INSENSITIVE : 0;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(foldText(pattern, options & NSDiacriticInsensitivePredicateOption), flags, status));
    // A pattern that does not compile makes the comparison false; nothing is raised.
    if (U_FAILURE(status))
        return false;
    // The matcher refers to this string without copying it, so it must be a named local that
    // outlives the matcher. The same goes for the compiled pattern, declared earlier and so
    // destroyed later.
    icu::UnicodeString subject = foldText(text, options & NSDiacriticInsensitivePredicateOption);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(subject, status));
    // The status is tested before the matcher is used, since creating it can fail, and again
    // afterwards, since matching itself can fail. The match must span the whole text.
    return U_SUCCESS(status) && matcher->matches(status) && U_SUCCESS(status);
}

PredicateTruth truthOfOrder(NSPredicateOperatorType type, NSComparisonResult result) {
    switch (type) {
    case NSLessThanPredicateOperatorType: return PredicateTruthFromBool(result == NSOrderedAscending);
    case NSLessThanOrEqualToPredicateOperatorType: return PredicateTruthFromBool(result != NSOrderedDescending);
    case NSGreaterThanPredicateOperatorType: return PredicateTruthFromBool(result == NSOrderedDescending);
    // Stands for "greater than or equal"; callers pass only the four ordering operators.
    default: return PredicateTruthFromBool(result != NSOrderedAscending);
    }
}

PredicateTruth orderedComparison(NSPredicateOperatorType type, NSObject* left, NSObject* right, NSUInteger options) {
    if (isMissing(left) || isMissing(right))
        return PredicateTruth::Unknown;
    std::optional<NSComparisonResult> result = PredicateOrderValues(left, right, options);
    // Values that cannot be ordered give unknown, whereas valuesEqual settles such a pair with
    // isEqual.
    return result ? truthOfOrder(type, *result) : PredicateTruth::Unknown;
}

// The members count as constants beside the left operand, which gives them its affinity.
PredicateTruth membership(NSObject* left, NSObject* right, NSUInteger options, PredicateAffinity affinity) {
    std::vector<id> members = membersOf(right);
    // Tested before the left value, so a missing value in an empty collection is false, while in a
    // collection of one number it is unknown.
    if (members.empty())
        return PredicateTruth::False;
    if (isMissing(left))
        return PredicateTruth::Unknown;
    // A missing member might have been the value sought, so it turns a failed search into unknown:
    // 3 in {1, null} is unknown. A real match still wins, wherever it stands in the list.
    bool sawMissing = false;
    for (const id& member : members) {
        if (isMissing(member))
            sawMissing = true;
        else if (valuesEqual(left, PredicateValueWithAffinity(member, affinity), options))
            return PredicateTruth::True;
    }
    return sawMissing ? PredicateTruth::Unknown : PredicateTruth::False;
}

PredicateTruth between(NSObject* left, NSObject* right, NSUInteger options, PredicateAffinity affinity) {
    auto* bounds = cast<NSArray>(right);
    // A wrong right operand is an error in the predicate itself, so it raises even when the left
    // value is missing.
    if (!bounds || bounds->count() != 2)
        NSException::raise(NSInvalidArgumentException, NS("BETWEEN needs an array of two bounds"));
    PredicateTruth low = orderedComparison(NSGreaterThanOrEqualToPredicateOperatorType, left,
                                           PredicateValueWithAffinity(bounds->objectAtIndex(0), affinity), options);
    PredicateTruth high = orderedComparison(NSLessThanOrEqualToPredicateOperatorType, left,
                                            PredicateValueWithAffinity(bounds->objectAtIndex(1), affinity), options);
    // One failed bound decides the answer even if the other is unknown: 3 between {5, null} is
    // false, but 3 between {1, null} is unknown. Both bounds are inclusive.
    if (low == PredicateTruth::False || high == PredicateTruth::False)
        return PredicateTruth::False;
    return low == PredicateTruth::True && high == PredicateTruth::True ? PredicateTruth::True : PredicateTruth::Unknown;
}

NSString* operatorName(NSPredicateOperatorType type) {
    switch (type) {
    case NSLessThanPredicateOperatorType: return NS("<");
    case NSLessThanOrEqualToPredicateOperatorType: return NS("<=");
    case NSGreaterThanPredicateOperatorType: return NS(">");
    case NSGreaterThanOrEqualToPredicateOperatorType: return NS(">=");
    case NSEqualToPredicateOperatorType: return NS("==");
    case NSNotEqualToPredicateOperatorType: return NS("!=");
    case NSMatchesPredicateOperatorType: return NS("MATCHES");
    case NSLikePredicateOperatorType: return NS("LIKE");
    case NSBeginsWithPredicateOperatorType: return NS("BEGINSWITH");
    case NSEndsWithPredicateOperatorType: return NS("ENDSWITH");
    case NSInPredicateOperatorType: return NS("IN");
    case NSContainsPredicateOperatorType: return NS("CONTAINS");
    case NSBetweenPredicateOperatorType: return NS("BETWEEN");
    }
    // The constructor does not check the operator, so a value outside the enumeration can reach
    // this point.
    return NS("?");
}

}  // namespace

NSComparisonPredicate::NSComparisonPredicate(NSExpression* left, NSExpression* right,
                                             NSComparisonPredicateModifier modifier, NSPredicateOperatorType type,
                                             NSUInteger options)
    : _left(left), _right(right), _modifier(modifier), _type(type), _options(options) {
    // Evaluation, equality and hashing all use both expressions without a null check and rely on
    // this one.
    if (!left || !right)
        NSException::raise(NSInvalidArgumentException, NS("NSComparisonPredicate needs two expressions"));
}

PredicateTruth NSComparisonPredicate::truthWithObject(NSObject* object) {
    id left = _left->expressionValueWithObject_context(object, nullptr);
    id right = _right->expressionValueWithObject_context(object, nullptr);
    if (_modifier == NSDirectPredicateModifier)
        return compare(left, right);
    // The truth that settles the answer at once: one true member for ANY, one false member for
    // ALL. The opposite is the answer when nothing settles it, so an empty or missing collection
    // gives false for ANY and true for ALL.
    PredicateTruth decisive = _modifier == NSAnyPredicateModifier ? PredicateTruth::True : PredicateTruth::False;
    PredicateTruth answer = PredicateTruthNot(decisive);
    if (isMissing(left))
        return answer;
    for (const id& member : membersOf(left)) {
        PredicateTruth truth = compare(member, right);
        if (truth == decisive)
            return decisive;
        // The loop goes on after an unknown, because a later member can still be decisive.
        if (truth == PredicateTruth::Unknown)
            answer = PredicateTruth::Unknown;
    }
    return answer;
}

PredicateTruth NSComparisonPredicate::compare(NSObject* left, NSObject* right) {
    // Only a key path lends affinity, taken from the value it produced. Under ANY or ALL that
    // value is the single member being compared, so each member sets its own affinity.
    auto affinityOf = [](NSExpression* expression, NSObject* value) {
        return expression->expressionType() == NSKeyPathExpressionType ? PredicateAffinityOfValue(value)
                                                                       : PredicateAffinity::None;
    };
    PredicateAffinity affinity = PredicateComparisonAffinity(affinityOf(_left, left), affinityOf(_right, right));
    switch (_type) {
    case NSEqualToPredicateOperatorType:
    case NSNotEqualToPredicateOperatorType: {
        bool wantEqual = _type == NSEqualToPredicateOperatorType;
        // Equality with a missing constant is a plain test for a missing left value: with the left
        // missing, == is true and != is false. A missing value from any other kind of right
        // expression falls through to unknown.
        if (isMissing(right) && _right->expressionType() == NSConstantValueExpressionType)
            return PredicateTruthFromBool(isMissing(left) == wantEqual);
        if (isMissing(left) || isMissing(right))
            return PredicateTruth::Unknown;
        return PredicateTruthFromBool(valuesEqual(PredicateValueWithAffinity(left, affinity),
                                                  PredicateValueWithAffinity(right, affinity), _options) == wantEqual);
    }
    case NSLessThanPredicateOperatorType:
    case NSLessThanOrEqualToPredicateOperatorType:
    case NSGreaterThanPredicateOperatorType:
    case NSGreaterThanOrEqualToPredicateOperatorType:
        return orderedComparison(_type, PredicateValueWithAffinity(left, affinity),
                                 PredicateValueWithAffinity(right, affinity), _options);
    case NSInPredicateOperatorType:
        // Only the left operand's affinity counts here and for BETWEEN, as the right side is a
        // collection whose items are converted individually.
        return membership(left, right, _options, PredicateComparisonAffinity(affinityOf(_left, left), PredicateAffinity::None));
    case NSBetweenPredicateOperatorType:
        return between(left, right, _options, PredicateComparisonAffinity(affinityOf(_left, left), PredicateAffinity::None));
    default: break;
    }

    auto* text = cast<NSString>(left);
    auto* pattern = cast<NSString>(right);
    // Missing or non-text operands make the text operators false, not unknown.
    if (!text || !pattern)
        return PredicateTruth::False;
    switch (_type) {
    // The third argument asks for a match at the start of the text; CONTAINS passes false to
    // accept one anywhere.
    case NSBeginsWithPredicateOperatorType: return PredicateTruthFromBool(substringMatches(text, pattern, true, _options));
    case NSContainsPredicateOperatorType: return PredicateTruthFromBool(substringMatches(text, pattern, false, _options));
    case NSEndsWithPredicateOperatorType: {
        // Searching backwards and anchored allows a match only at the very end of the text.
        NSRange found = text->rangeOfString_options(pattern, searchOptions(_options) | NSBackwardsSearch | NSAnchoredSearch);
        return PredicateTruthFromBool(found.location != static_cast<NSUInteger>(NSNotFound));
    }
    case NSLikePredicateOperatorType:
        return PredicateTruthFromBool(matchesWildcards(foldText(text, _options), foldText(pattern, _options)));
    case NSMatchesPredicateOperatorType:
        return PredicateTruthFromBool(matchesRegularExpression(text, pattern, _options));
    default: break;
    }
    // Reached only when both operands are text and the operator is outside the enumeration.
    NSException::raise(NSInvalidArgumentException,
                       NSString::stringWithFormat(NS("Unsupported predicate operator type %u"), _type));
}

Ref<NSString> NSComparisonPredicate::description() {
    auto text = NSMutableString::string();
    if (_modifier == NSAnyPredicateModifier)
        text->appendString(NS("ANY "));
    else if (_modifier == NSAllPredicateModifier)
        text->appendString(NS("ALL "));
    text->appendFormat(NS("%@ %@"), _left, operatorName(_type));
    bool caseInsensitive = _options & NSCaseInsensitivePredicateOption;
    bool diacriticInsensitive = _options & NSDiacriticInsensitivePredicateOption;
    // Gives [c], [d] or [cd], and no brackets when neither option is set.
    if (caseInsensitive || diacriticInsensitive)
        text->appendFormat(NS("[%s%s]"), caseInsensitive ? "c" : "", diacriticInsensitive ? "d" : "");
    text->appendFormat(NS(" %@"), _right);
    return text;
}

bool NSComparisonPredicate::isEqual(NSObject* other) {
    auto* predicate = cast<NSComparisonPredicate>(other);
    // The plain fields are compared first, so the expressions are visited only when these agree.
    return predicate && predicate->_type == _type && predicate->_modifier == _modifier &&
           predicate->_options == _options && _left->isEqual(predicate->_left) && _right->isEqual(predicate->_right);
}

// The modifier and options are left out, so predicates differing only there share a hash. That is
// allowed, since equal predicates still hash alike.
NSUInteger NSComparisonPredicate::hash() { return (_left->hash() * 31u + _right->hash()) * 31u + _type; }

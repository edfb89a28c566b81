/*
 * Builds the result list of a picker. The class passed in is instantiated and its override of
 * _optionMatches_filter_nullFilter is asked about one option at a time; the non-null results are
 * collected and then sorted in place. The sort reads the results through key-value coding, so a
 * result may be any object that answers the keys "match" and "object".
 */
#include "model/TQMCompletionSorting.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "model/TQMCompletionMatch.h"
#include "model/TQMModelKeys.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNull.h"

VORN_DEFINE_CLASS(TQMCompletionSorting, TQObject)

id TQMCompletionSorting::_optionMatches_filter_nullFilter(NSObject*, NSString*, bool) {
    KZRaiseAbstract(this, "_optionMatches:filter:nullFilter:");
}

Ref<NSArray> TQMCompletionSorting::matchesFromOptions_filter(Class* cls, NSArray* options, NSString* filter) {
    Ref<NSMutableArray> results = NSMutableArray::array();
    Ref<NSObject> instance = cls ? cls->createInstance() : nullptr;
    // A null class, or one that is not a sorter, gives null here, and the caller gets an empty
    // array rather than null.
    auto* sorter = cast<TQMCompletionSorting>(instance.get());
    if (!sorter || !options)
        return results;
    // The NSNull test has to precede length(), which NSNull does not answer.
    bool nullFilter = !filter || cast<NSNull>(static_cast<NSObject*>(filter)) || filter->length() == 0;
    // The index is unsigned, so it is tested before it is lowered: a count of 3 visits 2, 1, 0 and
    // a count of 0 visits nothing.
    for (NSUInteger i = options->count(); i-- > 0;)
        if (id result = sorter->_optionMatches_filter_nullFilter(options->objectAtIndex(i), filter, nullFilter))
            results->addObject(result);
    results->sortUsingComparator([](NSObject* first, NSObject* second) {
        id firstMatch = first->valueForKey(NS("match"));
        id secondMatch = second->valueForKey(NS("match"));
        auto* a = cast<TQMCompletionMatch>(firstMatch.get());
        auto* b = cast<TQMCompletionMatch>(secondMatch.get());
        // A result without a match scores 0 instead of failing.
        int32_t scoreA = a ? a->score() : 0;
        int32_t scoreB = b ? b->score() : 0;
        if (scoreA != scoreB)
            return scoreA > scoreB ? NSOrderedAscending : NSOrderedDescending;
        id firstObject = first->valueForKey(NS("object"));
        id secondObject = second->valueForKey(NS("object"));
        id firstPath = firstObject ? firstObject->valueForKey(TQMRankPathKey) : nullptr;
        id secondPath = secondObject ? secondObject->valueForKey(TQMRankPathKey) : nullptr;
        // A result with a rank path goes before one without; two without compare as equal.
        if (!firstPath || !secondPath)
            return firstPath ? NSOrderedAscending : secondPath ? NSOrderedDescending : NSOrderedSame;
        return sendMessage<NSComparisonResult>(firstPath, "compare:", secondPath.get());
    });
    return results;
}

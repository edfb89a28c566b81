// The orders a perspective sorts actions and projects in: a key chosen by the sort identifier,
// then inbox items first, then the outline order, then the date added.
#include <tuple>

#include "model/TQMIndexPath.h"
#include "model/TQMModelKeys.h"
#include "model/TQMNamedObject.h"
#include "model/TQMNilMarkerSortDescriptor.h"
#include "model/TQMPerspective.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSString.h"

namespace {

// The comparisons the sort descriptors send by name.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool comparisonsRegistered =
    registerMethod<&TQMIndexPath::parentsLastCompare>(TQMIndexPath::classObject(), "parentsLastCompare:") &&
    registerMethod<&TQMNamedObject::compareByHierarchicalName>(TQMNamedObject::classObject(),
                                                              "compareByHierarchicalName:");
VORN_LOAD_TIME_REGISTRATION_END

struct SortEntry {
    const char* identifier;
    // A null key marks the row that adds no leading descriptors, so that only the common tail
    // orders the list.
    NSString* key;
    bool ascending;
    // The comparison is sent by name to the values found under the key, so a custom one has to be
    // registered, as "compareByHierarchicalName:" is above.
    SEL selector;
};

// Finds the row for the identifier and builds its descriptors, most significant first. "due" gives
// five: two for the due date, then inbox, rank path and date added. "project" in the action table
// has a null key and gives just the last three.
Ref<NSArray> descriptorsFor(NSString* identifier, std::initializer_list<SortEntry> table, const char* fallback) {
    const SortEntry* chosen = nullptr;
    const SortEntry* defaultEntry = nullptr;
    for (const SortEntry& entry : table) {
        if (identifier && identifier->isEqualToString(NSString::stringWithUTF8String(entry.identifier)))
            chosen = &entry;
        // Comparing as a string_view matches the text; two const char pointers would compare
        // addresses.
        if (std::string_view(entry.identifier) == fallback)
            defaultEntry = &entry;
    }
    // A null or unknown identifier ends up here and sorts by the fallback row.
    if (!chosen)
        chosen = defaultEntry;
    Ref<NSMutableArray> descriptors = NSMutableArray::array();
    if (chosen && chosen->key) {
        // Both descriptors use the same key and direction. The nil marker one comes first, so the
        // row's own comparison decides only between objects that the marker leaves equal.
        descriptors->addObject(TQMNilMarkerSortDescriptor::initWithKey_ascending(chosen->key, chosen->ascending));
        descriptors->addObject(
            NSSortDescriptor::sortDescriptorWithKey_ascending_selector(chosen->key, chosen->ascending, chosen->selector));
    }
    // Descending puts true before false.
    descriptors->addObject(NSSortDescriptor::sortDescriptorWithKey_ascending(TQMEffectiveInInboxKey, false));
    descriptors->addObject(
        NSSortDescriptor::sortDescriptorWithKey_ascending_selector(TQMRankPathKey, true, "parentsLastCompare:"));
    // The last tie-break, oldest first. Under "add" the same key already leads in descending
    // order, so only equal dates get this far and the direction here changes nothing.
    descriptors->addObject(NSSortDescriptor::sortDescriptorWithKey_ascending(TQMDateAddedKey, true));
    return descriptors;
}

}  // namespace

// Flags and the added, modified and completed dates run descending, so flagged and latest come
// first; the other keys ascend.
Ref<NSArray> TQMPerspective::actionSortDescriptorsForIdentifier(NSString* identifier) {
    return descriptorsFor(identifier,
                          {{"project", nullptr, true, "compare:"},
                           {"context", TQMContextKey, true, "compareByHierarchicalName:"},
                           {"flagged", TQMEffectiveFlaggedKey, false, "compare:"},
                           {"name", TQMNameKey, true, "localizedCaseInsensitiveCompare:"},
                           {"due", TQMEffectiveDateDueKey, true, "compare:"},
                           {"start", TQMEffectiveDateToStartKey, true, "compare:"},
                           {"add", TQMDateAddedKey, false, "compare:"},
                           {"modified", TQMDateModifiedKey, false, "compare:"},
                           {"completed", TQMDateCompletedKey, false, "compare:"},
                           {"time", TQMEstimatedMinutesKey, true, "compare:"}},
                          "project");
}

// Identifiers belong to their own table: this one knows "complete" where the action table has
// "completed", and an identifier from the wrong table sorts as "none".
Ref<NSArray> TQMPerspective::projectSortDescriptorsForIdentifier(NSString* identifier) {
    return descriptorsFor(identifier,
                          {{"none", nullptr, true, "compare:"},
                           {"name", TQMNameKey, true, "localizedCaseInsensitiveCompare:"},
                           {"flagged", TQMEffectiveFlaggedKey, false, "compare:"},
                           {"due", TQMMinimumDueDateKey, true, "compare:"},
                           {"start", TQMTaskDateToStartKey, true, "compare:"},
                           {"complete", TQMDateCompletedKey, false, "compare:"},
                           {"next-review", TQMNextReviewDateKey, true, "compare:"},
                           {"add", TQMDateAddedKey, false, "compare:"},
                           {"modified", TQMDateModifiedKey, false, "compare:"},
                           {"time", TQMEstimatedMinutesKey, true, "compare:"}},
                          "none");
}

// Without a stored sort, sortIdentifier returns "project" or "none" by the same mode test, which
// is the fallback row of the table chosen here.
Ref<NSArray> TQMPerspective::sortDescriptors() {
    return inContextMode() ? actionSortDescriptorsForIdentifier(sortIdentifier())
                           : projectSortDescriptorsForIdentifier(sortIdentifier());
}

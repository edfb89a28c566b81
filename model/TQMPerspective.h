#pragma once
// A saved view of the actions (entity "Perspective"): its value is a property list naming the
// view mode (by project or by context), the completion, flag and duration filters of each mode,
// the focused projects and folders, the sidebar selection, the grouping, the sort and the search
// text. The perspective turns it into predicates and sort descriptors for the lists. Values
// arrive from other devices, so an entry of the wrong type anywhere reads as missing, and
// identifiers enter predicates only as constant values.
#include "model/TQMDatedObject.h"
#include "platform/Foundation/NSPropertyListSerialization.h"

class NSBundle;
class NSPredicate;
class TQMAttachment;

class TQMPerspective : public TQMDatedObject {
    VORN_DECLARE_CLASS(TQMPerspective)
public:
    // Merges the description (identifier to default value) into the built-in perspectives.
    static void registerItemName_bundle_description(NSString* itemName, NSBundle* bundle, NSObject* description);
    static Ref<NSDictionary> registeredPerspectives();
    static id registeredValueForIdentifier(NSString* identifier);

    // The decoded value, or the built-in value without stored data; never null.
    NSDictionary* value();
    // Stores the value as binary property-list data; null clears it.
    void setValue(NSObject* value);
    id valueData();
    // Stores a different value, telling the observers of the perspective wrapper, and drops the
    // cached value.
    void setValueData(NSData* data);

    // Unreadable or unwritable values are logged and read as none.
    static id propertyListForData(NSData* data, NSString* key = nullptr);
    static Ref<NSData> dataForPropertyList_format(NSObject* value, NSPropertyListFormat format, NSString* key = nullptr);

    bool isBuiltinPerspective();
    // A built-in perspective's localized name, else the value's.
    NSString* name();
    // The attachment when there is exactly one.
    TQMAttachment* iconAttachment();
    NSString* iconNameInBundle();
    NSDictionary* viewState();
    NSArray* focusedObjectIdentifiers();
    NSString* searchFilter();

    // "project" unless the value says "context".
    NSString* viewMode();
    bool inContextMode();
    // The current mode's settings with old filter names brought up to date; never null.
    NSDictionary* viewModeState();
    NSString* collationIdentifier();
    NSString* sortIdentifier();
    NSString* sidebarFilter();
    // The selection paths that are arrays; other entries are dropped.
    Ref<NSArray> sidebarSelectionPaths();

    // Completion "due" and "due-or-flagged" were once filters of their own: they become the
    // completion and flag filters that select the same actions.
    static Ref<NSDictionary> updatedViewModeSettings(NSDictionary* settings);

    // Action filters.
    static Ref<NSPredicate> remainingTaskFilterPredicate();
    static Ref<NSPredicate> availableTaskFilterPredicate();
    static Ref<NSPredicate> completedTaskFilterPredicate();
    static Ref<NSPredicate> nextTaskFilterPredicate();
    static Ref<NSPredicate> availableTaskTreeFilterPredicate();
    static Ref<NSPredicate> completedTaskTreeFilterPredicate();
    static Ref<NSPredicate> nextTaskTreeFilterPredicate();

    // Filter identifier to predicate, each table made once.
    static NSDictionary* contextActionCompletionPredicates();
    static NSDictionary* projectActionDurationPredicates();
    static NSDictionary* contextActionDurationPredicates();
    static NSDictionary* projectActionFlaggedPredicates();
    static NSDictionary* contextActionFlaggedPredicates();
    // The projects whose actions a context-mode completion filter shows; null for all.
    static Ref<NSPredicate> projectFilterPredicateForContextActionCompletionIdentifier(NSString* identifier);

    Ref<NSPredicate> actionCompletionFilterPredicate();
    Ref<NSPredicate> actionDurationFilterPredicate();
    Ref<NSPredicate> actionFlaggedFilterPredicate();
    // The filters joined; true without any.
    Ref<NSPredicate> actionFilterPredicate();
    Ref<NSPredicate> sidebarSelectionPredicate();
    Ref<NSPredicate> sidebarSelectionContextPredicate();
    Ref<NSPredicate> projectFilterPredicate();
    Ref<NSPredicate> actionsInFilteredProjectsPredicate();

    static Ref<NSArray> actionSortDescriptorsForIdentifier(NSString* identifier);
    static Ref<NSArray> projectSortDescriptorsForIdentifier(NSString* identifier);
    Ref<NSArray> sortDescriptors();

private:
    void _updateCachedValues();
    void _flushCachedValues();
    NSString* stringInViewModeState(NSString* key);

    Ref<NSDictionary> _cachedValue;
    Ref<NSString> _cachedLocalizedName;
    Ref<NSString> _cachedViewMode;
    Ref<NSDictionary> _cachedViewModeState;
    struct {
        bool inContextMode : 1;
    } _perspectiveFlags{};
};

// Keys of a perspective's value.
inline constexpr NSString* TQMPerspectiveNameKey = NS("name");
inline constexpr NSString* TQMPerspectiveIconNameInBundleKey = NS("iconNameInBundle");
inline constexpr NSString* TQMPerspectiveViewStateKey = NS("viewState");
inline constexpr NSString* TQMPerspectiveViewModeKey = NS("viewMode");
inline constexpr NSString* TQMPerspectiveViewModeStateKey = NS("viewModeState");
inline constexpr NSString* TQMPerspectiveFocusedObjectsKey = NS("focusedObjects");
inline constexpr NSString* TQMPerspectiveSearchKey = NS("search");
inline constexpr NSString* TQMPerspectiveActionCompletionFilterKey = NS("actionCompletionFilter");
inline constexpr NSString* TQMPerspectiveActionFlaggedFilterKey = NS("actionFlaggedFilter");
inline constexpr NSString* TQMPerspectiveActionDurationFilterKey = NS("actionDurationFilter");
inline constexpr NSString* TQMPerspectiveCollationKey = NS("collation");
inline constexpr NSString* TQMPerspectiveSortKey = NS("sort");
inline constexpr NSString* TQMPerspectiveSidebarFilterKey = NS("sidebarFilter");
inline constexpr NSString* TQMPerspectiveSidebarKey = NS("sidebar");
inline constexpr NSString* TQMPerspectiveSidebarSelectedKey = NS("selected");
inline constexpr NSString* TQMPerspectiveProjectMode = NS("project");
inline constexpr NSString* TQMPerspectiveContextMode = NS("context");

// Sidebar identifiers that stand for every context and for actions without one.
inline constexpr NSString* TQMContextSidebarLibraryIdentifier = NS("com.tarvelworks.vornix.context_sidebar.library");
inline constexpr NSString* TQMUnassignedContextLeafTasksIdentifier =
    NS("com.tarvelworks.vornix.live_fetch.unassigned_or_unavailable_context_leaf_tasks");

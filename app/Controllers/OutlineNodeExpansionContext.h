#pragma once
// Which outline nodes are collapsed: the identifiers of collapsed folders, projects, contexts and
// lists, in the order they were collapsed, each at most once. Every outline node reads its first
// state from a context and records each change into it, so a node's state survives the rebuilds
// of its list. The contexts the lists use keep the identifiers in a user preference
// (PreferencesExpansionContext). Main thread only.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSSet.h"

class OutlineNodeExpansionContext : public TQObject {
    VORN_DECLARE_CLASS(OutlineNodeExpansionContext)
public:
    // The context of the main lists, kept in the preference "CollapsedOutlineRows"; made once and
    // kept for the life of the process.
    static OutlineNodeExpansionContext* defaultExpansionContext();
    // A new context kept in the preference of the key.
    static Ref<OutlineNodeExpansionContext> expansionContextForPreferenceKey(NSString* key);

    // Starts from the strings of the array; anything else in it is ignored.
    explicit OutlineNodeExpansionContext(NSArray* collapsedIdentifiers);

    bool shouldCollapseForIdentifier(NSString* identifier) const;
    // Collapsing an identifier that is already collapsed moves it to the end of the order.
    virtual void setCollapsed_forIdentifier(bool collapsed, NSString* identifier);

    // The collapsed identifiers in the order they were collapsed.
    NSArray* collapsedIdentifiers() const { return _collapsedIdentifiers; }

private:
    Ref<NSMutableArray> _collapsedIdentifiers = NSMutableArray::array();
    Ref<NSMutableSet> _collapsedIdentifierSet = NSMutableSet::set();
};

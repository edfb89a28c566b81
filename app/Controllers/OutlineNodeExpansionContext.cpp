/*
 * Holds the collapsed identifiers twice, in an array that keeps their order and in a set that
 * answers membership. The constructor and the setter change both together, so the set alone
 * decides whether the array needs searching. The factory methods return the preference-backed
 * subclass, while a context made directly keeps its state in memory only.
 */
#include "app/Controllers/OutlineNodeExpansionContext.h"

#include "app/Controllers/PreferencesExpansionContext.h"
#include "foundation/Preferences/TQPreference.h"

VORN_DEFINE_CLASS(OutlineNodeExpansionContext, TQObject)

OutlineNodeExpansionContext* OutlineNodeExpansionContext::defaultExpansionContext() {
    static OutlineNodeExpansionContext* const context =
        expansionContextForPreferenceKey(NS("CollapsedOutlineRows")).leakRef();
    return context;
}

Ref<OutlineNodeExpansionContext> OutlineNodeExpansionContext::expansionContextForPreferenceKey(NSString* key) {
    return make<PreferencesExpansionContext>(TQPreference::preferenceForKey(key));
}

OutlineNodeExpansionContext::OutlineNodeExpansionContext(NSArray* collapsedIdentifiers) {
    if (!collapsedIdentifiers)
        return;
    // The array comes from the preferences file, which anything may have written.
    for (const id& identifier : collapsedIdentifiers->objects()) {
        // The first of two equal strings keeps its place: an array of "A", 5, "B", "A" leaves "A",
        // "B".
        if (!cast<NSString>(identifier.get()) || _collapsedIdentifierSet->containsObject(identifier))
            continue;
        _collapsedIdentifiers->addObject(identifier);
        _collapsedIdentifierSet->addObject(identifier);
    }
}

bool OutlineNodeExpansionContext::shouldCollapseForIdentifier(NSString* identifier) const {
    return identifier && _collapsedIdentifierSet->containsObject(identifier);
}

void OutlineNodeExpansionContext::setCollapsed_forIdentifier(bool collapsed, NSString* identifier) {
    if (!identifier)
        return;
    // Removing before adding keeps the array free of duplicates: collapsing "A" again in "A", "B"
    // gives "B", "A".
    if (_collapsedIdentifierSet->containsObject(identifier))
        _collapsedIdentifiers->removeObject(identifier);
    if (collapsed) {
        _collapsedIdentifiers->addObject(identifier);
        _collapsedIdentifierSet->addObject(identifier);
    } else {
        _collapsedIdentifierSet->removeObject(identifier);
    }
}

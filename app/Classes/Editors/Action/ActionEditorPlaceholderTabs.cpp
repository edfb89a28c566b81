// The interface "ActionEditorDateTab": one empty page, connected as the owning tab's view.
#include "app/Classes/Editors/Action/ActionEditorPlaceholderTabs.h"

#include "app/Classes/Editors/Action/ActionEditorNibGeometry.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UINibRegistry.h"

VORN_DEFINE_CLASS(ActionEditorDateTab, ActionEditorTab)

namespace {

// Connects the page through setView when the owner is a tab. The returned array holds the
// interface's top-level objects; with another kind of owner the page is held by that array alone.
Ref<NSArray> buildEmptyTabPage(NSObject* owner, NSDictionary*, NSMutableArray*) {
    Ref<UIView> page = make<UIView>(ActionEditorNibGeometry::tabPageFrame());
    if (auto* tab = cast<ItemEditorTab>(owner))
        tab->setView(page.get());
    return NSArray::arrayWithObject(page.get());
}

}  // namespace

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool placeholderTabsRegistered = [] {
    // Runs during static initialisation, so the builder is in place under the class's name before
    // the editor is created.
    for (NSString* name : {NS("ActionEditorDateTab")})
        UINibRegistry::registerBuilder(name, &buildEmptyTabPage);
    return true;
}();
VORN_LOAD_TIME_REGISTRATION_END

// The interface "ActionEditor": the panel with its name field, the tab pages' container on the
// left, the column of tab buttons on the right with the border over both, the left toolbar
// (delete, mail) and the project editor's left toolbar (delete), connected to the owning editor.
#include "app/Classes/Editors/Action/ActionEditor.h"
#include "app/Classes/Editors/Action/ActionEditorNibGeometry.h"
#include "app/Classes/Editors/ItemEditorBackgroundView.h"
#include "app/Classes/Editors/ItemEditorPanel.h"
#include "app/Classes/Editors/TabbedItemEditorBorderView.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UINibRegistry.h"
#include "platform/UIKit/UIToolbar.h"

namespace {

using Geometry = ActionEditorNibGeometry;

// Builds a new toolbar on each call, since a view can have just one superview and the editor is
// given two. The items target the owner directly. The width follows the number of items: 96 for
// delete and mail, 52 for delete alone.
Ref<UIToolbar> makeToolbar(NSObject* owner, bool mail) {
    Ref<NSMutableArray> items = NSMutableArray::array();
    items->addObject(
        UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemTrash, owner, "deleteInspectedItem:")
            .get());
    if (mail)
        items->addObject(
            UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemAction, owner, "sendActionViaEmail:")
                .get());
    Ref<UIToolbar> toolbar = make<UIToolbar>(CGRectMake(0, 0, mail ? 96 : 52, ItemEditorBackgroundView::NavigationBarHeight));
    toolbar->setItems(items.get());
    return toolbar;
}

// Builds the panel first and then stacks the tab area's views on it. The editor may be null here;
// it is handed to makeItemEditorPanel as it is and checked again before the outlets are set.
Ref<NSArray> buildActionEditor(NSObject* owner, NSDictionary*, NSMutableArray*) {
    auto* editor = cast<ActionEditor>(owner);
    ItemEditorPanel panel = makeItemEditorPanel(CGSizeMake(Geometry::PanelWidth, Geometry::PanelHeight), editor);

    // The pages get 620 - 104 = 516 points and the button column starts at x 516. The size, 516 by
    // 286, equals tabPageFrame(), so a tab page built with that frame fills the container exactly.
    const CGFloat pagesWidth = Geometry::PanelWidth - Geometry::TabColumnWidth;
    Ref<UIView> pages = make<UIView>(CGRectMake(0, Geometry::TabAreaTop, pagesWidth, Geometry::tabAreaHeight()));
    panel.view->addSubview(pages.get());
    Ref<UIView> buttons =
        make<UIView>(CGRectMake(pagesWidth, Geometry::TabAreaTop, Geometry::TabColumnWidth, Geometry::tabAreaHeight()));
    panel.view->addSubview(buttons.get());
    // The panel's view needs the button container as well as the editor, which gets the same view
    // below.
    panel.view->setTabButtonContainerView(buttons.get());
    // Added after both containers so that it draws over them, across the full 620 points from y 94
    // to 104. With user interaction off, touches on that strip go to the pages and buttons
    // beneath.
    Ref<TabbedItemEditorBorderView> border =
        make<TabbedItemEditorBorderView>(CGRectMake(0, Geometry::TabAreaTop, Geometry::PanelWidth, Geometry::BorderHeight));
    border->setUserInteractionEnabled(false);
    panel.view->addSubview(border.get());

    if (editor) {
        editor->setTabContainerView(pages.get());
        editor->setTabButtonContainerView(buttons.get());
        editor->setEditorBorderView(border.get());
        // Neither toolbar is added to the panel here; they are handed to the editor, so they are
        // made just when there is one.
        editor->setLeftToolbar(makeToolbar(owner, true).get());
        editor->setProjectLeftToolbar(makeToolbar(owner, false).get());
    }
    return NSArray::arrayWithObject(panel.view.get());
}

}  // namespace

// Enters the builder under the interface's name at load time, before a lookup by that name can
// succeed.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool actionEditorNibRegistered =
    (UINibRegistry::registerBuilder(ActionEditorNibName, &buildActionEditor), true);
VORN_LOAD_TIME_REGISTRATION_END

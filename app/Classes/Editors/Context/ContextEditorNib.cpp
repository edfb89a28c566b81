// The interface "ContextEditor": under the name field, the content view with the status and
// location rows and the move button, connected to the owning editor.
#include "app/Classes/Editors/Action/TabPageNibControls.h"
#include "app/Classes/Editors/Context/ContextEditor.h"
#include "app/Classes/Editors/ItemEditorPanel.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UINibRegistry.h"

namespace {

// The content view gets what is left of this height below the panel's contentTop(), and the rows
// inside it are placed from its own top edge, not from the panel's.
constexpr CGSize PanelSize = {480, 300};
constexpr CGFloat RowX = 20, RowY = 20, RowHeight = 44, LocationRowHeight = 56, MoveWidth = 150;

Ref<NSArray> buildContextEditor(NSObject* owner, NSDictionary*, NSMutableArray*) {
    // An owner of another class gives null here, which is why the outlets are set only behind the
    // check further down.
    auto* editor = cast<ContextEditor>(owner);
    ItemEditorPanel panel = makeItemEditorPanel(PanelSize, editor);
    const CGFloat top = panel.contentTop();
    Ref<UIView> content = make<UIView>(CGRectMake(0, top, PanelSize.width, PanelSize.height - top));
    content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    panel.view->addSubview(content.get());
    // The margin is taken off both sides: 480 - 2 * 20 leaves rows 440 wide.
    const CGFloat width = PanelSize.width - 2 * RowX;
    Ref<LabeledValueButton> status =
        makeTabPageRow(content.get(), CGRectMake(RowX, RowY, width, RowHeight), owner, "showContextStatusPopover:");
    // Starts 10 below the status row, at 20 + 44 + 10 = 74, and ends at 74 + 56 = 130. The move
    // button follows at 20 + 44 + 56 + 30 = 150, so a change to either row height moves everything
    // beneath it. The actions are named by strings, so renaming a method of the editor means
    // changing its string here too.
    Ref<LabeledValueButton> location = makeTabPageRow(
        content.get(), CGRectMake(RowX, RowY + RowHeight + 10, width, LocationRowHeight), owner, "showContextLocationPopover:");
    Ref<UIButton> move = makeTabPageButton(
        content.get(), CGRectMake(RowX, RowY + RowHeight + LocationRowHeight + 30, MoveWidth, RowHeight), owner,
        "showMovePopover:");
    if (editor) {
        editor->setContentView(content.get());
        editor->setContextStatusButton(status.get());
        editor->setContextLocationButton(location.get());
        editor->setMoveButton(move.get());
    }
    return NSArray::arrayWithObject(panel.view.get());
}

}  // namespace

// The comma expression registers the builder and then yields true, so initializing the constant is
// what does the registration at load time, before any editor asks for the interface by name.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool contextEditorNibRegistered =
    (UINibRegistry::registerBuilder(ContextEditorNibName, &buildContextEditor), true);
VORN_LOAD_TIME_REGISTRATION_END

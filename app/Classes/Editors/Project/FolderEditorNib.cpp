// The interface "FolderEditor": under the name field, the content view with the status row and
// the move button, connected to the owning editor.
#include "app/Classes/Editors/Action/TabPageNibControls.h"
#include "app/Classes/Editors/ItemEditorPanel.h"
#include "app/Classes/Editors/Project/FolderEditor.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINibRegistry.h"

namespace {

// The margins come out of the panel width: the status row spans 480 - 2 * 20 = 440 points.
constexpr CGSize PanelSize = {480, 250};
constexpr CGFloat RowX = 20, RowY = 20, RowHeight = 44, MoveWidth = 150;

Ref<NSArray> buildFolderEditor(NSObject* owner, NSDictionary*, NSMutableArray*) {
    auto* editor = cast<FolderEditor>(owner);
    ItemEditorPanel panel = makeItemEditorPanel(PanelSize, editor);
    const CGFloat top = panel.contentTop();
    // The content view takes the height left below the panel's own top part, and row positions are
    // measured from its top edge, not the panel's.
    Ref<UIView> content = make<UIView>(CGRectMake(0, top, PanelSize.width, PanelSize.height - top));
    content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    panel.view->addSubview(content.get());
    Ref<LabeledValueButton> status =
        makeTabPageRow(content.get(), CGRectMake(RowX, RowY, PanelSize.width - 2 * RowX, RowHeight), owner,
                       "showFolderStatusPopover:");
    // RowX serves as the gap between the rows too, so the button starts at 20 + 44 + 20 = 84 and
    // ends at 128.
    Ref<UIButton> move = makeTabPageButton(
        content.get(), CGRectMake(RowX, RowY + RowHeight + RowX, MoveWidth, RowHeight), owner, "showMovePopover:");
    // The views are built for an owner of another class as well, but only a FolderEditor has
    // outlets to connect.
    if (editor) {
        editor->setContentView(content.get());
        editor->setFolderStatusButton(status.get());
        editor->setMoveButton(move.get());
    }
    // Only the panel's view is returned as a top-level object; the content view is reached through
    // it as a subview.
    return NSArray::arrayWithObject(panel.view.get());
}

}  // namespace

// The builder is registered under the same constant that the FolderEditor constructor passes to
// its base.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool folderEditorNibRegistered =
    (UINibRegistry::registerBuilder(FolderEditorNibName, &buildFolderEditor), true);
VORN_LOAD_TIME_REGISTRATION_END

// The interface "ActionEditorInfoTab": the type, context and project rows (labeled value
// buttons, the last two with their go-to buttons at the right end), and the flag and move
// buttons under them, connected to the owning tab. The rows' y positions are the tab's.
#include "app/Classes/Editors/Action/ActionEditorInfoTab.h"
#include "app/Classes/Editors/Action/ActionEditorNibGeometry.h"
#include "app/Classes/Editors/LabeledValueButton.h"
#include "app/Classes/Editors/Action/TabPageNibControls.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINibRegistry.h"

namespace {

// The left margin, also kept free at the right end of the rows and reused as the gap between the
// flag and move buttons.
constexpr CGFloat InfoRowX = 20;
constexpr CGFloat InfoRowHeight = 44;
constexpr CGFloat GoToWidth = 44;
// The bottom buttons end at 186 + 44 = 230, inside the page's height of 380 - 94 = 286.
constexpr CGFloat ButtonsY = 186;
constexpr CGFloat ButtonWidth = 150;

// Builds the page for an owner that receives each button's action. The owner is passed on as the
// target before its class is checked, so the cast further down decides just whether the outlets
// are set.
Ref<NSArray> buildInfoTab(NSObject* owner, NSDictionary*, NSMutableArray*) {
    const CGRect pageFrame = ActionEditorNibGeometry::tabPageFrame();
    Ref<UIView> page = make<UIView>(pageFrame);
    // With a page width of 620 - 104 = 516, the rows are 516 - 40 = 476 wide. The context and
    // project values give up 44 of that for their go-to buttons and are 432 wide.
    const CGFloat rowsWidth = pageFrame.size.width - 2 * InfoRowX;
    const CGFloat valueWidth = rowsWidth - GoToWidth;
    // The type row takes the slot at ContextRowY and the full width, having no go-to button. The
    // two rows below use the WithType positions, so the page starts out in the arrangement that
    // includes the type row.
    Ref<LabeledValueButton> type =
        makeTabPageRow(page.get(), CGRectMake(InfoRowX, ActionEditorInfoTab::ContextRowY, rowsWidth, InfoRowHeight), owner,
                       "showActionGroupTypePopover:");
    Ref<LabeledValueButton> context =
        makeTabPageRow(page.get(), CGRectMake(InfoRowX, ActionEditorInfoTab::ContextRowYWithType, valueWidth, InfoRowHeight),
                       owner, "showContextPopover:");
    Ref<LabeledValueButton> project =
        makeTabPageRow(page.get(), CGRectMake(InfoRowX, ActionEditorInfoTab::ProjectRowYWithType, valueWidth, InfoRowHeight),
                       owner, "showProjectPopover:");
    // Starts where the value button ends, at 20 + 432 = 452, and ends at 496, flush with the type
    // row's right edge.
    Ref<UIButton> goToContext = makeTabPageButton(
        page.get(), CGRectMake(InfoRowX + valueWidth, ActionEditorInfoTab::ContextRowYWithType, GoToWidth, InfoRowHeight),
        owner, "goToContext:");
    Ref<UIButton> goToProject = makeTabPageButton(
        page.get(), CGRectMake(InfoRowX + valueWidth, ActionEditorInfoTab::ProjectRowYWithType, GoToWidth, InfoRowHeight),
        owner, "goToProject:");
    for (UIButton* goTo : {goToContext.get(), goToProject.get()})
        goTo->setTitle_forState(NS("\u2192"), UIControlStateNormal);
    Ref<UIButton> flag = makeTabPageButton(page.get(), CGRectMake(InfoRowX, ButtonsY, ButtonWidth, InfoRowHeight), owner,
                                           "toggleFlaggedStatus:");
    // Placed one margin after the flag button: x is 20 + 150 + 20 = 190.
    Ref<UIButton> move = makeTabPageButton(
        page.get(), CGRectMake(InfoRowX + ButtonWidth + InfoRowX, ButtonsY, ButtonWidth, InfoRowHeight), owner, "showMovePopover:");
    // The outlets are set when the owner is the tab; with another owner the page is still built
    // and returned.
    if (auto* tab = cast<ActionEditorInfoTab>(owner)) {
        tab->setView(page.get());
        tab->setActionGroupTypeButton(type.get());
        tab->setContextButton(context.get());
        tab->setProjectButton(project.get());
        tab->setGoToContextButton(goToContext.get());
        tab->setGoToProjectButton(goToProject.get());
        tab->setFlagButton(flag.get());
        tab->setMoveButton(move.get());
    }
    return NSArray::arrayWithObject(page.get());
}

}  // namespace

// Registers the builder during static initialization. The comma expression makes the constant true
// whatever registerBuilder returns; the views are built later, when the builder is called.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool infoTabNibRegistered =
    (UINibRegistry::registerBuilder(ActionEditorInfoTabNibName, &buildInfoTab), true);
VORN_LOAD_TIME_REGISTRATION_END

// The interface "ProjectEditorInfoTab": the type, status and context rows (the context with its
// go-to button at the right end), and the flag and move buttons under them, connected to the
// owning tab.
#include "app/Classes/Editors/Action/ActionEditorNibGeometry.h"
#include "app/Classes/Editors/LabeledValueButton.h"
#include "app/Classes/Editors/Project/ProjectEditorInfoTab.h"
#include "app/Classes/Editors/Action/TabPageNibControls.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINibRegistry.h"

namespace {

// Serves as the left and right margin of the rows and as the gap between the flag and move
// buttons.
constexpr CGFloat InfoRowX = 20;
constexpr CGFloat InfoRowHeight = 44;
constexpr CGFloat GoToWidth = 44;
// Tops of the rows. With a height of 44 the type row ends at 63 and the status row at 118, which
// leaves gaps of 11 before the next row; the context row ends at 173, 13 above the buttons.
constexpr CGFloat TypeRowY = 19, StatusRowY = 74, ContextRowY = 129, ButtonsY = 186;
constexpr CGFloat ButtonWidth = 150;

Ref<NSArray> buildProjectInfoTab(NSObject* owner, NSDictionary*, NSMutableArray*) {
    const CGRect pageFrame = ActionEditorNibGeometry::tabPageFrame();
    Ref<UIView> page = make<UIView>(pageFrame);
    // On a page 480 wide, for example, the rows are 440 wide. The context row then runs from 20 to
    // 416 and its go-to button from 416 to 460, level with the right end of the other rows.
    const CGFloat rowsWidth = pageFrame.size.width - 2 * InfoRowX;
    Ref<LabeledValueButton> type =
        makeTabPageRow(page.get(), CGRectMake(InfoRowX, TypeRowY, rowsWidth, InfoRowHeight), owner, "showProjectTypePopover:");
    Ref<LabeledValueButton> status = makeTabPageRow(page.get(), CGRectMake(InfoRowX, StatusRowY, rowsWidth, InfoRowHeight),
                                                    owner, "showProjectStatusPopover:");
    Ref<LabeledValueButton> context = makeTabPageRow(
        page.get(), CGRectMake(InfoRowX, ContextRowY, rowsWidth - GoToWidth, InfoRowHeight), owner, "showContextPopover:");
    Ref<UIButton> goToContext = makeTabPageButton(
        page.get(), CGRectMake(InfoRowX + rowsWidth - GoToWidth, ContextRowY, GoToWidth, InfoRowHeight), owner, "goToContext:");
    goToContext->setTitle_forState(NS("\u2192"), UIControlStateNormal);
    Ref<UIButton> flag = makeTabPageButton(page.get(), CGRectMake(InfoRowX, ButtonsY, ButtonWidth, InfoRowHeight), owner,
                                           "toggleFlaggedStatus:");
    // Starts at 20 + 150 + 20 = 190 and ends at 340.
    Ref<UIButton> move = makeTabPageButton(
        page.get(), CGRectMake(InfoRowX + ButtonWidth + InfoRowX, ButtonsY, ButtonWidth, InfoRowHeight), owner, "showMovePopover:");
    // An owner of another class still gets the page returned, but no outlets are connected.
    if (auto* tab = cast<ProjectEditorInfoTab>(owner)) {
        tab->setView(page.get());
        tab->setProjectTypeButton(type.get());
        tab->setProjectStatusButton(status.get());
        tab->setContextButton(context.get());
        tab->setGoToContextButton(goToContext.get());
        tab->setFlagButton(flag.get());
        tab->setMoveButton(move.get());
    }
    return NSArray::arrayWithObject(page.get());
}

}  // namespace

// The comma expression calls registerBuilder for its effect and yields true for the static. The
// registered name has to equal the nibName in ProjectEditor's tab specs.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool projectInfoTabNibRegistered =
    (UINibRegistry::registerBuilder(ProjectEditorInfoTabNibName, &buildProjectInfoTab), true);
VORN_LOAD_TIME_REGISTRATION_END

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

constexpr CGFloat RowX = 20;
constexpr CGFloat RowHeight = 44;
constexpr CGFloat GoToWidth = 44;
constexpr CGFloat TypeRowY = 19, StatusRowY = 74, ContextRowY = 129, ButtonsY = 186;
constexpr CGFloat ButtonWidth = 150;

Ref<NSArray> buildProjectInfoTab(NSObject* owner, NSDictionary*, NSMutableArray*) {
    const CGRect pageFrame = ActionEditorNibGeometry::tabPageFrame();
    Ref<UIView> page = make<UIView>(pageFrame);
    const CGFloat rowsWidth = pageFrame.size.width - 2 * RowX;
    Ref<LabeledValueButton> type =
        makeTabPageRow(page.get(), CGRectMake(RowX, TypeRowY, rowsWidth, RowHeight), owner, "showProjectTypePopover:");
    Ref<LabeledValueButton> status = makeTabPageRow(page.get(), CGRectMake(RowX, StatusRowY, rowsWidth, RowHeight),
                                                    owner, "showProjectStatusPopover:");
    Ref<LabeledValueButton> context = makeTabPageRow(
        page.get(), CGRectMake(RowX, ContextRowY, rowsWidth - GoToWidth, RowHeight), owner, "showContextPopover:");
    Ref<UIButton> goToContext = makeTabPageButton(
        page.get(), CGRectMake(RowX + rowsWidth - GoToWidth, ContextRowY, GoToWidth, RowHeight), owner, "goToContext:");
    goToContext->setTitle_forState(NS("\u2192"), UIControlStateNormal);
    Ref<UIButton> flag = makeTabPageButton(page.get(), CGRectMake(RowX, ButtonsY, ButtonWidth, RowHeight), owner,
                                           "toggleFlaggedStatus:");
    Ref<UIButton> move = makeTabPageButton(
        page.get(), CGRectMake(RowX + ButtonWidth + RowX, ButtonsY, ButtonWidth, RowHeight), owner, "showMovePopover:");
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

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool projectInfoTabNibRegistered =
    (UINibRegistry::registerBuilder(ProjectEditorInfoTabNibName, &buildProjectInfoTab), true);
VORN_LOAD_TIME_REGISTRATION_END

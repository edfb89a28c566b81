/*
 * Offers three fixed region sizes in a segmented control above a table that holds a help paragraph
 * and one help row. The index of the selected segment is itself the region size, both when it is
 * read from the constructor and when it is sent to the editor. The help paragraph is laid out
 * again on appearance and whenever the table asks for its section header. A tap on the row sends
 * the configured help action to its target.
 */
#include "app/Nearby/ContextLocationNotificationRegionSizeController.h"

#include "app/Classes/Editors/EditorStrings.h"
#include "app/Classes/Editors/TargetAction.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIDevice.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UITableViewCell.h"

VORN_DEFINE_CLASS(ContextLocationNotificationRegionSizeController, VornViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool regionSizeControllerOperationsRegistered =
    registerMethod<&ContextLocationNotificationRegionSizeController::regionSizeSelected>(
        ContextLocationNotificationRegionSizeController::classObject(), "regionSizeSelected:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

bool runsOnPad() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad; }

constexpr CGFloat SegmentedControlMargin = 20;

}  // namespace

// The content size is more than a popover hint: its width also sets the header width on a pad and
// is passed to the help paragraph layout. The editor is a plain pointer, so its lifetime is the
// owner's concern.
ContextLocationNotificationRegionSizeController::ContextLocationNotificationRegionSizeController(
    LocationNotificationRadiusEditorDelegate* editor, NSInteger regionSize, CGSize popoverContentSize)
    : _contextLocationController(editor), _regionSize(regionSize) {
    setTitle(EditorLocalizedString(NS("Distance")).get());
    setContentSizeForViewInPopover(popoverContentSize);
}

// The table and the control can be held elsewhere after this object is gone, so their references
// back to it are cut here. Both are null if the view was never loaded.
ContextLocationNotificationRegionSizeController::~ContextLocationNotificationRegionSizeController() {
    if (_tableView) {
        _tableView->setDataSource(nullptr);
        _tableView->setDelegate(nullptr);
    }
    if (_regionSizeSegmentedControl)
        _regionSizeSegmentedControl->removeTarget_action_forControlEvents(this, "regionSizeSelected:",
                                                                         UIControlEventValueChanged);
}

// Takes a copy, so later edits to a mutable string do not show up here. No layout happens now; the
// new text is used the next time layOutHelpParagraph runs with a table present.
void ContextLocationNotificationRegionSizeController::setHelpText(NSString* text) {
    _helpText = text ? cast<NSString>(text->copy()) : nullptr;
}

void ContextLocationNotificationRegionSizeController::loadView() {
    _tableView = make<UITableView>(UIScreen::mainScreen()->applicationFrame(), UITableViewStyleGrouped);
    _tableView->setDataSource(this);
    _tableView->setDelegate(this);
    if (runsOnPad())
        _tableView->setScrollEnabled(false);
    // The header of the sizes: one segment a size, the small one first.
    const CGFloat width = runsOnPad() ? contentSizeForViewInPopover().width : _tableView->bounds().size.width;
    // On a pad the width comes from the popover size, because the table starts with the screen's
    // application frame and is resized later.
    _tableHeaderView = make<UIView>(CGRectMake(0, 0, width, HeaderHeight));
    _tableHeaderView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    // With a width of 320 the control is 320 - 40 = 280 wide. The extra 6 points put it a little
    // below the middle of the 60 point header.
    _regionSizeSegmentedControl = make<UISegmentedControl>(
        CGRectMake(SegmentedControlMargin, (HeaderHeight - UISegmentedControl::BarHeight) / 2 + 6,
                   width - 2 * SegmentedControlMargin, UISegmentedControl::BarHeight));
    _regionSizeSegmentedControl->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    NSString* const titles[] = {NS("Small"), NS("Medium"), NS("Large")};
    // The loop index serves as both title index and segment position, so reordering the titles
    // would change the meaning of the sizes reported to the editor.
    for (NSUInteger index = 0; index < 3; ++index)
        _regionSizeSegmentedControl->insertSegmentWithTitle_atIndex_animated(EditorLocalizedString(titles[index]).get(),
                                                                           index, false);
    _regionSizeSegmentedControl->addTarget_action_forControlEvents(this, "regionSizeSelected:",
                                                                  UIControlEventValueChanged);
    // The segments must exist before one can be selected. Selecting from code does not send a
    // value-changed action, so loading the view reports nothing to the editor.
    _regionSizeSegmentedControl->setSelectedSegmentIndex(_regionSize);
    _tableHeaderView->addSubview(_regionSizeSegmentedControl.get());
    _tableView->setTableHeaderView(_tableHeaderView.get());
    setView(_tableView.get());
}

void ContextLocationNotificationRegionSizeController::viewWillAppear(bool animated) {
    VornViewController::viewWillAppear(animated);
    // The table bounds may have changed since loading, so the paragraph is measured again before
    // the reload asks for its height.
    layOutHelpParagraph();
    _tableView->reloadData();
}

// Stores the new size before telling the editor, so a callback that reads regionSize() sees the
// new value.
void ContextLocationNotificationRegionSizeController::regionSizeSelected(NSObject*) {
    _regionSize = _regionSizeSegmentedControl->selectedSegmentIndex();
    if (_contextLocationController)
        _contextLocationController->locationNotificationRegionSizeEditor_didChangeRegionSize(this, _regionSize);
}

// Safe to call repeatedly with the same input; without a table there are no bounds to measure
// against and it returns at once.
void ContextLocationNotificationRegionSizeController::layOutHelpParagraph() {
    if (!_tableView)
        return;
    _helpHeader.update(_helpText.get(), _tableView->bounds(), contentSizeForViewInPopover().width);
}

NSInteger ContextLocationNotificationRegionSizeController::tableView_numberOfRowsInSection(UITableView*, NSInteger) {
    return 1;
}

Ref<UITableViewCell> ContextLocationNotificationRegionSizeController::tableView_cellForRowAtIndexPath(UITableView* table,
                                                                                                     NSIndexPath*) {
    Ref<UITableViewCell> cell = table->dequeueReusableCellWithIdentifier(HelpCellIdentifier);
    if (!cell)
        cell = make<UITableViewCell>(UITableViewCellStyleDefault, HelpCellIdentifier);
    // Text and alignment are set for reused and new cells alike, so a cell's earlier state does
    // not matter.
    cell->textLabel()->setText(EditorLocalizedString(NS("Learn More")).get());
    cell->textLabel()->setTextAlignment(NSTextAlignmentCenter);
    return cell;
}

// Both header callbacks refresh the layout themselves, so the height and the view agree whichever
// is asked for first.
CGFloat ContextLocationNotificationRegionSizeController::tableView_heightForHeaderInSection(UITableView*, NSInteger) {
    layOutHelpParagraph();
    return _helpHeader.view()->frame().size.height;
}

Ref<UIView> ContextLocationNotificationRegionSizeController::tableView_viewForHeaderInSection(UITableView*, NSInteger) {
    layOutHelpParagraph();
    return _helpHeader.view();
}

void ContextLocationNotificationRegionSizeController::tableView_didSelectRowAtIndexPath(UITableView* table,
                                                                                        NSIndexPath* indexPath) {
    // The highlight is cleared before the action goes out, so the row is not left selected if the
    // action shows another screen.
    table->deselectRowAtIndexPath_animated(indexPath, true);
    sendActionToTarget(_helpButtonAction, _helpButtonTarget, this);
}

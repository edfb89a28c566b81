/*
 * Keeps a pane's controls in step with the objects it edits: the objects are stored by copy, and
 * the interface is refreshed each time the pane is about to appear.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorPane.h"

#include "platform/UIKit/UITableView.h"
#include "ui-library/iPad/Inspectors/YJIInspectorBackgroundView.h"

VORN_DEFINE_CLASS(YJIInspectorPane, YJIViewController)
VORN_DEFINE_CLASS(YJISingleViewInspectorPane, YJIInspectorPane)

namespace {
constexpr NSUInteger StretchingWidthKeepingTop = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin;
}

void YJIInspectorPane::setInspectedObjects(NSArray* objects) {
    _inspectedObjects = objects ? cast<NSArray>(objects->copy()) : nullptr;
}

void YJIInspectorPane::viewWillAppear(bool animated) {
    YJIViewController::viewWillAppear(animated);
    updateInterfaceFromInspectedObjects(YJIInspectorUpdateReasonDefault);
}

void YJIInspectorPane::viewWillDisappear(bool animated) {
    YJIViewController::viewWillDisappear(animated);
    // view() loads the view on demand, so a pane without a loaded view is left alone.
    if (isViewLoaded())
        view()->endEditing(true);
}

void YJISingleViewInspectorPane::setView(UIView* view) {
    YJIInspectorPane::setView(view);
    // With a nib the mask is set in viewDidLoad instead; a null view is passed on but not
    // configured.
    if (!nibName() && view)
        view->setAutoresizingMask(StretchingWidthKeepingTop);
}

void YJISingleViewInspectorPane::viewDidLoad() {
    YJIInspectorPane::viewDidLoad();
    if (nibName())
        view()->setAutoresizingMask(StretchingWidthKeepingTop);
}

void YJISingleViewInspectorPane::configureTableViewBackground(UITableView* tableView) {
    tableView->setBackgroundView(make<YJIInspectorBackgroundView>(CGRectZero).get());
}

#pragma once
// One screen of the inspector's navigation stack: it knows its inspector, the slice that pushed
// it (if any) and the objects it edits, and brings its controls up to date from them.
#include "platform/Foundation/NSArray.h"
#include "ui-library/iPad/Inspectors/YJIInspector.h"
#include "ui-toolkit/ViewControllers/YJIViewController.h"

class YJIInspectorSlice;
class UITableView;

class YJIInspectorPane : public YJIViewController {
    VORN_DECLARE_CLASS(YJIInspectorPane)
public:
    using YJIViewController::YJIViewController;

    // Not held: the inspector clears it when it goes away.
    YJIInspector* inspector() const { return _inspector; }
    virtual void setInspector(YJIInspector* inspector) { _inspector = inspector; }
    bool inInspector() const { return _inspector != nullptr; }
    // The slice that pushed the pane as its detail pane; not held.
    virtual YJIInspectorSlice* parentSlice() const { return _parentSlice; }
    virtual void setParentSlice(YJIInspectorSlice* slice) { _parentSlice = slice; }
    virtual NSArray* inspectedObjects() const { return _inspectedObjects; }
    virtual void setInspectedObjects(NSArray* objects);

    virtual void inspectorWillShow(YJIInspector*) {}
    virtual void updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason) {}

    // Updates the interface before the pane shows.
    void viewWillAppear(bool animated) override;
    // Ends editing in the pane's view, resigning its first responder even when it would rather not.
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }

private:
    YJIInspector* _inspector = nullptr;
    YJIInspectorSlice* _parentSlice = nullptr;
    Ref<NSArray> _inspectedObjects;
};

// A pane made of one view that stretches with the popover's width: the colour and font panes.
class YJISingleViewInspectorPane : public YJIInspectorPane {
    VORN_DECLARE_CLASS(YJISingleViewInspectorPane)
public:
    using YJIInspectorPane::YJIInspectorPane;

    // A view set in code (no nib) stretches in width and keeps its top.
    void setView(UIView* view);
    void viewDidLoad() override;
    // The inspector's gradient behind the table.
    void configureTableViewBackground(UITableView* tableView);
};

#pragma once
// A small square a document puts over its screen while debugging undo: its side grows with the
// undo manager's grouping level (10 points a level, 20 at least), red while there are unsaved
// changes and green otherwise; it goes away at level 0 with nothing unsaved.
#include "platform/UIKit/UIViewController.h"

class YJIUndoIndicatorView : public UIView {
    VORN_DECLARE_CLASS(YJIUndoIndicatorView)
public:
    using UIView::UIView;

    // Grows the square to twice its size and back, once; bounces in quick succession each run
    // to their end.
    void bounce();
};

class YJIUndoIndicator : public UIViewController {
    VORN_DECLARE_CLASS(YJIUndoIndicator)
public:
    explicit YJIUndoIndicator(UIView* parentView);
    ~YJIUndoIndicator() override;

    UIView* parentView() const { return _parentView.get(); }
    NSUInteger groupingLevel() const { return _groupingLevel; }
    void setGroupingLevel(NSUInteger level);
    bool hasUnsavedChanges() const { return _hasUnsavedChanges; }
    void setHasUnsavedChanges(bool unsaved);

    void loadView() override;

private:
    void update();

    Ref<UIView> _parentView;
    NSUInteger _groupingLevel = 0;
    bool _hasUnsavedChanges = false;
};

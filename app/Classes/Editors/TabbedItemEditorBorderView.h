#pragma once
// The border of a tabbed editor's tab area: a line along its top up to the tab column, and the
// column's top edge with its top-right corner rounded, in the border colour when the top tab is
// selected and in a darker grey otherwise.
#include "platform/UIKit/UIView.h"

class TabbedItemEditorBorderView : public UIView {
    VORN_DECLARE_CLASS(TabbedItemEditorBorderView)
public:
    static constexpr CGFloat TabColumnWidth = 104;

    explicit TabbedItemEditorBorderView(CGRect frame = CGRectZero);

    bool topTabSelected() const { return _topTabSelected; }
    void setTopTabSelected(bool selected);

    void drawRect(CGRect rect) override;

private:
    bool _topTabSelected = false;
};

#pragma once
// The plain table of an outline list. It keeps an OutlineHeaderView band at the top of what it
// shows, as high as its top inset plus a section header; after each layout the band moves to the
// current offset and every subview that floats above it (section headers, footer views, views
// that do not say) comes to the front, while cells scroll beneath it.
#include "platform/UIKit/UITableView.h"

class OutlineHeaderView;

class OutlineTableView : public UITableView {
    VORN_DECLARE_CLASS(OutlineTableView)
public:
    static constexpr CGFloat HeaderBandHeight = 58;

    using UITableView::UITableView;

    // Made on first use and kept.
    OutlineHeaderView* outlineHeaderView();

    void layoutSubviews() override;

private:
    static bool floatsAboveBand(UIView* view);
    // The views beneath the band, then the band, then the views that float above it.
    bool isStackedAboveBand(UIView* band);

    Ref<OutlineHeaderView> _outlineHeaderView;
};

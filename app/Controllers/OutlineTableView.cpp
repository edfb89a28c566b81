#include "app/Controllers/OutlineTableView.h"

#include "app/Classes/AppController.h"
#include "app/Controllers/OutlineHeaderView.h"
#include "app/Controllers/OutlineSubview.h"

VORN_DEFINE_CLASS(OutlineTableView, UITableView)

OutlineHeaderView* OutlineTableView::outlineHeaderView() {
    if (!_outlineHeaderView) {
        CGRect frame = this->frame();
        _outlineHeaderView = make<OutlineHeaderView>(
            CGRectMake(frame.origin.x, frame.origin.y, frame.size.width, contentInset().top + HeaderBandHeight));
        _outlineHeaderView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin);
        addSubview(_outlineHeaderView);
    }
    return _outlineHeaderView;
}

void OutlineTableView::layoutSubviews() {
    // The rows and section views it would make read the model: while a worker owns the database
    // the table keeps what it shows and lays out on a later pass.
    if (!AppController::listsMayReadModel()) {
        setNeedsLayout();
        return;
    }
    UITableView::layoutSubviews();
    OutlineHeaderView* band = outlineHeaderView();
    CGRect bandFrame = band->frame();
    bandFrame.origin = contentOffset();
    band->setFrame(bandFrame);
    // Moving a subview lays the table out again: a stack already in order is left alone, or the
    // table would lay out (and its headers count) on every frame.
    if (band->superview() == this && isStackedAboveBand(band))
        return;
    if (band->superview() == this)
        bringSubviewToFront(band);
    else
        addSubview(band);
    Ref<NSArray> views = subviews();
    for (const id& object : views->objects()) {
        auto* view = static_cast<UIView*>(object.get());
        if (view != band && floatsAboveBand(view))
            bringSubviewToFront(view);
    }
}

bool OutlineTableView::floatsAboveBand(UIView* view) {
    auto* outlineSubview = dynamic_cast<OutlineSubview*>(view);
    return !outlineSubview || outlineSubview->shouldFloatAboveOutlineHeaderView();
}

bool OutlineTableView::isStackedAboveBand(UIView* band) {
    bool aboveBand = false;
    Ref<NSArray> views = subviews();
    for (const id& object : views->objects()) {
        auto* view = static_cast<UIView*>(object.get());
        if (view == band)
            aboveBand = true;
        else if (floatsAboveBand(view) != aboveBand)
            return false;
    }
    return aboveBand;
}

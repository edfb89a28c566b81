#include "app/Controllers/OutlineTableView.h"

#include "app/Classes/AppController.h"
#include "app/Controllers/OutlineHeaderView.h"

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
    if (band->superview() == this)
        bringSubviewToFront(band);
    else
        addSubview(band);
    CGRect bandFrame = band->frame();
    bandFrame.origin = contentOffset();
    band->setFrame(bandFrame);
    Ref<NSArray> views = subviews();
    for (const id& object : views->objects()) {
        auto* view = static_cast<UIView*>(object.get());
        if (view == band)
            continue;
        auto* outlineSubview = dynamic_cast<OutlineSubview*>(view);
        if (!outlineSubview || outlineSubview->shouldFloatAboveOutlineHeaderView())
            bringSubviewToFront(view);
    }
}

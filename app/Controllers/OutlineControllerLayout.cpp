// The list screen's view, table, background, placeholder and content sizes.
#include "app/Controllers/OutlineController.h"

#include "app/Classes/SnippetExpansionController.h"
#include "app/Controllers/OutlineHeaderView.h"
#include "app/Controllers/OutlineTableView.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"

// Fixed pane sizes looked up by orientation instead of measured from a view. This lets
// layoutPlaceholderViewForOrientation_animated_duration centre for an orientation the view has not
// been resized to yet.
CGSize ContentViewSizeForInterfaceOrientation(UIInterfaceOrientation orientation) {
    return UIInterfaceOrientationIsLandscape(orientation) ? CGSizeMake(703, 704) : CGSizeMake(768, 960);
}

void OutlineController::loadView() {
    Ref<UIView> content = make<UIView>(contentRect());
    content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    content->setBackgroundColor(UIColor::clearColor());
    // Set before the calls below, which run other methods of this controller: in UIKit, asking a
    // controller for a view it does not have yet starts loadView again.
    setView(content.get());
    _addTableViewToContentView(content.get());
    // loadView can run more than once, so the bar and the search controller are kept if they
    // exist. The bar is not put on screen here; beginSearch adds it.
    if (!_searchBar) {
        _searchBar = make<UISearchBar>(CGRectMake(0, 0, 100, 44));
        _snippetExpansionDelegate = SnippetExpansionController::wrapperDelegateWithDelegate(this);
        _searchBar->setDelegate(dynamic_cast<UISearchBarDelegate*>(_snippetExpansionDelegate));
    }
    if (!_searchController) {
        _searchController = make<UISearchDisplayController>(_searchBar.get(), this);
        _searchController->setDelegate(this);
        // This object also answers for the search results table, which is why the table methods
        // compare the table they are given with _tableView before choosing their rows.
        _searchController->setSearchResultsDataSource(this);
        _searchController->setSearchResultsDelegate(this);
    }
    // Comes last because it needs the table. With no saved path it leaves the table at its
    // starting offset.
    _restoreSavedScrollPosition();
}

void OutlineController::_addTableViewToContentView(UIView* content) {
    if (_tableView) {
        _tableView->setFrame(content->bounds());
        return;
    }
    Ref<OutlineTableView> table = make<OutlineTableView>(content->bounds(), UITableViewStylePlain);
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    table->setDelegate(this);
    table->setDataSource(this);
    // UIKit ignores taps on rows in editing mode unless this is on.
    table->setAllowsSelectionDuringEditing(true);
    table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    // Black remains if layoutForOrientation finds no picture to use as the background.
    table->setBackgroundColor(UIColor::blackColor());
    // _firstVisibleItemIdentifierPath and its setter read this value back as the height of the
    // pinned header band. The heights of the real headers come from
    // tableView_heightForHeaderInSection.
    table->setSectionHeaderHeight(ContentSectionHeaderHeight);
    table->setContentInset(UIEdgeInsetsMake(TableVerticalInset, 0, TableVerticalInset, 0));
    // A new table starts at its top, inset included: left at offset 0 it would begin 20 points
    // into its content, where the pinned header band covers the first row.
    table->setContentOffset(CGPointMake(0, -TableVerticalInset));
    setTableView(table.get());
    content->addSubview(table.get());
    // Needs the table in place: layoutForOrientation works on _tableView and does nothing without
    // it.
    layoutForOrientation(interfaceOrientation());
}

// The result is null when the image is not found, so callers check it before making a pattern
// colour. The search results table takes its background from here too.
Ref<UIImage> OutlineController::_backgroundImageForOrientation(UIInterfaceOrientation orientation) {
    return UIImage::imageNamed(!UIInterfaceOrientationIsLandscape(orientation) ? NS("ContentBackground-Portrait.png")
                                                                             : NS("ContentBackground-Landscape.png"));
}

void OutlineController::layoutForOrientation(UIInterfaceOrientation orientation) {
    Ref<UIImage> image = _backgroundImageForOrientation(orientation);
    if (auto* table = cast<OutlineTableView>(_tableView.get())) {
        table->outlineHeaderView()->setBackgroundImage(image.get());
        // Our table has no background view: the picture behind the rows is its colour.
        if (image)
            table->setBackgroundColor(UIColor::colorWithPatternImage(image.get()).get());
    }
}

// The placeholder.

void OutlineController::setPlaceholderViewVisible(bool visible) {
    // Hiding detaches the placeholder but keeps it in _placeholderView, so the next showing can
    // use it again. The hook runs even if there is no placeholder.
    if (!visible) {
        placeholderViewWillDisappear();
        if (_placeholderView)
            _placeholderView->removeFromSuperview();
        return;
    }
    // Runs before the checks below, so a view or text that it sets counts for this showing.
    placeholderViewWillAppear();
    // The standard view is built just when there is text and no view yet. The flag records that
    // the view has our label, whose text is then renewed at each showing; a view from elsewhere is
    // left as it is.
    if (!_placeholderView && _placeholderText) {
        _placeholderView = newStandardPlaceholderView();
        _usingStandardPlaceholderView = true;
    }
    if (!_placeholderView)
        return;
    if (_usingStandardPlaceholderView)
        if (auto* label = cast<UILabel>(_placeholderView->viewWithTag(PlaceholderLabelTag)))
            label->setText(_placeholderText);
    // Must precede the layout call, which returns at once while the placeholder has no superview.
    view()->addSubview(_placeholderView);
    layoutPlaceholderViewForOrientation_animated_duration(interfaceOrientation(), false, 0);
}

Ref<UIView> OutlineController::newStandardPlaceholderView() {
    Ref<UIView> placeholder = make<UIView>(CGRectMake(0, 0, PlaceholderSize.width, PlaceholderSize.height));
    placeholder->setBackgroundColor(UIColor::clearColor());
    placeholder->setOpaque(false);
    // The bezel becomes the layer's own contents, so the label, a subview, draws over it. Without
    // the image the text stands on a clear background.
    if (Ref<UIImage> bezel = UIImage::imageNamed(NS("PlaceholderTextBezel.png"))) {
        placeholder->layer()->setContents(bezel->CGImage());
        placeholder->layer()->setContentsScale(bezel->scale());
    }
    // The inset comes off every side, so the label is narrower and lower than the placeholder by
    // twice the inset.
    Ref<UILabel> label = make<UILabel>(CGRectInset(placeholder->bounds(), PlaceholderLabelInset, PlaceholderLabelInset));
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    label->setBackgroundColor(UIColor::clearColor());
    label->setOpaque(false);
    // setPlaceholderViewVisible finds the label again by this tag; no member holds it.
    label->setTag(PlaceholderLabelTag);
    label->setTextColor(UIColor::whiteColor());
    label->setFont(UIFont::boldSystemFontOfSize(PlaceholderFontSize));
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setLineBreakMode(NSLineBreakByWordWrapping);
    // Zero means no limit on lines, so long text wraps.
    label->setNumberOfLines(0);
    placeholder->addSubview(label.get());
    return placeholder;
}

// Centres the placeholder at its current size. In portrait, a placeholder of 300 by 200 gets its
// origin at (768 - 300) / 2 = 234 and (960 - 200) / 2 = 380.
void OutlineController::layoutPlaceholderViewForOrientation_animated_duration(UIInterfaceOrientation orientation,
                                                                             bool animated, NSTimeInterval duration) {
    if (!_placeholderView || !_placeholderView->superview())
        return;
    const CGSize size = _placeholderView->frame().size;
    const CGSize pane = ContentViewSizeForInterfaceOrientation(orientation);
    CGRect frame = CGRectIntegral(
        CGRectMake((pane.width - size.width) / 2, (pane.height - size.height) / 2, size.width, size.height));
    // The frame was worked out in the coordinates of view(), while setFrame expects those of the
    // superview.
    frame = _placeholderView->superview()->convertRect_fromView(frame, view());
    if (animated && duration > 0) {
        UIView::beginAnimations_context(NS("AnimatePlaceholderViewLayout"), nullptr);
        UIView::setAnimationDuration(duration);
        _placeholderView->setFrame(frame);
        UIView::commitAnimations();
    } else {
        _placeholderView->setFrame(frame);
    }
}

/*
 * Shows a centred, wrapping text as a table header or footer and works out the height it needs.
 * Two sets of insets surround the label: fixed ones for the idiom and further ones set by the
 * caller. layoutSubviews subtracts both from the content view, and sizeThatFits subtracts them
 * from the proposal, measures the text and adds them back, so the two must stay in agreement or
 * text would be cut off. The static height method measures with one shared view, so a table can
 * learn a height without building a header.
 */
#include "app/Sync/SetUpInformativeHeaderFooterView.h"

#include <algorithm>
#include <limits>

#include "app/Classes/Editors/LabeledCellFunctions.h"
#include "app/Sync/SyncSetUpSupport.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITableView.h"

VORN_DEFINE_CLASS(SetUpInformativeHeaderFooterView, UITableViewHeaderFooterView)

namespace {

constexpr CGFloat PadFontSize = 17;

CGFloat atLeastZero(CGFloat value) { return std::max<CGFloat>(value, 0); }

}  // namespace

SetUpInformativeHeaderFooterView::SetUpInformativeHeaderFooterView(NSString* reuseIdentifier)
    : UITableViewHeaderFooterView(reuseIdentifier), _informativeTextLabel(make<UILabel>(CGRectZero)) {
    UILabel* label = _informativeTextLabel.get();
    label->setLineBreakMode(NSLineBreakByWordWrapping);
    // Zero lines means no limit, so the label grows with its text and the measured height covers
    // the whole of it.
    label->setNumberOfLines(0);
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setOpaque(false);
    label->setBackgroundColor(UIColor::clearColor().get());
    label->setFont(UIFont::systemFontOfSize(SyncSetUpIsPad() ? PadFontSize : UIFont::systemFontSize()).get());
    ApplyShadowedLabelStyle(label);
    contentView()->addSubview(label);
    setNeedsLayout();
}

Ref<NSString> SetUpInformativeHeaderFooterView::reuseIdentifier_() { return classObject()->nameString(); }

UIEdgeInsets SetUpInformativeHeaderFooterView::labelLayoutInsets() {
    return SyncSetUpIsPad() ? UIEdgeInsetsMake(10, 60, 10, 60) : UIEdgeInsetsMake(3, 15, 3, 15);
}

void SetUpInformativeHeaderFooterView::setLabelInsets(UIEdgeInsets insets) {
    _labelInsets = insets;
    setNeedsLayout();
}

Ref<NSString> SetUpInformativeHeaderFooterView::labelText() const { return _informativeTextLabel->text(); }

void SetUpInformativeHeaderFooterView::setLabelText(NSString* text) {
    _informativeTextLabel->setText(text);
    setNeedsLayout();
}

// Clears the text but leaves the label insets as they were, so whoever reuses the view sets them
// again if they differ.
void SetUpInformativeHeaderFooterView::prepareForReuse() {
    UITableViewHeaderFooterView::prepareForReuse();
    setLabelText(nullptr);
}

void SetUpInformativeHeaderFooterView::layoutSubviews() {
    UITableViewHeaderFooterView::layoutSubviews();
    // A phone content view 320 wide leaves 320 - 15 - 15 = 290 for the label, and label insets of
    // 10 on both sides reduce that to 270.
    CGRect frame = UIEdgeInsetsInsetRect(UIEdgeInsetsInsetRect(contentView()->bounds(), labelLayoutInsets()), _labelInsets);
    frame.size.width = atLeastZero(frame.size.width);
    frame.size.height = atLeastZero(frame.size.height);
    _informativeTextLabel->setFrame(frame);
}

CGSize SetUpInformativeHeaderFooterView::sizeThatFits(CGSize size) {
    const UIEdgeInsets layout = labelLayoutInsets();
    // Clamped after both subtractions, so a proposal narrower than the insets measures the text at
    // width 0 and not at a negative width.
    const CGFloat width =
        atLeastZero(atLeastZero(size.width - layout.left - layout.right) - _labelInsets.left - _labelInsets.right);
    const CGFloat height =
        atLeastZero(atLeastZero(size.height - layout.top - layout.bottom) - _labelInsets.top - _labelInsets.bottom);
    const CGSize label = _informativeTextLabel->sizeThatFits(CGSizeMake(width, height));
    // On the phone, a text 36 points high without label insets gives 36 + 3 + 3 = 42.
    return CGSizeMake(label.width + layout.left + layout.right + _labelInsets.left + _labelInsets.right,
                      label.height + layout.top + layout.bottom + _labelInsets.top + _labelInsets.bottom);
}

void SetUpInformativeHeaderFooterView::sizeToFit() {
    // Starts from the label's present frame, not from a table's width as sizeForUseInTableView
    // does.
    _informativeTextLabel->sizeToFit();
    const UIEdgeInsets layout = labelLayoutInsets();
    const CGSize label = _informativeTextLabel->frame().size;
    const CGRect frame = this->frame();
    setFrame(CGRectMake(frame.origin.x, frame.origin.y,
                        label.width + layout.left + layout.right + _labelInsets.left + _labelInsets.right,
                        label.height + layout.top + layout.bottom + _labelInsets.top + _labelInsets.bottom));
    setNeedsLayout();
    // Lays out at once, so the label's frame already fits the new size when the method returns.
    layoutIfNeeded();
}

CGFloat SetUpInformativeHeaderFooterView::heightForUseInTableView(UITableView* tableView) {
    // The width is bound to the table while the height is practically unlimited, so the text wraps
    // as it will on screen and reports its full height.
    return sizeThatFits(CGSizeMake(tableView->bounds().size.width, std::numeric_limits<CGFloat>::max())).height;
}

void SetUpInformativeHeaderFooterView::sizeForUseInTableView(UITableView* tableView) {
    const CGSize size = sizeThatFits(CGSizeMake(tableView->bounds().size.width, std::numeric_limits<CGFloat>::max()));
    const CGRect frame = this->frame();
    setFrame(CGRectMake(frame.origin.x, frame.origin.y, size.width, size.height));
    layoutIfNeeded();
}

CGFloat SetUpInformativeHeaderFooterView::heightForInformativeHeaderFooterViewWithLabelText_insets_inTableView(
    NSString* text, UIEdgeInsets insets, UITableView* tableView) {
    // Made on the first call and deliberately kept for the life of the process. Its state carries
    // over between calls, so text and insets are both set before it measures. It has no reuse
    // identifier because it does not enter a table.
    static SetUpInformativeHeaderFooterView* const sizingView = make<SetUpInformativeHeaderFooterView>(nullptr).leakRef();
    sizingView->prepareForReuse();
    sizingView->setLabelText(text);
    sizingView->setLabelInsets(insets);
    return sizingView->heightForUseInTableView(tableView);
}

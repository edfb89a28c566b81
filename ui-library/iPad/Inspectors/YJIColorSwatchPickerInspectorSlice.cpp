/*
 * Builds a title label above one unwrapped row of swatches and keeps that row in step with the
 * inspected colour. An update points the row at the first object's colours, lets the base class
 * refresh the selection, then marks the matching swatch. A colour change goes through the base
 * class before it reaches the row. One flag, cleared in showDetails and set in changeColor,
 * decides whether a new colour is inserted or replaces the last one added.
 */
#include "ui-library/iPad/Inspectors/YJIColorSwatchPickerInspectorSlice.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/UIKit/UILabel.h"
#include "ui-library/iPad/Inspectors/YJIColorValue.h"

VORN_DEFINE_CLASS(YJIColorSwatchPickerInspectorSlice, YJIAbstractColorInspectorSlice)

namespace {

constexpr CGFloat SliceWidth = 200;
constexpr CGFloat LabelToSwatches = 8;

}  // namespace

// A subclass must override this, because updateInterfaceFromInspectedObjects calls it on each
// update, with null when nothing is inspected.
void YJIColorSwatchPickerInspectorSlice::loadColorSwatchesForObject(NSObject*) {
    KZRaiseAbstract(this, "loadColorSwatchesForObject:");
}

void YJIColorSwatchPickerInspectorSlice::loadView() {
    // The height of 10 is provisional; the bottom edge of the swatch row sets the real one at the
    // end.
    Ref<UIView> view = make<UIView>(CGRectMake(0, 0, SliceWidth, 10));
    view->setAutoresizesSubviews(true);
    CGFloat y = 0;
    if (NSString* title = this->title(); title && title->length() > 0) {
        Ref<UILabel> label = make<UILabel>(CGRectMake(0, 0, SliceWidth, 10));
        label->setText(title);
        label->setFont(YJIInspector::labelFont());
        label->setTextColor(YJIInspector::labelTextColor());
        label->setOpaque(false);
        label->setBackgroundColor(nullptr);
        label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin);
        label->sizeToFit();
        // sizeToFit is wanted for the height alone, so the full slice width is put back.
        label->setFrame(CGRectMake(0, 0, SliceWidth, label->frame().size.height));
        view->addSubview(label);
        y = CGRectGetMaxY(label->frame()) + LabelToSwatches;
    }
    _swatchPicker = make<YJIColorSwatchPicker>(CGRectMake(0, y, SliceWidth, 0));
    _swatchPicker->setTarget(this);
    _swatchPicker->setWraps(false);
    _swatchPicker->setShowsNavigationSwatch(true);
    _swatchPicker->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin);
    // The row starts with no height and must be sized before its bottom edge is read below. With a
    // label 20 high the row starts at 28, and a row 46 high makes the view 74.
    _swatchPicker->sizeHeightToFit();
    view->addSubview(_swatchPicker);
    CGRect frame = view->frame();
    frame.size.height = CGRectGetMaxY(_swatchPicker->frame());
    view->setFrame(frame);
    setView(view);
}

void YJIColorSwatchPickerInspectorSlice::viewDidUnload() {
    // With the picker gone, updates and colour changes skip the row until the view is loaded
    // again.
    _swatchPicker = nullptr;
    YJIAbstractColorInspectorSlice::viewDidUnload();
}

void YJIColorSwatchPickerInspectorSlice::updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) {
    Ref<NSArray> objects = appropriateObjectsForInspection();
    loadColorSwatchesForObject(objects && objects->count() > 0 ? objects->objectAtIndex(0) : nullptr);
    YJIAbstractColorInspectorSlice::updateInterfaceFromInspectedObjects(reason);
    if (_swatchPicker)
        _swatchPicker->setSwatchSelectionColor(cast<HVColor>(selectionValue()->firstValue()));
}

void YJIColorSwatchPickerInspectorSlice::showDetails(NSObject* sender) {
    _hasAddedColorSinceShowingDetail = false;
    YJIAbstractColorInspectorSlice::showDetails(sender);
}

void YJIColorSwatchPickerInspectorSlice::changeColor(NSObject* sender) {
    // The slice keeps itself alive through the base call, since its members are used afterwards.
    Ref<YJIColorSwatchPickerInspectorSlice> hold = this;
    auto* value = dynamic_cast<YJIColorValue*>(sender);
    Ref<HVColor> color = value ? value->color() : nullptr;
    YJIAbstractColorInspectorSlice::changeColor(sender);
    if (!_swatchPicker || !color)
        return;
    // The row marks the new colour at once: under the colour pane the slice hears of the end of
    // the change only when it shows again. A colour already in the row is not added again.
    _swatchPicker->setSwatchSelectionColor(color);
    if (_swatchPicker->hasSelectedSwatch())
        return;
    // If red and then green are picked in one visit and neither is in the row, red is inserted
    // with false and green replaces it with true.
    _swatchPicker->addColor_replacingRecentlyAdded(color, _hasAddedColorSinceShowingDetail);
    _hasAddedColorSinceShowingDetail = true;
}

/*
 * Hosts one colour picker at a time under a segmented control and swaps pickers as the segment
 * changes. The segments carry the pickers as represented objects, so a segment index is the shared
 * key: _colorTypeIndex stores it, segmentPickers resolves it and setSelectedColorTypeIndex turns
 * it into a child view controller. Before the view loads only the index can be chosen; viewDidLoad
 * builds the segments and applies it, and viewWillAppear may then replace it with the best match.
 * Selections flow down from the parent slice to the current picker, and colour changes flow back
 * up through changeColor.
 */
#include "ui-library/iPad/Inspectors/YJIColorInspectorPane.h"

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSBundle.h"
#include "ui-library/iPad/Inspectors/YJIGrayColorPicker.h"
#include "ui-library/iPad/Inspectors/YJIHSVColorPicker.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIInspectorValueEquality.h"
#include "ui-library/iPad/Inspectors/YJINoneColorPicker.h"
#include "ui-library/iPad/Inspectors/YJIPaletteColorPicker.h"
#include "ui-library/iPad/Inspectors/YJIRGBColorPicker.h"

VORN_DEFINE_CLASS(YJIColorInspectorPane, YJISingleViewInspectorPane)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool colorPaneChangeColorRegistered =
    registerMethod<&YJIColorInspectorPane::changeColor>(YJIColorInspectorPane::classObject(), "changeColor:");
[[maybe_unused]] static const bool colorPaneSelectionChangedRegistered =
    registerMethod<&YJIColorInspectorPane::colorTypeSegmentedControlSelectionChanged>(
        YJIColorInspectorPane::classObject(), "colorTypeSegmentedControlSelectionChanged:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// The pane's layout, which its interface resource would hold.
constexpr CGFloat PaneWidth = 320;
constexpr CGFloat PaneHeight = 400;
constexpr CGFloat ControlInset = 8;
constexpr CGFloat DividerHeight = 3;

}  // namespace

YJIColorInspectorPane::YJIColorInspectorPane()
    : _noneColorPicker(make<YJINoneColorPicker>()), _paletteColorPicker(make<YJIPaletteColorPicker>()),
      _hsvColorPicker(make<YJIHSVColorPicker>()), _rgbColorPicker(make<YJIRGBColorPicker>()),
      _grayColorPicker(make<YJIGrayColorPicker>()) {}

// The control can be held elsewhere and outlive the pane, so it is taken off screen and emptied of
// the segments that refer to the pickers.
YJIColorInspectorPane::~YJIColorInspectorPane() {
    if (_colorTypeSegmentedControl) {
        _colorTypeSegmentedControl->removeFromSuperview();
        _colorTypeSegmentedControl->removeAllSegments();
    }
}

// Null both without a parent slice and with one that lacks the interface, so each caller checks
// the result before using it.
YJIColorInspectorPaneParentSlice* YJIColorInspectorPane::colorParentSlice() const {
    return dynamic_cast<YJIColorInspectorPaneParentSlice*>(parentSlice());
}

YJIInspectorSelectionValue* YJIColorInspectorPane::parentSelectionValue() const {
    YJIColorInspectorPaneParentSlice* slice = colorParentSlice();
    return slice ? slice->selectionValue() : nullptr;
}

std::vector<YJIColorPicker*> YJIColorInspectorPane::segmentPickers() const {
    std::vector<YJIColorPicker*> pickers;
    if (isViewLoaded() && _colorTypeSegmentedControl) {
        for (NSInteger i = 0; i < _colorTypeSegmentedControl->segmentCount(); ++i)
            pickers.push_back(cast<YJIColorPicker>(_colorTypeSegmentedControl->segmentAtIndex(i)->representedObject()));
        return pickers;
    }
    // The order must match that in which viewDidLoad adds the segments, because an index chosen
    // from this list before loading is applied to the control afterwards. Gray is 3 without the
    // none picker and 4 with it.
    YJIColorInspectorPaneParentSlice* slice = colorParentSlice();
    if (slice && slice->allowsNone())
        pickers.push_back(_noneColorPicker);
    for (YJIColorPicker* picker : {_paletteColorPicker.get(), _hsvColorPicker.get(), _rgbColorPicker.get(),
                                   _grayColorPicker.get()})
        pickers.push_back(picker);
    return pickers;
}

void YJIColorInspectorPane::loadView() {
    Ref<UIView> view = make<UIView>(CGRectMake(0, 0, PaneWidth, PaneHeight));
    if (!_colorTypeSegmentedControl) {
        _colorTypeSegmentedControl = make<YJIInspectorSegmentedControl>(CGRectMake(
            ControlInset, ControlInset, PaneWidth - 2 * ControlInset, YJIInspectorSegmentedControl::buttonHeight()));
        _colorTypeSegmentedControl->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        _colorTypeSegmentedControl->setSizesSegmentsToFit(true);
        _colorTypeSegmentedControl->addTarget_action_forControlEvents(
            this, "colorTypeSegmentedControlSelectionChanged:", UIControlEventValueChanged);
    }
    view->addSubview(_colorTypeSegmentedControl);
    if (!_shadowDivider) {
        const CGFloat top = CGRectGetMaxY(_colorTypeSegmentedControl->frame()) + PickerGap;
        _shadowDivider = make<UIView>(CGRectMake(0, top, PaneWidth, DividerHeight));
        _shadowDivider->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        _shadowDivider->setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.15));
        _shadowDivider->setHidden(true);
    }
    view->addSubview(_shadowDivider);
    setView(view);
}

void YJIColorInspectorPane::viewDidLoad() {
    YJISingleViewInspectorPane::viewDidLoad();
    if (!title() || title()->length() == 0)
        setTitle(NSBundle::mainBundle()->localizedStringForKey_value_table(NS("Color"), nullptr, NS("YJIInspectors")));
    YJIInspectorSegmentedControl* control = _colorTypeSegmentedControl;
    YJIColorInspectorPaneParentSlice* slice = colorParentSlice();
    if (slice && slice->allowsNone())
        control->addSegmentWithImageNamed_representedObject(NS("YJIColorInspectorNoneSegment.png"), _noneColorPicker);
    control->addSegmentWithImageNamed_representedObject(NS("YJIColorInspectorPaletteSegment.png"), _paletteColorPicker);
    control->addSegmentWithImageNamed_representedObject(NS("YJIColorInspectorHSVSegment.png"), _hsvColorPicker);
    control->addSegmentWithImageNamed_representedObject(NS("YJIColorInspectorRGBSegment.png"), _rgbColorPicker);
    control->addSegmentWithImageNamed_representedObject(NS("YJIColorInspectorGraySegment.png"), _grayColorPicker);
    // Shown from the stored index whatever it was before.
    const NSUInteger index = _colorTypeIndex;
    _colorTypeIndex = NSNotFound;
    setSelectedColorTypeIndex(index);
    // The pane is set as target on every picker, not just the current one, so a picker that is not
    // on screen reaches it too.
    for (YJIColorPicker* picker : segmentPickers())
        if (picker)
            picker->setTarget(this);
}

void YJIColorInspectorPane::viewWillAppear(bool animated) {
    // Each picker rates how well it can show the selection. The first entry is taken whatever its
    // rating and a later one needs a strictly higher rating, so ties go to the earlier segment:
    // ratings 0, 2, 2 choose index 1. With no pickers, best stays NSNotFound, which clears the
    // choice.
    if (!_disableAutoPickingPanes) {
        NSUInteger best = NSNotFound;
        NSUInteger bestFidelity = 0;
        YJIInspectorSelectionValue* selection = parentSelectionValue();
        const std::vector<YJIColorPicker*> pickers = segmentPickers();
        for (size_t i = 0; i < pickers.size(); ++i) {
            const NSUInteger fidelity = pickers[i] ? pickers[i]->fidelityForSelectionValue(selection) : 0;
            if (best == NSNotFound || fidelity > bestFidelity) {
                best = NSUIntegerFromSize(i);
                bestFidelity = fidelity;
            }
        }
        setSelectedColorTypeIndex(best);
    }
    YJISingleViewInspectorPane::viewWillAppear(animated);
}

void YJIColorInspectorPane::setSelectedColorTypeIndex(NSUInteger index) {
    // Observers of the notification run inside this call and could release the pane. The
    // completion block copies this reference, so the pane also outlives the animation.
    Ref<YJIColorInspectorPane> hold = this;
    if (index != _colorTypeIndex) {
        _colorTypeIndex = index;
        if (visibility() == YJIViewControllerVisibilityVisible)
            NSNotificationCenter::defaultCenter()->postNotificationName_object(YJIColorTypeChangeNotification, this);
    }
    YJIInspectorSegmentedControl* control = _colorTypeSegmentedControl;
    // NSNotFound becomes -1, the kind of index that colorTypeSegmentedControlSelectionChanged
    // reads as no segment. A null segment gives a null picker, and then the old picker is only
    // taken away.
    const NSInteger segmentIndex = index == NSNotFound ? -1 : static_cast<NSInteger>(index);
    YJIInspectorSegmentedControlButton* segment = control->segmentAtIndex(segmentIndex);
    control->setSelectedSegment(segment);
    Ref<YJIColorPicker> picker = segment ? cast<YJIColorPicker>(segment->representedObject()) : nullptr;
    if (picker.get() == _currentColorPicker.get())
        return;

    // Containment is done in two halves: the old picker is told it will leave and the new one is
    // added now, while the removal and didMoveToParentViewController wait for the completion
    // block, when the fade has ended.
    Ref<YJIColorPicker> old = _currentColorPicker;
    if (old)
        old->willMoveToParentViewController(nullptr);
    _currentColorPicker = picker;
    UIView* paneView = view();
    if (picker) {
        addChildViewController(picker);
        picker->setSelectionValue(parentSelectionValue());
        // strip is the picker's top: the control's bottom plus the gap, less the pane view's own
        // top. With the default layout and a button height of, say, 40 it is 8 + 40 + 8 = 56,
        // which leaves 400 - 56 = 344 for the picker.
        const CGRect frame = paneView->frame();
        const CGFloat strip = CGRectGetMaxY(control->frame()) + PickerGap - CGRectGetMinY(frame);
        UIView* pickerView = picker->view();
        pickerView->setFrame(CGRectMake(0, strip, frame.size.width, frame.size.height - strip));
        pickerView->setAlpha(0);
        paneView->insertSubview_belowSubview(pickerView, _shadowDivider);
    }
    const bool showsDivider = picker && picker.get() == _paletteColorPicker.get();
    // The animations block runs before this call returns, so it can capture locals by reference;
    // the completion block runs later and must copy what it uses.
    UIView::animateWithDuration_delay_options_animations_completion(
        SwitchDuration, 0, UIViewAnimationOptionLayoutSubviews | UIViewAnimationOptionTransitionCrossDissolve,
        [&] {
            if (old)
                old->view()->setAlpha(0);
            if (picker)
                picker->view()->setAlpha(1);
            _shadowDivider->setHidden(!showsDivider);
        },
        [hold, old, picker](bool) {
            if (old) {
                old->setSelectionValue(nullptr);
                old->view()->removeFromSuperview();
                old->removeFromParentViewController();
            }
            if (picker)
                picker->didMoveToParentViewController(hold.get());
        });
}

// Only this path calls the wasDeselected and wasSelected hooks, the old picker's first. Pickers
// chosen by viewDidLoad, by viewWillAppear or by identifier go straight to
// setSelectedColorTypeIndex and skip them, so merely opening the pane does not run them.
void YJIColorInspectorPane::colorTypeSegmentedControlSelectionChanged(NSObject*) {
    Ref<YJIColorPicker> old = _currentColorPicker;
    const NSInteger selected = _colorTypeSegmentedControl->selectedSegmentIndex();
    setSelectedColorTypeIndex(selected < 0 ? NSNotFound : static_cast<NSUInteger>(selected));
    if (old.get() == _currentColorPicker.get())
        return;
    if (old)
        old->wasDeselectedInColorInspectorPane(this);
    if (_currentColorPicker)
        _currentColorPicker->wasSelectedInColorInspectorPane(this);
}

Ref<NSString> YJIColorInspectorPane::selectedColorPickerIdentifier() const {
    const std::vector<YJIColorPicker*> pickers = segmentPickers();
    // The index can point past the list: 4, which is gray while none is allowed, is out of range
    // of the four pickers left when it is not.
    if (_colorTypeIndex == NSNotFound || _colorTypeIndex >= pickers.size() || !pickers[_colorTypeIndex])
        return nullptr;
    return NSString::stringWithString(pickers[_colorTypeIndex]->identifier());
}

void YJIColorInspectorPane::setSelectedColorPickerIdentifier(NSString* identifier) {
    const std::vector<YJIColorPicker*> pickers = segmentPickers();
    for (size_t i = pickers.size(); i-- > 0;) {
        NSString* candidate = pickers[i] ? pickers[i]->identifier() : nullptr;
        if (!YJIInspectorValuesMatch(candidate, identifier))
            continue;
        // Before loading there are no segments to select, so only the index is kept for
        // viewDidLoad. Unless automatic picking is disabled, viewWillAppear still replaces it.
        if (isViewLoaded())
            setSelectedColorTypeIndex(NSUIntegerFromSize(i));
        else
            _colorTypeIndex = NSUIntegerFromSize(i);
        return;
    }
}

// Only the current picker is refreshed; another one is given the selection when it is switched to.
void YJIColorInspectorPane::updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason) {
    if (_currentColorPicker)
        _currentColorPicker->setSelectionValue(parentSelectionValue());
}

void YJIColorInspectorPane::changeColor(NSObject* sender) {
    if (YJIColorInspectorPaneParentSlice* slice = colorParentSlice())
        slice->changeColor(sender);
}

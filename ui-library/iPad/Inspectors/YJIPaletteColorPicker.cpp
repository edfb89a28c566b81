/*
 * Stacks colour themes in a scroll view and finds the selected colour among them.
 * _rebuildThemesViews makes the subviews and records them in _themeViews, a label and then a
 * swatch picker for each theme. The fidelity and selection methods walk that array through
 * eachSwatchPicker, so they depend on the view having been loaded.
 */
#include "ui-library/iPad/Inspectors/YJIPaletteColorPicker.h"

#include "platform/Foundation/NSMutableArray.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UILabel.h"
#include "ui-library/iPad/Inspectors/YJIInspector.h"

VORN_DEFINE_CLASS(YJIPaletteColorPicker, YJIColorPicker)

template <class Visit>
void YJIPaletteColorPicker::eachSwatchPicker(Visit visit) const {
    // Labels share the array and are passed over by the cast. A null array, as before loading,
    // gives no visits.
    for (NSUInteger i = 0; _themeViews && i < _themeViews->count(); ++i)
        if (auto* picker = cast<YJIColorSwatchPicker>(_themeViews->objectAtIndex(i)))
            visit(picker);
}

void YJIPaletteColorPicker::setThemes(NSArray* themes) {
    // Equal contents keep the present views, and the pointer test also covers null replacing null.
    if (themes == _themes || (themes && _themes && themes->isEqual(_themes)))
        return;
    // The copy keeps later changes to a caller's mutable array out of the picker. If the view is
    // not loaded yet, viewDidLoad builds from it.
    _themes = themes ? NSArray::arrayWithArray(themes) : nullptr;
    if (isViewLoaded())
        _rebuildThemesViews();
}

void YJIPaletteColorPicker::loadView() {
    Ref<UIScrollView> scrollView = make<UIScrollView>(CGRectMake(0, 0, 320, 300));
    scrollView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    scrollView->setBackgroundColor(nullptr);
    scrollView->setOpaque(false);
    setView(scrollView);
}

void YJIPaletteColorPicker::viewDidLoad() {
    YJIColorPicker::viewDidLoad();
    _rebuildThemesViews();
}

void YJIPaletteColorPicker::viewDidUnload() {
    // From here until the next load eachSwatchPicker visits nothing.
    _themeViews = nullptr;
    YJIColorPicker::viewDidUnload();
}

void YJIPaletteColorPicker::viewWillAppear(bool animated) {
    YJIColorPicker::viewWillAppear(animated);
    scrollView()->flashScrollIndicators();
}

void YJIPaletteColorPicker::_rebuildThemesViews() {
    // The defaults are kept in _themes, so later rebuilds don't read the file again unless the
    // result was null.
    if (!_themes)
        _themes = YJIPaletteTheme::defaultThemes();
    UIScrollView* scroll = scrollView();
    for (NSUInteger i = 0; _themeViews && i < _themeViews->count(); ++i)
        cast<UIView>(_themeViews->objectAtIndex(i))->removeFromSuperview();
    _themeViews = nullptr;

    Ref<UIFont> font = UIFont::fontWithName_size(NS("Helvetica Neue"), 16);
    // New swatch pickers are given the current selection, so a rebuild doesn't lose the mark.
    HVColor* marked = selectionColor();
    const CGRect b = scroll->bounds();
    CGFloat y = CGRectGetMinY(b) + ThemeSpacing;
    Ref<NSMutableArray> views = NSMutableArray::array();
    for (NSUInteger i = 0; _themes && i < _themes->count(); ++i) {
        auto* theme = cast<YJIPaletteTheme>(_themes->objectAtIndex(i));
        if (!theme)
            continue;
        Ref<UILabel> label = make<UILabel>();
        label->setText(theme->displayName());
        label->setTextColor(YJIInspector::labelTextColor());
        label->setFont(font);
        label->setOpaque(false);
        label->setBackgroundColor(nullptr);
        label->sizeToFit();
        CGRect labelFrame = label->frame();
        labelFrame.origin = CGPointMake(ThemeInset, y);
        label->setFrame(labelFrame);
        scroll->addSubview(label);
        // With bounds starting at 0, a first label 20 high spans 12 to 32 and its swatches start
        // at 37; if those are 46 high, the next label starts at 37 + 46 + 12 = 95.
        y = CGRectGetMaxY(labelFrame) + LabelToSwatches;

        Ref<YJIColorSwatchPicker> swatches =
            make<YJIColorSwatchPicker>(CGRectMake(ThemeInset, y, b.size.width - ThemeInset, 0));
        swatches->setTarget(this);
        swatches->setWraps(true);
        swatches->setColors(theme->colors());
        // Must follow the wrapping and the colours, which decide the height; the zero height given
        // above is just a placeholder, and the next y is read from the fitted frame.
        swatches->sizeHeightToFit();
        swatches->setSwatchSelectionColor(marked);
        scroll->addSubview(swatches);
        y = CGRectGetMaxY(swatches->frame()) + ThemeSpacing;

        views->addObject(label);
        views->addObject(swatches);
    }
    scroll->setContentSize(CGSizeMake(b.size.width, y));
    _themeViews = Ref<NSArray>(std::move(views));
}

NSUInteger YJIPaletteColorPicker::fidelityForSelectionValue(YJIInspectorSelectionValue* value) {
    auto* color = value ? cast<HVColor>(value->firstValue()) : nullptr;
    if (!color)
        return YJIColorPickerFidelityExact;
    // The swatches exist once the view has loaded.
    view();
    bool found = false;
    eachSwatchPicker([&](YJIColorSwatchPicker* picker) { found = found || picker->hasMatchForColor(color); });
    return found ? YJIColorPickerFidelityExact : YJIColorPickerFidelityNone;
}

void YJIPaletteColorPicker::setSelectionValue(YJIInspectorSelectionValue* value) {
    YJIColorPicker::setSelectionValue(value);
    HVColor* color = selectionColor();
    bool found = false;
    CGRect shown = CGRectZero;
    eachSwatchPicker([&](YJIColorSwatchPicker* picker) {
        picker->setSwatchSelectionColor(color);
        // Every swatch picker is given the colour to mark, but the first match in theme order
        // alone sets the place to scroll to.
        if (!found && color && picker->hasMatchForColor(color)) {
            found = true;
            // The negative inset enlarges the rectangle: swatches 46 high become 46 + 2 * 16 = 78.
            shown = CGRectInset(picker->convertRect_toView(picker->bounds(), scrollView()), 0, -ScrollMargin);
        }
    });
    // Without a match the scroll position stays. The scroll is animated just when the view is in a
    // window.
    if (found)
        scrollView()->scrollRectToVisible_animated(shown, scrollView()->window() != nullptr);
}

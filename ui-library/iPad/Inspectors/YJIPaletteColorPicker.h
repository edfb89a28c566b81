#pragma once
// The picker of fixed palettes: each theme as a titled block of wrapping swatches in a scroll
// view. Tapping a swatch reports its colour; a selection found among the swatches is marked in
// every theme and scrolled into view.
#include "platform/UIKit/UIScrollView.h"
#include "ui-library/iPad/Inspectors/YJIColorPicker.h"
#include "ui-library/iPad/Inspectors/YJIColorSwatchPicker.h"
#include "ui-library/iPad/Inspectors/YJIPaletteTheme.h"

class YJIPaletteColorPicker : public YJIColorPicker {
    VORN_DECLARE_CLASS(YJIPaletteColorPicker)
public:
    static constexpr CGFloat ThemeSpacing = 12;
    static constexpr CGFloat LabelToSwatches = 5;
    static constexpr CGFloat ThemeInset = 8;
    // Room kept above and below the theme scrolled into view.
    static constexpr CGFloat ScrollMargin = 16;

    using YJIColorPicker::YJIColorPicker;

    // Null: the default themes, read when the views are built.
    NSArray* themes() const { return _themes; }
    void setThemes(NSArray* themes);
    // A label and a swatch picker per theme, in order.
    NSArray* themeViews() const { return _themeViews; }
    UIScrollView* scrollView() { return cast<UIScrollView>(view()); }

    NSString* identifier() const override { return NS("palette"); }
    NSUInteger fidelityForSelectionValue(YJIInspectorSelectionValue* value) override;
    void setSelectionValue(YJIInspectorSelectionValue* value) override;
    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;

    void _rebuildThemesViews();

private:
    template <class Visit>
    void eachSwatchPicker(Visit visit) const;

    Ref<NSArray> _themes;
    Ref<NSArray> _themeViews;
};

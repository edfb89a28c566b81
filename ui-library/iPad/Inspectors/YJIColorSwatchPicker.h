#pragma once
// A list of colours laid out as swatches, in one row or wrapping into a grid, optionally after a
// swatch for no colour and before a navigation swatch that opens the colour pane. A tapped swatch
// sends "changeColor:" (or "showDetails:") to the target with itself as sender. Without wrapping
// the list keeps only the colours its row shows; it may be kept in the user defaults as RGBA
// strings.
#include <vector>

#include "platform/UIKit/UIView.h"
#include "ui-library/iPad/Inspectors/YJIColorSwatch.h"

// Two colours match when they are the same object, or equal once both are RGB; no colour matches
// only no colour.
bool YJIColorsMatch(HVColor* a, HVColor* b);

class YJIColorSwatchPicker : public UIView {
    VORN_DECLARE_CLASS(YJIColorSwatchPicker)
public:
    static constexpr CGFloat SwatchGap = 2;

    YJIColorSwatchPicker() : YJIColorSwatchPicker(CGRectZero) {}
    explicit YJIColorSwatchPicker(CGRect frame);
    ~YJIColorSwatchPicker() override;

    NSString* palettePreferenceKey() const { return _palettePreferenceKey; }
    // A new, non-empty key reads the list stored under it.
    void setPalettePreferenceKey(NSString* key);
    const std::vector<Ref<HVColor>>& colors() const { return _colors; }
    void setColors(std::vector<Ref<HVColor>> colors);
    // The first colour, or null.
    HVColor* color() const { return _colors.empty() ? nullptr : _colors.front().get(); }
    void setColor(HVColor* color);
    HVColor* swatchSelectionColor() const { return _swatchSelectionColor; }
    void setSwatchSelectionColor(HVColor* color);
    // Not held.
    NSObject* target() const { return _target; }
    void setTarget(NSObject* target) { _target = target; }

    bool showsSingleSwatch() const { return _showsSingleSwatch; }
    void setShowsSingleSwatch(bool shows);
    bool wraps() const { return _wraps; }
    void setWraps(bool wraps);
    bool showsNoneSwatch() const { return _showsNoneSwatch; }
    void setShowsNoneSwatch(bool shows);
    bool showsNavigationSwatch() const { return _showsNavigationSwatch; }
    void setShowsNavigationSwatch(bool shows);

    // The swatches of the last layout, the none swatch first; not the navigation swatch.
    const std::vector<Ref<YJIColorSwatch>>& colorSwatches() const { return _colorSwatches; }
    YJIColorSwatch* navigationButton() const { return _navigationButton; }
    bool hasSelectedSwatch() const;
    bool hasMatchForColor(HVColor* color) const;
    // Swatches a row holds at the current width, at least one.
    NSUInteger swatchesPerRow() const;

    // In front, or in place of the first colour when asked to and there is one; the list is then
    // cut to what shows and stored under the preference key.
    void addColor_replacingRecentlyAdded(HVColor* color, bool replace);
    // Height to the last swatch's bottom, or one swatch high without swatches.
    void sizeHeightToFit();

    void layoutSubviews() override;
    void _swatchTouchDown(NSObject* sender);

private:
    void flagsChanged();
    void markSelection();
    void placeSwatch(YJIColorSwatch* swatch, CGRect frame);

    Ref<NSString> _palettePreferenceKey;
    std::vector<Ref<HVColor>> _colors;
    Ref<HVColor> _swatchSelectionColor;
    std::vector<Ref<YJIColorSwatch>> _colorSwatches;
    Ref<YJIColorSwatch> _navigationButton;
    NSObject* _target = nullptr;
    bool _showsSingleSwatch = false;
    bool _wraps = false;
    bool _showsNoneSwatch = false;
    bool _showsNavigationSwatch = false;
    // The bottom of the last swatch laid out.
    CGFloat _lastSwatchBottom = 0;
    bool _hasLaidOutSwatch = false;
};

/*
 * Keeps a list of colours and rebuilds a row or grid of swatch buttons from it. Setters change the
 * state and ask for a layout; the layout makes new swatches, cuts the list where the row ends and
 * marks the selection last. Because layout can shorten the list, code that needs the final colours
 * or height forces a layout first, as adding a colour and fitting the height do. A touch on a
 * swatch leaves as an action with that swatch as sender, and the picker does not change its own
 * selection.
 */
#include "ui-library/iPad/Inspectors/YJIColorSwatchPicker.h"

#include <algorithm>
#include <cmath>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/UIApplication.h"
#include "ui-library/iPad/Inspectors/YJIInspectorValueEquality.h"

VORN_DEFINE_CLASS(YJIColorSwatchPicker, UIView)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool swatchPickerTouchDownRegistered =
    registerMethod<&YJIColorSwatchPicker::_swatchTouchDown>(YJIColorSwatchPicker::classObject(), "_swatchTouchDown:");
VORN_LOAD_TIME_REGISTRATION_END

bool YJIColorsMatch(HVColor* a, HVColor* b) {
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    Ref<HVColor> rgbA = a->colorUsingColorSpace(HVColorSpaceRGB);
    Ref<HVColor> rgbB = b->colorUsingColorSpace(HVColorSpaceRGB);
    return rgbA->isEqual(rgbB);
}

namespace {

// The stored list is outside input: anything but an array of colour strings reads as no colours.
std::vector<Ref<HVColor>> colorsStoredUnder(NSString* key) {
    std::vector<Ref<HVColor>> colors;
    Ref<NSObject> stored = NSUserDefaults::standardUserDefaults()->objectForKey(key);
    auto* strings = cast<NSArray>(stored.get());
    if (!strings)
        return colors;
    for (NSUInteger i = 0; i < strings->count(); ++i) {
        // An entry that is not a string, or does not parse as a colour, is skipped by itself; the
        // others keep their order.
        auto* string = cast<NSString>(strings->objectAtIndex(i));
        if (Ref<HVColor> color = string ? HVColor::colorFromRGBAString(string) : nullptr)
            colors.push_back(color);
    }
    return colors;
}

}  // namespace

YJIColorSwatchPicker::YJIColorSwatchPicker(CGRect frame) : UIView(frame) {
    setClearsContextBeforeDrawing(true);
    setOpaque(false);
    setBackgroundColor(nullptr);
}

YJIColorSwatchPicker::~YJIColorSwatchPicker() = default;

void YJIColorSwatchPicker::setPalettePreferenceKey(NSString* key) {
    // Setting the same key again must not read the stored list, which would overwrite colours set
    // since.
    if (YJIInspectorValuesMatch(key, _palettePreferenceKey))
        return;
    _palettePreferenceKey = key ? NSString::stringWithString(key) : nullptr;
    // A null or empty key leaves the present colours alone and stops later additions from being
    // stored.
    if (!key || key->length() == 0)
        return;
    setColors(colorsStoredUnder(_palettePreferenceKey));
}

// The list is kept whole until the next layout, so colors() may briefly hold more than the row can
// show.
void YJIColorSwatchPicker::setColors(std::vector<Ref<HVColor>> colors) {
    _colors = std::move(colors);
    setNeedsLayout();
}

void YJIColorSwatchPicker::setColor(HVColor* color) {
    std::vector<Ref<HVColor>> colors;
    if (color)
        colors.push_back(color);
    setColors(std::move(colors));
}

void YJIColorSwatchPicker::setSwatchSelectionColor(HVColor* color) {
    if (color == _swatchSelectionColor || (color && _swatchSelectionColor && color->isEqual(_swatchSelectionColor)))
        return;
    _swatchSelectionColor = color;
    markSelection();
}

// Without a selection colour the none swatch is the one marked, since no colour matches no colour.
// Equal colours in the list are all marked. The navigation swatch is not in this list and so is
// left out.
void YJIColorSwatchPicker::markSelection() {
    for (const auto& swatch : _colorSwatches)
        swatch->setSelected(YJIColorsMatch(swatch->color(), _swatchSelectionColor));
}

void YJIColorSwatchPicker::flagsChanged() {
    setNeedsLayout();
}

void YJIColorSwatchPicker::setShowsSingleSwatch(bool shows) {
    _showsSingleSwatch = shows;
    flagsChanged();
}

void YJIColorSwatchPicker::setWraps(bool wraps) {
    _wraps = wraps;
    flagsChanged();
}

void YJIColorSwatchPicker::setShowsNoneSwatch(bool shows) {
    _showsNoneSwatch = shows;
    flagsChanged();
}

void YJIColorSwatchPicker::setShowsNavigationSwatch(bool shows) {
    _showsNavigationSwatch = shows;
    flagsChanged();
}

bool YJIColorSwatchPicker::hasSelectedSwatch() const {
    return std::any_of(_colorSwatches.begin(), _colorSwatches.end(),
                       [](const Ref<YJIColorSwatch>& swatch) { return swatch->isSelected(); });
}

bool YJIColorSwatchPicker::hasMatchForColor(HVColor* color) const {
    return std::any_of(_colorSwatches.begin(), _colorSwatches.end(),
                       [&](const Ref<YJIColorSwatch>& swatch) { return YJIColorsMatch(swatch->color(), color); });
}

// The last swatch in a row needs no gap after it, so one gap is added to the width before
// dividing. At width 139 that is 141 / 47 = 3, and three swatches with two gaps fill exactly 139;
// at 320 it gives 6.
NSUInteger YJIColorSwatchPicker::swatchesPerRow() const {
    const CGFloat fits = std::floor((bounds().size.width + SwatchGap) / (YJIColorSwatch::Width + SwatchGap));
    // A picker narrower than one swatch still shows one a row.
    return fits >= 1 ? static_cast<NSUInteger>(fits) : 1;
}

// The navigation swatch is reused from layout to layout and may already be a subview, hence the
// check. The bottom edge recorded is that of the latest swatch placed, so placing them in reading
// order is what makes it the lowest.
void YJIColorSwatchPicker::placeSwatch(YJIColorSwatch* swatch, CGRect frame) {
    swatch->setFrame(frame);
    swatch->addTarget_action_forControlEvents(this, "_swatchTouchDown:", UIControlEventTouchDown);
    if (swatch->superview() != this)
        addSubview(swatch);
    _lastSwatchBottom = CGRectGetMaxY(frame);
    _hasLaidOutSwatch = true;
}

// Builds the swatches anew and also edits _colors: colours cut off here are gone, and a wider
// picker later does not bring them back.
void YJIColorSwatchPicker::layoutSubviews() {
    UIView::layoutSubviews();
    for (const auto& swatch : _colorSwatches)
        swatch->removeFromSuperview();
    _colorSwatches.clear();
    _hasLaidOutSwatch = false;

    const CGRect b = bounds();
    const NSUInteger n = swatchesPerRow();
    const CGSize size = YJIColorSwatch::swatchSize();
    CGPoint position = b.origin;

    if (_showsNoneSwatch) {
        Ref<YJIColorSwatch> none = make<YJIColorSwatch>(static_cast<HVColor*>(nullptr));
        placeSwatch(none, CGRectMake(position.x, position.y, size.width, size.height));
        _colorSwatches.push_back(none);
        position.x += size.width + SwatchGap;
    }
    for (size_t i = 0; i < _colors.size(); ++i) {
        const CGSize swatchSize = _showsSingleSwatch ? b.size : size;
        Ref<YJIColorSwatch> swatch = make<YJIColorSwatch>(_colors[i].get());
        placeSwatch(swatch, CGRectMake(position.x, position.y, swatchSize.width, swatchSize.height));
        _colorSwatches.push_back(swatch);
        position.x += swatchSize.width + SwatchGap;

        if (_showsSingleSwatch) {
            swatch->setShowNavigationArrow(true);
            _colors.resize(i + 1);
            break;
        }
        // The count includes the none swatch. With 6 to a row, a none swatch and a navigation
        // swatch, the list ends at g = 5, which keeps four colours and leaves the sixth place
        // free.
        const NSUInteger g = NSUIntegerFromSize(_colorSwatches.size());
        // A row that cannot take the next colour ends the list (room kept for the navigation
        // swatch); at or past the end, so a row of one next to the none swatch ends too.
        if (!_wraps && (g >= n || (_showsNavigationSwatch && g + 1 >= n))) {
            _colors.resize(i + 1);
            break;
        }
        // A full row moves the position on at once, so a navigation swatch after it starts the
        // next row.
        if (g % n == 0) {
            position.x = CGRectGetMinX(b);
            position.y += size.height + SwatchGap;
        }
    }
    if (!_showsSingleSwatch && _showsNavigationSwatch) {
        // Made once and kept, because _swatchTouchDown recognises it by identity.
        if (!_navigationButton)
            _navigationButton = YJIColorSwatch::navigateToColorPickerSwatch();
        placeSwatch(_navigationButton, CGRectMake(position.x, position.y, size.width, size.height));
    } else if (_navigationButton) {
        _navigationButton->removeFromSuperview();
    }
    // The swatches are new and carry no mark yet, so the selection has to be applied again after
    // they are in place.
    markSelection();
}

// The bottom edge is known only after a layout, so one is forced. Eight wrapping colours at width
// 320 make rows of 6 and 2; the second starts at 48 and ends at 94, which becomes the height.
void YJIColorSwatchPicker::sizeHeightToFit() {
    setNeedsLayout();
    layoutIfNeeded();
    CGRect frame = this->frame();
    frame.size.height = _hasLaidOutSwatch ? _lastSwatchBottom - CGRectGetMinY(bounds()) : YJIColorSwatch::Height;
    setFrame(frame);
}

void YJIColorSwatchPicker::addColor_replacingRecentlyAdded(HVColor* color, bool replace) {
    if (!color)
        return;
    if (replace && !_colors.empty())
        _colors.front() = color;
    else
        _colors.insert(_colors.begin(), Ref<HVColor>(color));
    // Layout must run before the list is stored, since it drops the colours that no longer fit;
    // stored earlier, they would come back with the next read of the key.
    setNeedsLayout();
    layoutIfNeeded();
    if (!_palettePreferenceKey || _palettePreferenceKey->length() == 0)
        return;
    Ref<NSMutableArray> strings = NSMutableArray::array();
    for (const auto& kept : _colors)
        strings->addObject(kept->rgbaString());
    NSUserDefaults::standardUserDefaults()->setObject_forKey(strings, _palettePreferenceKey);
}

void YJIColorSwatchPicker::_swatchTouchDown(NSObject* sender) {
    // Keeps the picker alive while the action runs, as its receiver may let go of it.
    Ref<YJIColorSwatchPicker> hold = this;
    // A single swatch shows the navigation arrow, so it asks for details just as the navigation
    // swatch does; the others report their colour.
    const bool details = _showsSingleSwatch || sender == _navigationButton.get();
    SEL action = details ? SEL("showDetails:") : SEL("changeColor:");
    UIApplication* application = UIApplication::existingApplication();
    if (application && application->sendAction_to_from_forEvent(action, _target, sender, nullptr))
        return;
    NSLog(details ? NS("Unable to find target for -showDetails: on color swatch tap.")
                  : NS("Unable to find target for -changeColor: on color swatch tap."));
}

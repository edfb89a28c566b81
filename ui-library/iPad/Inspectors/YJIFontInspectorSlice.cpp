/*
 * Shows the font family and size of the inspected objects and changes the size in steps or to a
 * typed value. A builder registered at load time makes the controls and connects them to the slice
 * by property and action name, and viewDidLoad then styles them. Updates flow from the objects
 * into the wells; button presses and typed sizes flow back through changeFontSize, which bounds
 * the size and writes a new descriptor to each object. Choosing a family or face is left to two
 * panes of one class, which the slice puts in the right mode before pushing them.
 */
#include "ui-library/iPad/Inspectors/YJIFontInspectorSlice.h"

#include <algorithm>
#include <cmath>

#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIAccessibility.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UINibRegistry.h"
#include "styled-text/Text/WJFontDescriptor.h"
#include "styled-text/Text/YJIInspection.h"
#include "ui-library/iPad/Inspectors/YJIFontNames.h"
#include "ui-library/iPad/Inspectors/YJIInspectedFonts.h"
#include "ui-library/iPad/Inspectors/YJIInspectorsLocalizedString.h"

VORN_DEFINE_CLASS(YJIFontInspectorSlice, YJIInspectorSlice)
VORN_PROPERTIES(
    YJIFontInspectorSlice,
    VORN_PROPERTY(fontFamilyTextWell, &YJIFontInspectorSlice::fontFamilyTextWell,
                  &YJIFontInspectorSlice::setFontFamilyTextWell),
    VORN_PROPERTY(fontSizeTextWell, &YJIFontInspectorSlice::fontSizeTextWell, &YJIFontInspectorSlice::setFontSizeTextWell),
    VORN_PROPERTY(fontSizeDecreaseStepperButton, &YJIFontInspectorSlice::fontSizeDecreaseStepperButton,
                  &YJIFontInspectorSlice::setFontSizeDecreaseStepperButton),
    VORN_PROPERTY(fontSizeIncreaseStepperButton, &YJIFontInspectorSlice::fontSizeIncreaseStepperButton,
                  &YJIFontInspectorSlice::setFontSizeIncreaseStepperButton),
    VORN_PROPERTY(fontFacesPane, &YJIFontInspectorSlice::fontFacesPane, &YJIFontInspectorSlice::setFontFacesPane))

namespace {

// The slice is inset on both sides, so the padding comes off the content width twice.
constexpr CGFloat SliceWidth = YJIInspectorContentWidth - 2 * YJIInspectorSlice::PaddingToInspectorSides;
constexpr CGFloat WellHeight = 44;
constexpr CGFloat RowGap = 10;
constexpr CGFloat ButtonGap = 6;

// The slice's interface: the family well across the top; under it the size well with the two
// stepper buttons at its right. The families pane is the slice's detail pane; the faces pane
// is another of the same class.
Ref<NSArray> buildFontInspectorSlice(NSObject* owner, NSDictionary*, NSMutableArray*) {
    CGSize button = YJIInspectorStepperButton::stepperButtonSize();
    // A size with no width would put the buttons on top of each other with nothing to tap, so a
    // fixed size stands in.
    if (button.width <= 0)
        button = CGSizeMake(45, 31);
    const CGFloat sizeRowTop = WellHeight + RowGap;
    Ref<UIView> view = make<UIView>(CGRectMake(0, 0, SliceWidth, sizeRowTop + WellHeight));
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    Ref<YJIInspectorTextWell> family = make<YJIInspectorTextWell>(CGRectMake(0, 0, SliceWidth, WellHeight));
    family->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    const CGFloat buttonsLeft = SliceWidth - 2 * button.width - ButtonGap;
    Ref<YJIInspectorTextWell> size =
        make<YJIInspectorTextWell>(CGRectMake(0, sizeRowTop, buttonsLeft - RowGap, WellHeight));
    // When the view widens, the size well takes up the extra width while the buttons, with a
    // flexible left margin, stay at the right edge.
    size->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    // Centres the buttons on the size well, rounded down to a whole point: (44 - 31) / 2 = 6.5
    // becomes 6, which puts the top at 60.
    const CGFloat buttonTop = sizeRowTop + std::floor((WellHeight - button.height) / 2);
    Ref<YJIInspectorStepperButton> smaller =
        make<YJIInspectorStepperButton>(CGRectMake(buttonsLeft, buttonTop, button.width, button.height));
    Ref<YJIInspectorStepperButton> bigger = make<YJIInspectorStepperButton>(
        CGRectMake(buttonsLeft + button.width + ButtonGap, buttonTop, button.width, button.height));
    for (UIView* control : std::initializer_list<UIView*>{smaller.get(), bigger.get()}) {
        control->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
        view->addSubview(control);
    }
    view->addSubview(family.get());
    view->addSubview(size.get());
    // These strings must match the names registered below letter for letter, since the action is
    // looked up by name when the event arrives. The steppers act as soon as they are touched; the
    // well acts when its value changes.
    smaller->addTarget_action_forControlEvents(owner, "decreaseFontSize:", UIControlEventTouchDown);
    bigger->addTarget_action_forControlEvents(owner, "increaseFontSize:", UIControlEventTouchDown);
    size->addTarget_action_forControlEvents(owner, "fontSizeTextWellAction:", UIControlEventValueChanged);

    // Outlets are set by key, so each name must be one the owner accepts; those of the slice are
    // listed in its property table above.
    connectOutlet(owner, NS("view"), view.get());
    connectOutlet(owner, NS("fontFamilyTextWell"), family.get());
    connectOutlet(owner, NS("fontSizeTextWell"), size.get());
    connectOutlet(owner, NS("fontSizeDecreaseStepperButton"), smaller.get());
    connectOutlet(owner, NS("fontSizeIncreaseStepperButton"), bigger.get());
    Ref<YJIFontInspectorPane> faces = make<YJIFontInspectorPane>();
    connectOutlet(owner, NS("fontFacesPane"), faces.get());
    // The families pane is not an outlet: _showFontFamilies gets it back through detailPane.
    if (auto* slice = cast<YJIInspectorSlice>(owner))
        slice->setDetailPane(make<YJIFontInspectorPane>().get());
    return NSArray::arrayWithObject(view.get());
}

}  // namespace

// Has to run before the first slice loads its view or a control sends an action. The builder's
// name must equal the nib name set in the constructor, or the slice would not find its interface.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool fontInspectorSliceRegistered = [] {
    UINibRegistry::registerBuilder(NS("YJIFontInspectorSlice"), &buildFontInspectorSlice);
    Class* cls = YJIFontInspectorSlice::classObject();
    return registerMethod<&YJIFontInspectorSlice::increaseFontSize>(cls, "increaseFontSize:") &&
           registerMethod<&YJIFontInspectorSlice::decreaseFontSize>(cls, "decreaseFontSize:") &&
           registerMethod<&YJIFontInspectorSlice::fontSizeTextWellAction>(cls, "fontSizeTextWellAction:") &&
           registerMethod<&YJIFontInspectorSlice::_showFontFamilies>(cls, "_showFontFamilies:");
}();
VORN_LOAD_TIME_REGISTRATION_END

YJIFontInspectorSlice::YJIFontInspectorSlice() : _sizeFormatter(make<NSNumberFormatter>()) {
    setNibName(NS("YJIFontInspectorSlice"));
    // The decimal style is the grouping "#,##0" with up to three decimals, ".###": a whole size
    // shows no decimals, so one formatter writes both kinds of size.
    _sizeFormatter->setNumberStyle(NSNumberFormatterDecimalStyle);
}

YJIFontInspectorSlice::~YJIFontInspectorSlice() = default;

// Styles whichever controls are connected; each is tested first, so a view without one of them
// still loads.
void YJIFontInspectorSlice::viewDidLoad() {
    YJIInspectorSlice::viewDidLoad();
    const CGFloat wellFontSize = YJIInspectorTextWell::fontSize();
    if (YJIInspectorTextWell* family = _fontFamilyTextWell) {
        family->setStyle(YJIInspectorTextWellStyleLabelAndValue);
        family->setBackgroundType(YJIInspectorWellBackgroundTypeButton);
        family->setLabel(YJIInspectorsLocalizedString(NS("Font")));
        family->setLabelFont(YJIInspectorTextWell::defaultLabelFont());
        family->setCornerType(YJIInspectorWellCornerTypeLargeRadius);
        // The family well is a button that leads to another pane, so it gets a navigation action
        // instead of a value-changed one.
        family->setNavigationTarget_action(this, "_showFontFamilies:");
        if (auto* arrow = cast<UIImageView>(family->rightView()))
            arrow->setHighlightedImage(YJIInspectorWell::navigationArrowImageHighlighted());
    }
    struct Stepper {
        YJIInspectorStepperButton* button;
        CGFloat titleSize;
        bool flipped;
        NSString* label;
    };
    // Both buttons show the letter A, at 14 points for smaller and 32 for bigger, so the size of
    // the letter tells them apart. They need accessibility labels because a spoken "A" would not.
    for (const Stepper& stepper : {Stepper{_fontSizeDecreaseStepperButton, 14, true, NS("Font smaller")},
                                   Stepper{_fontSizeIncreaseStepperButton, 32, false, NS("Font bigger")}}) {
        if (!stepper.button)
            continue;
        stepper.button->setTitle(NS("A"));
        stepper.button->setTitleFont(UIFont::boldSystemFontOfSize(stepper.titleSize));
        stepper.button->setTitleColor(UIColor::whiteColor());
        stepper.button->setFlipped(stepper.flipped);
        stepper.button->setAccessibilityLabel(YJIInspectorsLocalizedString(stepper.label));
    }
    if (YJIInspectorTextWell* size = _fontSizeTextWell) {
        size->setFont(UIFont::boldSystemFontOfSize(wellFontSize));
        size->setLabel(YJIInspectorsLocalizedString(NS("%@ points")));
        size->setLabelFont(UIFont::systemFontOfSize(wellFontSize));
        size->setEditable(true);
        size->setKeyboardType(UIKeyboardTypeNumberPad);
        size->setAccessibilityLabel(YJIInspectorsLocalizedString(NS("Font size")));
    }
    // The faces pane finds the objects to read and change through its parent slice. Without this
    // it would build no rows and ignore taps.
    if (_fontFacesPane)
        _fontFacesPane->setParentSlice(this);
}

// Lets go of the controls along with the view. Updates and actions that come while it is unloaded
// test these fields for null and skip the display.
void YJIFontInspectorSlice::viewDidUnload() {
    _fontFamilyTextWell = nullptr;
    _fontSizeTextWell = nullptr;
    _fontSizeDecreaseStepperButton = nullptr;
    _fontSizeIncreaseStepperButton = nullptr;
    YJIInspectorSlice::viewDidUnload();
}

bool YJIFontInspectorSlice::isAppropriateForInspectedObject(NSObject* object) {
    return YJIShouldBeInspectedByInspectorSlice<YJIFontInspection>(object, this);
}

// Collects the fonts once and uses the result for both wells, so family and size describe the same
// set of objects.
void YJIFontInspectorSlice::updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) {
    YJIInspectorSlice::updateInterfaceFromInspectedObjects(reason);
    YJIInspectedFonts fonts = YJICollectInspectedFonts(this, appropriateObjectsForInspection());
    YJIFontNameDisplay family = fontNameDisplayForFontDescriptors(fonts.fontDescriptors);
    if (_fontFamilyTextWell) {
        _fontFamilyTextWell->setText(family.text);
        _fontFamilyTextWell->setFont(family.font);
    }
    updateFontSizeTextWellForFontSizes_extent(fonts.fontSizes, fonts.minimumSize, fonts.sizeRange);
}

YJIFontNameDisplay YJIFontInspectorSlice::fontNameDisplayForFontDescriptors(
    const std::vector<Ref<WJFontDescriptor>>& descriptors) {
    // A name is shown only when there is exactly one descriptor; none and several each get a
    // localized phrase in the label font.
    if (descriptors.size() == 1)
        return fontNameDisplayForFontDescriptor(descriptors.front());
    NSString* key = descriptors.empty() ? NS("No Selection") : NS("Multiple Selection");
    return {YJIInspectorsLocalizedString(key), YJIInspector::labelFont()};
}

YJIFontNameDisplay YJIFontInspectorSlice::fontNameDisplayForFontDescriptor(WJFontDescriptor* descriptor) {
    CTFont* font = descriptor ? descriptor->font() : nullptr;
    // Covers both a null descriptor and one that yields no font. The display then has no font of
    // its own.
    if (!font)
        return {NS("???"), nullptr};
    Ref<NSString> family = CTFontCopyFamilyName(font);
    Ref<NSString> postScriptName = CTFontCopyPostScriptName(font);
    // The name is drawn in the font it names, but at the well's own text size, so a 90-point
    // object does not overflow the well.
    const CGFloat size = YJIInspectorTextWell::fontSize();
    Ref<UIFont> shownIn =
        postScriptName ? UIFont::fontWithName_size(postScriptName, size) : UIFont::systemFontOfSize(size);
    // For the base face the family name says enough; another face shows its full display name, so
    // that bold or italic can be seen.
    if (YJIIsBaseFontNameOfFamily(postScriptName, family))
        return {family, shownIn};
    return {CTFontCopyDisplayName(font), shownIn};
}

// Shows one size as it is and several as a range. With no sizes the text is null, which empties
// the well.
void YJIFontInspectorSlice::updateFontSizeTextWellForFontSizes_extent(const std::vector<float>& sizes,
                                                                      float minimumSize, float sizeRange) {
    if (!_fontSizeTextWell)
        return;
    _fontSizeTextWell->setFont(UIFont::systemFontOfSize(YJIInspectorTextWell::fontSize()));
    Ref<NSString> text;
    if (sizes.size() == 1) {
        text = _formatFontSize(minimumSize);
    } else if (sizes.size() > 1) {
        const double largest = double(minimumSize) + double(sizeRange);
        // The ends are widened to whole numbers, and the tilde says that this changed them. Sizes
        // from 12 to 18 give "12–18", while 11.5 to 15.5 give "~ 11–16".
        const double lower = std::floor(minimumSize), upper = std::ceil(largest);
        const bool exact = lower == minimumSize && upper == largest;
        text = NSString::stringWithFormat(exact ? NS("%@–%@") : NS("~ %@–%@"), _formatFontSize(lower).get(),
                                          _formatFontSize(upper).get());
    }
    _fontSizeTextWell->setText(text);
}

// Brings a size into the permitted range, rounded to thousandths, the finest step the formatter
// shows: 12.34567 becomes 12.346. NaN and infinity count as 0 before the clamp, because NaN
// compares false with both limits and would pass through it.
float YJIFontInspectorSlice::clampedFontSize(double size) {
    if (!std::isfinite(size))
        size = 0;
    return std::clamp(float(std::rint(size * 1000) / 1000), YJIFontInspectorMinimumSize, YJIFontInspectorMaximumSize);
}

// Null text, or text that does not begin with a number, gives 0. The caller need not treat that as
// an error, because changeFontSize clamps it to the range.
double YJIFontInspectorSlice::fontSizeFromText(NSString* text) {
    const double size = text ? text->doubleValue() : 0;
    return std::isfinite(size) ? size : 0;
}

// Clamps before formatting, so the well shows no size outside the range that changeFontSize can
// set.
Ref<NSString> YJIFontInspectorSlice::_formatFontSize(CGFloat size) {
    return _sizeFormatter->stringFromNumber(NSNumber::numberWithDouble(clampedFontSize(size)));
}

// Ends editing before the step, so the keyboard's field is closed when the sizes change. The step
// starts from each object's own size and not from the text in the well.
void YJIFontInspectorSlice::increaseFontSize(NSObject*) {
    if (_fontSizeTextWell)
        _fontSizeTextWell->endEditing(true);
    changeFontSize(1, true);
}

void YJIFontInspectorSlice::decreaseFontSize(NSObject*) {
    if (_fontSizeTextWell)
        _fontSizeTextWell->endEditing(true);
    changeFontSize(-1, true);
}

// A typed size is absolute: every object gets the same one. With no well the value is 0, which is
// then clamped.
void YJIFontInspectorSlice::fontSizeTextWellAction(NSObject*) {
    changeFontSize(fontSizeFromText(_fontSizeTextWell ? _fontSizeTextWell->text() : nullptr), false);
}

// Adds value to each object's size when relative, and otherwise sets it. Relative steps keep
// differences: 12 and 18 become 13 and 19, until a limit stops one of them. The begin and end
// calls make it one change for all objects.
void YJIFontInspectorSlice::changeFontSize(double value, bool relative) {
    // Writing to the objects can call back into the interface, so the slice keeps itself alive
    // until the last line.
    Ref<YJIFontInspectorSlice> hold = this;
    YJIInspector* inspector = this->inspector();
    if (inspector)
        inspector->willBeginChangingInspectedObjects();
    Ref<UIFont> systemFont = UIFont::systemFontOfSize(UIFont::labelFontSize());
    eachAppropriateObjectForInspection([&](NSObject* each) {
        auto* object = dynamic_cast<YJIFontInspection*>(each);
        if (!object)
            return;
        Ref<WJFontDescriptor> descriptor = object->fontDescriptorForInspectorSlice(this);
        // An object with no descriptor is treated as using the system font at label size. A step
        // starts from that size, and the object gets a new descriptor of the system family.
        const double current = descriptor ? descriptor->size() : systemFont->pointSize();
        const float size = clampedFontSize(relative ? current + value : value);
        Ref<WJFontDescriptor> resized = descriptor ? descriptor->newFontDescriptorWithSize(size)
                                                   : WJFontDescriptor::initWithFamily_size(systemFont->familyName(), size);
        object->setFontDescriptor_fromInspectorSlice(resized, this);
    });
    if (inspector)
        inspector->didEndChangingInspectedObjects();
    // Read after the end call, so that VoiceOver speaks the value the well holds once the change
    // is finished.
    if (_fontSizeTextWell)
        UIAccessibilityPostNotification(UIAccessibilityAnnouncementNotification, _fontSizeTextWell->accessibilityValue());
}

// Puts the detail pane into family mode before it is pushed. If it was in that mode already, its
// rows are kept and it opens without building them again.
void YJIFontInspectorSlice::_showFontFamilies(NSObject*) {
    auto* families = cast<YJIFontInspectorPane>(detailPane());
    if (!families)
        return;
    families->setTitle(YJIInspectorsLocalizedString(NS("Font")));
    families->setShowFacesOfFont(nullptr);
    if (YJIInspector* inspector = this->inspector())
        inspector->pushPane(families);
}

// Called by the families pane for a tapped disclosure button. The faces go into a separate pane,
// so the families list beneath keeps its rows for the way back. The font is set before the push so
// that the pane appears with the right family.
void YJIFontInspectorSlice::showFacesForFamilyBaseFont(UIFont* font) {
    if (!_fontFacesPane)
        return;
    _fontFacesPane->setShowFacesOfFont(font);
    _fontFacesPane->setTitle(YJICachedFontDisplayName(font, true));
    if (YJIInspector* inspector = this->inspector())
        inspector->pushPane(_fontFacesPane);
}

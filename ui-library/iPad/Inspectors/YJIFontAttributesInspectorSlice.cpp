/*
 * Builds a row of toggling segments for the traits and line styles of the inspected text, keeps
 * their on state in step with the objects, and writes changes back. Loading the view wires each
 * segment to an action selector that load-time registration has bound to a method here. An update
 * gathers font descriptors for bold and italic, and asks the objects themselves for underline and
 * strikethrough. A press goes through one of two shared helpers, which decide the new state from
 * the first appropriate object and give it to the rest inside a change bracket.
 */
#include "ui-library/iPad/Inspectors/YJIFontAttributesInspectorSlice.h"

#include "platform/Foundation/LoadTimeRegistration.h"
#include "styled-text/Text/YJIInspection.h"
#include "ui-library/iPad/Inspectors/YJIInspectedFonts.h"
#include "ui-library/iPad/Inspectors/YJIInspectorChangeBracket.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJIFontAttributesInspectorSlice, YJIInspectorSlice)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool fontAttributesSliceRegistered = [] {
    // The selector names must match those loadView gives the segments, since a press reaches its
    // method by name. The && chain stops at the first registration that fails.
    Class* cls = YJIFontAttributesInspectorSlice::classObject();
    return registerMethod<&YJIFontAttributesInspectorSlice::_toggleBold>(cls, "_toggleBold:") &&
           registerMethod<&YJIFontAttributesInspectorSlice::_toggleItalic>(cls, "_toggleItalic:") &&
           registerMethod<&YJIFontAttributesInspectorSlice::_toggleUnderline>(cls, "_toggleUnderline:") &&
           registerMethod<&YJIFontAttributesInspectorSlice::_toggleStrikethrough>(cls, "_toggleStrikethrough:");
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

YJIFontInspection* fontInspection(NSObject* object) {
    return dynamic_cast<YJIFontInspection*>(object);
}

// The first appropriate object, when it answers for its font.
YJIFontInspection* firstObject(NSArray* objects) {
    // The array itself must not be null, so both toggles test it before they get here.
    return objects->count() > 0 ? fontInspection(objects->objectAtIndex(0)) : nullptr;
}

}  // namespace

void YJIFontAttributesInspectorSlice::loadView() {
    Ref<YJIInspectorSegmentedControl> control =
        make<YJIInspectorSegmentedControl>(CGRectMake(0, 0, 100, YJIInspectorSegmentedControl::buttonHeight()));
    control->setSizesSegmentsToFit(true);
    // Several segments may be on at once, as for bold italic text.
    control->setAllowsMultipleSelection(true);
    // The label is set for accessibility because the segment is made from an image and carries no
    // text of its own.
    auto add = [&](NSString* image, NSString* label, SEL action) {
        Ref<YJIInspectorSegmentedControlButton> segment = control->addSegmentWithImageNamed(image);
        segment->setAccessibilityLabel(YJILocalizedString(label));
        segment->addTarget_action(this, action);
        return segment;
    };
    _boldFontAttributeButton = add(NS("YJIFontStyle-Bold.png"), NS("Bold"), "_toggleBold:");
    _italicFontAttributeButton = add(NS("YJIFontStyle-Italic.png"), NS("Italic"), "_toggleItalic:");
    _underlineFontAttributeButton = add(NS("YJIFontStyle-Underline.png"), NS("Underline"), "_toggleUnderline:");
    // Assigning null also drops a segment left from an earlier load made with strikethrough on.
    _strikethroughFontAttributeButton =
        _showStrikethrough ? add(NS("YJIFontStyle-Strikethrough.png"), NS("Strike Through"), "_toggleStrikethrough:")
                           : nullptr;
    _fontAttributeSegmentedControl = control;
    setView(control);
}

YJIInspectorSegmentedControlButton* YJIFontAttributesInspectorSlice::fontAttributeButtonForType(NSInteger type) const {
    switch (type) {
    case YJIFontAttributeButtonTypeBold:
        return _boldFontAttributeButton;
    case YJIFontAttributeButtonTypeItalic:
        return _italicFontAttributeButton;
    case YJIFontAttributeButtonTypeUnderline:
        return _underlineFontAttributeButton;
    case YJIFontAttributeButtonTypeStrikethrough:
        // Null as well when the view was made without strikethrough, or not made yet.
        return _strikethroughFontAttributeButton;
    default:
        return nullptr;
    }
}

bool YJIFontAttributesInspectorSlice::isAppropriateForInspectedObject(NSObject* object) {
    return YJIShouldBeInspectedByInspectorSlice<YJIFontInspection>(object, this);
}

void YJIFontAttributesInspectorSlice::updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) {
    YJIInspectorSlice::updateInterfaceFromInspectedObjects(reason);
    updateFontAttributeButtonsWithFontDescriptors(
        YJICollectInspectedFonts(this, appropriateObjectsForInspection()).fontDescriptors);
}

void YJIFontAttributesInspectorSlice::updateFontAttributeButtonsWithFontDescriptors(
    const std::vector<Ref<WJFontDescriptor>>& descriptors) {
    bool bold = false, italic = false, underline = false, strikethrough = false;
    for (const Ref<WJFontDescriptor>& descriptor : descriptors) {
        bold = bold || descriptor->bold();
        italic = italic || descriptor->italic();
    }
    // The flag may have changed since the view was made, so both the flag and the segment are
    // needed.
    const bool showsStrikethrough = _showStrikethrough && _strikethroughFontAttributeButton;
    eachAppropriateObjectForInspection([&](NSObject* each) {
        YJIFontInspection* object = fontInspection(each);
        if (!object)
            return;
        // Line styles are read from the objects, not from the descriptors; a style other than 0
        // counts as on.
        underline = underline || object->underlineStyleForInspectorSlice(this) != 0;
        if (showsStrikethrough)
            strikethrough = strikethrough || object->strikethroughStyleForInspectorSlice(this) != 0;
    });
    // The segments are null until loadView has run, so an update before that has nothing to mark.
    if (_boldFontAttributeButton)
        _boldFontAttributeButton->setSelected(bold);
    if (_italicFontAttributeButton)
        _italicFontAttributeButton->setSelected(italic);
    if (_underlineFontAttributeButton)
        _underlineFontAttributeButton->setSelected(underline);
    if (showsStrikethrough)
        _strikethroughFontAttributeButton->setSelected(strikethrough);
}

// Both pointers must name the same trait, since the state seen through read is the one derive
// reverses.
void YJIFontAttributesInspectorSlice::toggleTrait(bool (WJFontDescriptor::*read)(),
                                                  Ref<WJFontDescriptor> (WJFontDescriptor::*derive)(bool)) {
    // Keeps the slice alive until the change is over, even if setting the objects releases the
    // other references to it.
    Ref<YJIFontAttributesInspectorSlice> hold = this;
    YJIChangeInspectedObjects(inspector(), [&] {
        Ref<NSArray> objects = appropriateObjectsForInspection();
        if (!objects)
            return;
        bool on = false;
        // Decided once, before any object changes, so that all end alike. With a bold first object
        // and a plain second, on is false and both end plain; in the reverse order both end bold.
        // A first object without a descriptor counts as lacking the trait.
        if (YJIFontInspection* first = firstObject(objects)) {
            Ref<WJFontDescriptor> descriptor = first->fontDescriptorForInspectorSlice(this);
            on = !(descriptor && (descriptor.get()->*read)());
        }
        for (const id& each : *objects) {
            YJIFontInspection* object = fontInspection(each.get());
            if (!object)
                continue;
            Ref<WJFontDescriptor> descriptor = object->fontDescriptorForInspectorSlice(this);
            // Derives from the object's own descriptor rather than the first one's, so different
            // fonts are not made one. An object without a descriptor is given null.
            object->setFontDescriptor_fromInspectorSlice(descriptor ? (descriptor.get()->*derive)(on) : nullptr, this);
        }
    });
}

void YJIFontAttributesInspectorSlice::toggleLineStyle(bool underline) {
    Ref<YJIFontAttributesInspectorSlice> hold = this;
    YJIChangeInspectedObjects(inspector(), [&] {
        Ref<NSArray> objects = appropriateObjectsForInspection();
        if (!objects)
            return;
        YJIFontInspection* first = firstObject(objects);
        const NSInteger current = !first                ? 0
                                  : underline           ? first->underlineStyleForInspectorSlice(this)
                                                        : first->strikethroughStyleForInspectorSlice(this);
        // Any style other than 0 becomes 0, and 0 becomes 1. A first object with style 2 therefore
        // clears the line from every object that answers for its font, and a second press gives
        // them style 1, not 2.
        const NSInteger style = current == 0 ? 1 : 0;
        for (const id& each : *objects) {
            YJIFontInspection* object = fontInspection(each.get());
            if (!object)
                continue;
            if (underline)
                object->setUnderlineStyle_fromInspectorSlice(style, this);
            else
                object->setStrikethroughStyle_fromInspectorSlice(style, this);
        }
    });
}

void YJIFontAttributesInspectorSlice::_toggleBold(NSObject*) {
    toggleTrait(&WJFontDescriptor::bold, &WJFontDescriptor::newFontDescriptorWithBold);
}

void YJIFontAttributesInspectorSlice::_toggleItalic(NSObject*) {
    toggleTrait(&WJFontDescriptor::italic, &WJFontDescriptor::newFontDescriptorWithItalic);
}

void YJIFontAttributesInspectorSlice::_toggleUnderline(NSObject*) {
    toggleLineStyle(true);
}

void YJIFontAttributesInspectorSlice::_toggleStrikethrough(NSObject*) {
    toggleLineStyle(false);
}

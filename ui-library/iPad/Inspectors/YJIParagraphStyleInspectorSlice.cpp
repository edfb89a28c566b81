/*
 * Shows and sets paragraph alignment through a segmented control whose segment tags are alignment
 * values. An update reads the styles of the inspected objects and selects the segments whose tags
 * occur; a press goes the other way and writes the selected tag into a changed copy of each
 * object's style. Objects are reached through YJIParagraphInspection. The action is found by name,
 * so "changeParagraphAlignment:" has to match in the registration, loadView and the destructor.
 */
#include "ui-library/iPad/Inspectors/YJIParagraphStyleInspectorSlice.h"

#include <bitset>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "styled-text/Text/WJMutableParagraphStyle.h"
#include "styled-text/Text/YJIInspection.h"
#include "ui-library/iPad/Inspectors/YJIInspectorChangeBracket.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJIParagraphStyleInspectorSlice, YJIInspectorSlice)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool paragraphStyleSliceRegistered =
    registerMethod<&YJIParagraphStyleInspectorSlice::changeParagraphAlignment>(
        YJIParagraphStyleInspectorSlice::classObject(), "changeParagraphAlignment:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Alignments are CoreText's: left 0, right 1, centre 2, justified 3, natural 4.
constexpr NSInteger NaturalAlignment = 4;
// Covers the values 0 to 4 and sizes the bitset below, so a new alignment value needs a larger
// count.
constexpr size_t AlignmentCount = 5;

YJIParagraphInspection* paragraphInspection(NSObject* object) {
    // Gives null for an object that doesn't implement the inspection interface, which callers
    // check before use.
    return dynamic_cast<YJIParagraphInspection*>(object);
}

}  // namespace

YJIParagraphStyleInspectorSlice::~YJIParagraphStyleInspectorSlice() {
    // Another owner may keep the control alive longer than this slice, so the slice is taken off
    // its targets first.
    if (_alignmentControl)
        _alignmentControl->removeTarget_action_forControlEvents(this, "changeParagraphAlignment:",
                                                                UIControlEventValueChanged);
}

void YJIParagraphStyleInspectorSlice::loadView() {
    Ref<YJIInspectorSegmentedControl> control = make<YJIInspectorSegmentedControl>(
        CGRectMake(0, 0, YJIInspectorContentWidth, YJIInspectorSegmentedControl::buttonHeight()));
    control->setSizesSegmentsToFit(true);
    // Natural alignment has no segment of its own; an empty selection stands for it when a press
    // is read.
    control->setAllowsEmptySelection(true);
    control->addTarget_action_forControlEvents(this, "changeParagraphAlignment:", UIControlEventValueChanged);
    const struct {
        NSString* image;
        NSInteger alignment;
        NSString* label;
    } segments[] = {
        {NS("YJIParagraphAlignmentLeft.png"), 0, NS("Left text align")},
        {NS("YJIParagraphAlignmentCenter.png"), 2, NS("Center text align")},
        {NS("YJIParagraphAlignmentRight.png"), 1, NS("Right text align")},
        {NS("YJIParagraphAlignmentJustified.png"), 3, NS("Justified text align")},
    };
    for (const auto& each : segments) {
        YJIInspectorSegmentedControlButton* segment = control->addSegmentWithImageNamed(each.image);
        // The tag carries the alignment because the order on screen differs from the values:
        // centre is the second segment with value 2, right the third with value 1.
        segment->setTag(each.alignment);
        segment->setAccessibilityLabel(YJILocalizedString(each.label));
    }
    _alignmentControl = control;
    setView(control);
}

void YJIParagraphStyleInspectorSlice::viewDidUnload() {
    // Updates return early on the null control until the view is loaded again.
    _alignmentControl = nullptr;
    YJIInspectorSlice::viewDidUnload();
}

bool YJIParagraphStyleInspectorSlice::isAppropriateForInspectedObject(NSObject* object) {
    return YJIShouldBeInspectedByInspectorSlice<YJIParagraphInspection>(object, this);
}

void YJIParagraphStyleInspectorSlice::updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) {
    YJIInspectorSlice::updateInterfaceFromInspectedObjects(reason);
    updateParagraphAlignmentSegmentedControl(_alignmentControl);
}

void YJIParagraphStyleInspectorSlice::updateParagraphAlignmentSegmentedControl(YJIInspectorSegmentedControl* control) {
    if (!control)
        return;
    bool anyStyle = false;
    std::bitset<AlignmentCount> occurring;
    eachAppropriateObjectForInspection([&](NSObject* each) {
        YJIParagraphInspection* object = paragraphInspection(each);
        Ref<WJParagraphStyle> style = object ? object->paragraphStyleForInspectorSlice(this) : nullptr;
        if (!style)
            return;
        // Set before the range check, so a style with an alignment outside the known values still
        // enables the control.
        anyStyle = true;
        // std::bitset::set throws for a position outside its size, hence the check. Left and
        // centre objects together set bits 0 and 2 and so select the first two segments; natural
        // alone sets bit 4, which no segment carries.
        if (style->alignment() < AlignmentCount)
            occurring.set(style->alignment());
    });
    // The control is disabled when no object supplies a style, including when nothing is
    // inspected.
    control->setEnabled(anyStyle);
    // A mixed selection shows each of its alignments, though a press selects only one.
    for (NSInteger index = control->segmentCount() - 1; index >= 0; --index) {
        YJIInspectorSegmentedControlButton* segment = control->segmentAtIndex(index);
        const NSInteger tag = segment->tag();
        if (tag >= 0 && tag < NSInteger(AlignmentCount))
            segment->setSelected(occurring.test(size_t(tag)));
    }
}

void YJIParagraphStyleInspectorSlice::changeParagraphAlignment(NSObject* sender) {
    // Keeps the slice alive in case changing the objects releases its last other owner.
    Ref<YJIParagraphStyleInspectorSlice> hold = this;
    auto* control = cast<YJIInspectorSegmentedControl>(sender);
    YJIInspectorSegmentedControlButton* selected = control ? control->selectedSegment() : nullptr;
    // With no segment selected, or a sender that is not a segmented control, the value becomes 4,
    // natural.
    const uint32_t alignment = uint32_t(selected ? selected->tag() : NaturalAlignment);
    // The bracket encloses the whole loop, not each object in turn.
    YJIChangeInspectedObjects(inspector(), [&] {
        eachAppropriateObjectForInspection([&](NSObject* each) {
            YJIParagraphInspection* object = paragraphInspection(each);
            if (!object)
                return;
            Ref<WJParagraphStyle> style = object->paragraphStyleForInspectorSlice(this);
            // An object without a style counts as left-aligned, and is handed no style.
            if ((style ? style->alignment() : 0) == alignment)
                return;
            // The change is made on a mutable copy, so other holders of the original style don't
            // see it. The copy keeps the style's other settings, and the variable stays null for
            // an object without a style.
            Ref<WJMutableParagraphStyle> changed = style ? cast<WJMutableParagraphStyle>(style->mutableCopy()) : nullptr;
            if (changed)
                changed->setAlignment(alignment);
            object->setParagraphStyle_fromInspectorSlice(changed, this);
        });
    });
}

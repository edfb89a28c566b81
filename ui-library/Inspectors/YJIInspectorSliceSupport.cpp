/*
 * Lets slices edit and summarise their appropriate objects through the slice's own walk, so the
 * subclass's filter holds for reading and writing alike. A change is bracketed by the inspector's
 * begin and end notices. A summary is folded into one string for the well that the last function
 * builds.
 */
#include "ui-library/Inspectors/YJIInspectorSliceSupport.h"

void YJIChangeEachAppropriateObject(YJIInspectorSlice* slice, const std::function<void(NSObject*)>& change) {
    // The notices and the change run outside code that may let go of the slice, which is still
    // needed for the walk.
    Ref<YJIInspectorSlice> hold = slice;
    // Read once, so that both notices go to the same inspector.
    YJIInspector* inspector = slice->inspector();
    if (inspector)
        inspector->willBeginChangingInspectedObjects();
    slice->eachAppropriateObjectForInspection(change);
    if (inspector)
        inspector->didEndChangingInspectedObjects();
}

Ref<NSString> YJISharedValueText(YJIInspectorSlice* slice, const std::function<Ref<NSString>(NSObject*)>& textOf) {
    Ref<NSString> shared;
    bool mixed = false;
    slice->eachAppropriateObjectForInspection([&](NSObject* object) {
        Ref<NSString> text = textOf(object);
        // The first text becomes the reference for the rest: "Left", "Left", "Right" sets mixed at
        // the third object.
        if (!shared)
            shared = text;
        else if (!shared->isEqualToString(text.get()))
            mixed = true;
    });
    if (mixed)
        return NS("Multiple");
    return shared ? shared : Ref<NSString>(NS(""));
}

Ref<YJIInspectorTextWell> YJIMakeLabelledValueWell(NSString* label) {
    Ref<YJIInspectorTextWell> well = make<YJIInspectorTextWell>(CGRectMake(0, 0, 100, 46));
    // The width of 100 is only a start; the well stretches with the view that holds it.
    well->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    well->setStyle(YJIInspectorTextWellStyleLabelAndValue);
    well->setLabel(label);
    well->setIsAccessibilityElement(true);
    well->setAccessibilityLabel(label);
    return well;
}

/*
 * Carries one colour between the inspected objects and a cached selection value, in both
 * directions. An update reads the appropriate objects through colorForObject and refreshes the
 * cache; changeColor writes the sender's colour to them through setColor_forObject and then sets
 * the cache itself. The flag _inContinuousChange links successive changeColor calls, so a drag has
 * to end with a final change to close the bracket it opened.
 */
#include "ui-library/iPad/Inspectors/YJIAbstractColorInspectorSlice.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSMutableArray.h"
#include "ui-library/iPad/Inspectors/YJIColorInspectorPane.h"
#include "ui-library/iPad/Inspectors/YJIColorSwatchPicker.h"
#include "ui-library/iPad/Inspectors/YJIColorValue.h"
#include "ui-library/iPad/Inspectors/YJIStackedSlicesInspectorPane.h"

VORN_DEFINE_CLASS(YJIAbstractColorInspectorSlice, YJIInspectorSlice)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool colorSliceChangeColorRegistered =
    registerMethod<&YJIAbstractColorInspectorSlice::changeColor>(YJIAbstractColorInspectorSlice::classObject(),
                                                                 "changeColor:");
[[maybe_unused]] static const bool colorSliceShowDetailsRegistered =
    registerMethod<&YJIAbstractColorInspectorSlice::showDetails>(YJIAbstractColorInspectorSlice::classObject(),
                                                                 "showDetails:");
VORN_LOAD_TIME_REGISTRATION_END

Ref<HVColor> YJIAbstractColorInspectorSlice::colorForObject(NSObject*) {
    KZRaiseAbstract(this, "colorForObject:");
}

void YJIAbstractColorInspectorSlice::setColor_forObject(HVColor*, NSObject*) {
    KZRaiseAbstract(this, "setColor:forObject:");
}

void YJIAbstractColorInspectorSlice::updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) {
    Ref<NSMutableArray> colors = NSMutableArray::array();
    eachAppropriateObjectForInspection([&](NSObject* object) {
        // Objects without a colour are left out, so the first value can come from a later object:
        // none, red, blue gives red.
        if (Ref<HVColor> color = colorForObject(object))
            colors->addObject(color);
    });
    Ref<YJIInspectorSelectionValue> read = YJIInspectorSelectionValue::selectionValueWithValues(colors);
    // Only the first colours count: the shown colour did not change.
    if (!YJIColorsMatch(cast<HVColor>(_selectionValue->firstValue()), cast<HVColor>(read->firstValue())))
        _selectionValue = read;
    YJIInspectorSlice::updateInterfaceFromInspectedObjects(reason);
}

void YJIAbstractColorInspectorSlice::changeColor(NSObject* sender) {
    // Keeps the slice alive to the end of the call, as the setters and notices below run other
    // code that could release it.
    Ref<YJIAbstractColorInspectorSlice> hold = this;
    auto* value = dynamic_cast<YJIColorValue*>(sender);
    // A sender that is no YJIColorValue counts as a final change to no colour.
    Ref<HVColor> color = value ? value->color() : nullptr;
    const bool continuous = value && value->isContinuousColorChange();
    YJIInspector* inspector = this->inspector();
    Ref<NSArray> objects = appropriateObjectsForInspection();

    if (continuous && !_inContinuousChange) {
        // Set before the notice, so that code run by it already sees a continuous change. Two
        // continuous reports and a final one give one begin, three change groups and one end.
        _inContinuousChange = true;
        if (inspector)
            inspector->willBeginChangingInspectedObjects();
    }
    if (inspector)
        inspector->beginChangeGroup();
    for (NSUInteger i = 0; objects && i < objects->count(); ++i)
        setColor_forObject(color, objects->objectAtIndex(i));
    if (inspector)
        inspector->endChangeGroup();
    // Stored even when the interface is not updated below, so selectionValue() gives the new
    // colour during a drag.
    _selectionValue = YJIInspectorSelectionValue::selectionValueWithValue(color);

    if (continuous) {
        // Under the colour pane the slice waits for the end of the change.
        if (inspector && inspector->topVisiblePane() == static_cast<YJIInspectorPane*>(containingPane()))
            updateInterfaceFromInspectedObjects(YJIInspectorUpdateReasonObjectsEdited);
        return;
    }
    _inContinuousChange = false;
    if (inspector)
        inspector->didEndChangingInspectedObjects();
}

void YJIAbstractColorInspectorSlice::showDetails(NSObject* sender) {
    // An existing detail pane is kept, so the title is handed over only when the pane is made
    // here.
    if (!detailPane()) {
        Ref<YJIColorInspectorPane> pane = make<YJIColorInspectorPane>();
        pane->setTitle(title());
        setDetailPane(pane);
    }
    YJIInspectorSlice::showDetails(sender);
}

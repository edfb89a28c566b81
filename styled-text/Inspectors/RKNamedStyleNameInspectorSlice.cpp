/*
 * Edits the name of the first inspected named style in a text well. Updates carry the name from
 * the style to the well, and _valueChanged carries the typed text back, between the inspector's
 * begin and end calls.
 */
#include "styled-text/Inspectors/RKNamedStyleNameInspectorSlice.h"

#include "platform/Foundation/LoadTimeRegistration.h"
#include "styled-text/Style/RKNamedStyle.h"
#include "styled-text/Style/RKStyleStrings.h"
#include "ui-library/iPad/Inspectors/YJIInspector.h"

VORN_DEFINE_CLASS(RKNamedStyleNameInspectorSlice, YJIEditableTextWellInspectorSlice)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool valueChangedRegistered =
    registerMethod<&RKNamedStyleNameInspectorSlice::_valueChanged>(RKNamedStyleNameInspectorSlice::classObject(),
                                                                  "_valueChanged:");
VORN_LOAD_TIME_REGISTRATION_END

void RKNamedStyleNameInspectorSlice::initWithNibName_bundle(NSString*, NSBundle*) {
    initWithTitle_action(RKStyleLocalizedString(NS("Name")), "_valueChanged:");
}

bool RKNamedStyleNameInspectorSlice::isAppropriateForInspectedObject(NSObject* object) {
    return cast<RKNamedStyle>(object) != nullptr;
}

RKNamedStyle* RKNamedStyleNameInspectorSlice::inspectedNamedStyle() {
    Ref<NSArray> styles = appropriateObjectsForInspection();
    // With several styles selected, only the first is shown and renamed; null means there is none.
    return styles && styles->count() ? cast<RKNamedStyle>(styles->objectAtIndex(0)) : nullptr;
}

void RKNamedStyleNameInspectorSlice::updateInterfaceFromInspectedObjects(NSUInteger reason) {
    YJIEditableTextWellInspectorSlice::updateInterfaceFromInspectedObjects(reason);
    RKNamedStyle* style = inspectedNamedStyle();
    NSString* name = style ? style->name() : nullptr;
    textWell()->setPlaceholderText(name);
    // While the slice is untitled the name appears only as the placeholder, and the well's text is
    // left alone.
    if (!isUntitled())
        textWell()->setText(name);
}

void RKNamedStyleNameInspectorSlice::_valueChanged(NSObject*) {
    // Keeps the slice alive while the inspector and the style react to the change.
    Ref<RKNamedStyleNameInspectorSlice> hold = this;
    YJIInspector* inspector = this->inspector();
    if (inspector)
        inspector->willBeginChangingInspectedObjects();
    // Cleared even when the text is empty, so that later updates write the name into the well
    // again.
    setIsUntitled(false);
    NSString* text = textWell()->text();
    // An empty text does not rename the style, which keeps its old name.
    if (text && text->length() > 0) {
        if (RKNamedStyle* style = inspectedNamedStyle())
            style->setName(text);
    }
    if (inspector)
        inspector->didEndChangingInspectedObjects();
}

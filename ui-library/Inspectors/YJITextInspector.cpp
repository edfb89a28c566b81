/*
 * Builds the text inspector an editable frame asks for and answers its delegate calls. At load
 * time a maker function is registered with the base class, so the frame's code can create this
 * inspector without naming its type. The constructor wires up the inner inspector, which calls
 * back for the slices of its pane and again when dismissed. That last call is passed to the frame,
 * unless forgetFrame has cleared the pointer.
 */
#include "ui-library/Inspectors/YJITextInspector.h"

#include "platform/CoreText/CTBase.h"
#include "platform/Foundation/NSBundle.h"
#include "styled-text/Text/WJTextAttributeNames.h"
#include "ui-library/EditableFrame/YJIEditableFrame.h"
#include "ui-library/iPad/Inspectors/YJIFontAttributesInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIFontInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIParagraphStyleInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJITextColorAttributeInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIInspectorPane.h"

VORN_DEFINE_CLASS(YJITextInspector, YJIEditableFrameTextInspector)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool textInspectorRegistered = [] {
    // The lambda runs for this call alone; the constant it initialises merely gives the call a
    // place at load time.
    YJIEditableFrameTextInspector::setMaker(
        [](YJIEditableFrame* frame) -> Ref<YJIEditableFrameTextInspector> { return make<YJITextInspector>(frame); });
    return true;
}();
VORN_LOAD_TIME_REGISTRATION_END

YJITextInspector::YJITextInspector(YJIEditableFrame* frame) : _inspector(make<YJIInspector>()), _frame(frame) {
    // The delegate is set before anything is shown, so the request for slices finds this object.
    _inspector->setDelegate(this);
    _inspector->mainPane()->setTitle(localizedString(NS("Text Style")).get());
}

// The inner inspector is reference counted and may outlive this object, so it must not keep a
// pointer to it.
YJITextInspector::~YJITextInspector() { _inspector->setDelegate(nullptr); }

Ref<NSString> YJITextInspector::localizedString(NSString* key) {
    // The key is passed a second time as the fallback value, so the English keys double as the
    // texts shown.
    return NSBundle::mainBundle()->localizedStringForKey_value_table(key, key, NS("YJIInspectors"));
}

namespace {

Ref<YJIInspectorSlice> colorSlice(NSString* label, NSString* attributeName) {
    Ref<YJITextColorAttributeInspectorSlice> slice = make<YJITextColorAttributeInspectorSlice>();
    // Only the label is localized; the attribute name is a key into the text's attributes and has
    // to stay as it is.
    slice->initWithLabel_attributeName(YJITextInspector::localizedString(label).get(), attributeName);
    return slice;
}

}  // namespace

Ref<NSArray> YJITextInspector::inspector_makeAvailableSlicesForStackedSlicesPane(YJIInspector*,
                                                                                YJIStackedSlicesInspectorPane*) {
    // The order here is the order of the slices in the pane, and the tests fetch them by these
    // positions, 0 to 4. Each call makes new slices.
    return NSArray::arrayWithObjects({
        colorSlice(NS("Text color"), kCTForegroundColorAttributeName).get(),
        colorSlice(NS("Background color"), WJBackgroundColorAttributeName).get(),
        make<YJIFontAttributesInspectorSlice>().get(),
        YJIInspectorSlice::slice<YJIFontInspectorSlice>().get(),
        make<YJIParagraphStyleInspectorSlice>().get(),
    });
}

void YJITextInspector::inspectorDidDismiss(YJIInspector*) {
    // The frame may release its inspector in answer to this call, which would otherwise destroy
    // the object while its method is running.
    Ref<YJITextInspector> hold = this;
    if (_frame)
        _frame->inspectorDidDismiss(this);
}

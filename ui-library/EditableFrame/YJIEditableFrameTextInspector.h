#pragma once
// The text inspector as the editable frame drives it: shown from a bar button item on the spans
// of the selection, asked whether it shows, closed. The inspectors stand on this library (their
// text wells edit with an editable frame), so the frame cannot name their classes: the
// inspectors' library registers how a text inspector is made when it is loaded, and a program
// without that library has no text inspector to show.
#include "platform/Foundation/NSArray.h"
#include "platform/UIKit/UIBarButtonItem.h"

class YJIEditableFrame;

class YJIEditableFrameTextInspector : public NSObject {
    VORN_DECLARE_CLASS(YJIEditableFrameTextInspector)
public:
    // An inspector that tells the frame when it has been dismissed, until it forgets the frame.
    using Maker = Ref<YJIEditableFrameTextInspector> (*)(YJIEditableFrame* frame);
    static void setMaker(Maker maker);
    // Null while no maker is registered.
    static Ref<YJIEditableFrameTextInspector> inspectorForFrame(YJIEditableFrame* frame);

    virtual bool isVisible() const = 0;
    virtual void dismissAnimated(bool animated) = 0;
    // False when the inspector did not show.
    virtual bool inspectObjects_fromBarButtonItem(NSArray* objects, UIBarButtonItem* item) = 0;
    virtual void forgetFrame() = 0;
};

#pragma once
// The editable frame's text inspector: an inspector with a stacked slices main pane titled
// "Text Style" that inspects the frame's text spans with five slices (text colour, background
// colour, font attributes, font, paragraph style), and tells the frame when it has been
// dismissed. This library registers it as the frame's text inspector when it is loaded.
#include "ui-library/EditableFrame/YJIEditableFrameTextInspector.h"
#include "ui-library/iPad/Inspectors/YJIInspector.h"

class YJITextInspector : public YJIEditableFrameTextInspector, public YJIInspectorDelegate {
    VORN_DECLARE_CLASS(YJITextInspector)
public:
    explicit YJITextInspector(YJIEditableFrame* frame = nullptr);
    ~YJITextInspector() override;

    YJIInspector* inspector() const { return _inspector; }
    YJIEditableFrame* frame() const { return _frame; }

    bool isVisible() const override { return _inspector->isVisible(); }
    void dismissAnimated(bool animated) override { _inspector->dismissAnimated(animated); }
    bool inspectObjects_fromBarButtonItem(NSArray* objects, UIBarButtonItem* item) override {
        return _inspector->inspectObjects_fromBarButtonItem(objects, item);
    }
    void forgetFrame() override { _frame = nullptr; }

    Ref<NSArray> inspector_makeAvailableSlicesForStackedSlicesPane(YJIInspector* inspector,
                                                                  YJIStackedSlicesInspectorPane* pane) override;
    void inspectorDidDismiss(YJIInspector* inspector) override;

    // The texts of the inspector's strings table, the key where it has none.
    static Ref<NSString> localizedString(NSString* key);

private:
    Ref<YJIInspector> _inspector;
    YJIEditableFrame* _frame;
};

#pragma once
// A button that removes what the inspected styles define themselves: their own values and, for
// named styles, the named styles they inherit. The slice listens to the styles of its last
// update, so the button turns off as soon as a clearing leaves nothing to clear.
#include "styled-text/Style/RKStyleListener.h"
#include "ui-library/iPad/Inspectors/YJIInspectorButton.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"

class RKClearStyleInspectorSlice : public YJIInspectorSlice, public RKStyleListener {
    VORN_DECLARE_CLASS(RKClearStyleInspectorSlice)
public:
    RKClearStyleInspectorSlice() = default;
    ~RKClearStyleInspectorSlice() override;

    void loadView() override;
    void viewDidUnload() override;
    bool isAppropriateForInspectedObject(NSObject* object) override;
    void updateInterfaceFromInspectedObjects(NSUInteger reason) override;
    void clearStyle(NSObject* sender);

    void style_willChange(RKStyle*, uint32_t) override {}
    void style_didChange(RKStyle* style, RKStyleChange* change) override;
    NSObject* listenerObject() override { return this; }

    YJIInspectorButton* button() const { return _button; }
    void setButton(YJIInspectorButton* button) { _button = button; }
    NSArray* listeningToStyles() const { return _listeningToStyles; }
    // Stops listening to the styles it listened to and listens to these.
    void setListeningToStyles(NSArray* styles);

    // Whether the style holds values of its own or, being named, inherits named styles.
    static bool hasCustomStyle(RKStyle* style);

private:
    void updateButtonEnabled();

    Ref<YJIInspectorButton> _button;
    Ref<NSArray> _listeningToStyles;
};

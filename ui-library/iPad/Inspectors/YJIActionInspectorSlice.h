#pragma once
// A slice of one text well that acts as a button: a tap (or, in the editable kind, an edit)
// sends the slice's action to the slice. It can start editing as soon as it first appears.
#include <string>

#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIInspectorTextWell.h"

class YJIActionInspectorSlice : public YJIInspectorSlice {
    VORN_DECLARE_CLASS(YJIActionInspectorSlice)
public:
    using YJIInspectorSlice::YJIInspectorSlice;
    void initWithTitle_action(NSString* title, SEL action);

    // What a subclass may change about its well.
    virtual Class* textWellClass() const { return YJIInspectorTextWell::classObject(); }
    virtual int textWellStyle() const { return YJIInspectorTextWellStyleCombined; }
    virtual NSInteger textWellBackgroundType() const { return YJIInspectorWellBackgroundTypeButton; }
    virtual NSUInteger textWellControlEvents() const { return UIControlEventTouchUpInside; }

    // Loads the view when needed.
    YJIInspectorTextWell* textWell();
    bool shouldEditOnLoad() const { return _shouldEditOnLoad; }
    void setShouldEditOnLoad(bool edit) { _shouldEditOnLoad = edit; }
    // Only together with editing on load; stays set.
    bool shouldSelectAllOnLoad() const { return _shouldSelectAllOnLoad; }
    void setShouldSelectAllOnLoad(bool select) { _shouldSelectAllOnLoad = select; }

    void loadView() override;
    void viewDidAppear(bool animated) override;
    void viewDidUnload() override;

private:
    std::string _action;
    bool _shouldEditOnLoad = false;
    bool _shouldSelectAllOnLoad = false;
    Ref<YJIInspectorTextWell> _textWell;
};

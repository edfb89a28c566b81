/*
 * Builds a text well from the virtual methods' choices and from the title and action, which are
 * read in loadView. So initWithTitle_action has to run before the view loads: nothing here passes
 * a later title or action on to an existing well. On appearing, the well can go straight into
 * editing.
 */
#include "ui-library/iPad/Inspectors/YJIActionInspectorSlice.h"

VORN_DEFINE_CLASS(YJIActionInspectorSlice, YJIInspectorSlice)

void YJIActionInspectorSlice::initWithTitle_action(NSString* title, SEL action) {
    _action = std::string(action);
    setTitle(title);
}

YJIInspectorTextWell* YJIActionInspectorSlice::textWell() {
    view();
    return _textWell;
}

void YJIActionInspectorSlice::loadView() {
    Ref<YJIInspectorTextWell> well = cast<YJIInspectorTextWell>(textWellClass()->createInstance());
    well->setFrame(CGRectMake(0, 0, 100, 46));
    well->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    well->setCornerType(YJIInspectorWellCornerTypeLargeRadius);
    well->setIsAccessibilityElement(true);
    well->setAccessibilityLabel(title());
    if (!_action.empty())
        well->addTarget_action_forControlEvents(this, _action, textWellControlEvents());
    well->setStyle(textWellStyle());
    well->setBackgroundType(textWellBackgroundType());
    if (textWellStyle() == YJIInspectorTextWellStyleLabelAndValue)
        well->setLabel(title());
    else
        well->setText(title());
    _textWell = well;
    setView(well);
}

void YJIActionInspectorSlice::viewDidAppear(bool animated) {
    YJIInspectorSlice::viewDidAppear(animated);
    if (!_shouldEditOnLoad)
        return;
    _textWell->startEditing();
    // Cleared so that later appearances do not start editing again. Selecting comes after
    // startEditing, as it applies to the text being edited.
    _shouldEditOnLoad = false;
    if (_shouldSelectAllOnLoad)
        _textWell->selectAll_showingMenu(nullptr, false);
}

void YJIActionInspectorSlice::viewDidUnload() {
    _textWell = nullptr;
    YJIInspectorSlice::viewDidUnload();
}

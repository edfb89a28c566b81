#pragma once
// A task row with a title field and an inspect gutter for a row shown full screen. Nothing makes
// one yet: its editing operations do nothing and its fields stay empty.
#include <atomic>

#include "app/Controllers/ActionCell.h"

class UITextField;

class SelectedActionCell : public ActionCell {
    VORN_DECLARE_CLASS(SelectedActionCell)
public:
    SelectedActionCell() : SelectedActionCell(UITableViewCellStyleDefault, nullptr) {}
    SelectedActionCell(UITableViewCellStyle style, NSString* reuseIdentifier);
    ~SelectedActionCell() override;

    // "InspectGutter.png", loaded once.
    static UIImage* inspectGutterImage();

    bool isFullScreen() const { return _isFullScreen.load(); }
    void setIsFullScreen(bool fullScreen) { _isFullScreen.store(fullScreen); }
    UITextField* titleTextField() const { return _titleTextField.get(); }
    GutterView* inspectGutter() const { return _inspectGutter.get(); }

    void toggleTitleEditing(NSObject*) {}
    void endTitleEditing(NSObject*) {}
    void toggleEditing(NSObject*) {}
    void animationDidStop_finished_context(NSString*, NSNumber*, void*) {}

private:
    Ref<UITextField> _titleTextField;
    Ref<GutterView> _inspectGutter;
    std::atomic<bool> _isFullScreen = false;
};

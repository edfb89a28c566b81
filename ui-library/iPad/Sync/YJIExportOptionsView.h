#pragma once
// The format buttons of the export options: large icons with their labels below, laid out in rows
// of at most three on a bordered background, and the soft radial backdrop of the sheet.
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIImageView.h"

class YJIExportOptionsButton : public UIButton {
    VORN_DECLARE_CLASS(YJIExportOptionsButton)
public:
    YJIExportOptionsButton() = default;
    // The icon: at most 128 pt square, at the top, centred; 20 pt left below it for the title.
    CGRect backgroundRectForBounds(CGRect bounds) override;
};

class YJIExportOptionsView : public UIImageView {
    VORN_DECLARE_CLASS(YJIExportOptionsView)
public:
    explicit YJIExportOptionsView(CGRect frame = CGRectZero);

    // Adds a button whose tag is its index.
    void addChoiceWithImage_label_target_selector(UIImage* image, NSString* label, NSObject* target, SEL action);
    NSArray* choiceButtons() const { return _choiceButtons; }
    // Rows of three from y = 20, evenly spread; the height follows the rows.
    void layoutSubviews() override;

private:
    Ref<NSMutableArray> _choiceButtons;
};

class YJIExportOptionsBackgroundView : public UIView {
    VORN_DECLARE_CLASS(YJIExportOptionsBackgroundView)
public:
    explicit YJIExportOptionsBackgroundView(CGRect frame = CGRectZero) : UIView(frame) {}
    void drawRect(CGRect rect) override;
};

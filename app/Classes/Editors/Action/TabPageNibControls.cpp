/*
 * Makes a control, ties its tap to the owner's action and adds it to the page, in one call per
 * control.
 */
#include "app/Classes/Editors/Action/TabPageNibControls.h"

#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UILabel.h"

// The page holds the row as a subview, so the returned reference is needed only to change the row
// later.
Ref<LabeledValueButton> makeTabPageRow(UIView* page, CGRect frame, NSObject* owner, SEL action) {
    Ref<LabeledValueButton> row = make<LabeledValueButton>(frame);
    row->setTitleColor_forState(UIColor::darkGrayColor().get(), UIControlStateNormal);
    row->addTarget_action_forControlEvents(owner, action, UIControlEventTouchUpInside);
    page->addSubview(row.get());
    return row;
}

Ref<UIButton> makeTabPageButton(UIView* page, CGRect frame, NSObject* owner, SEL action) {
    // This factory takes no frame, so the frame is set separately.
    Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    button->setFrame(frame);
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(15).get());
    button->addTarget_action_forControlEvents(owner, action, UIControlEventTouchUpInside);
    page->addSubview(button.get());
    return button;
}

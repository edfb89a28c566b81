#pragma once
// The application's named colours: every screen takes its colours from here, so that badges,
// popovers, editors and rows look alike. Each is made on the call, except the item editors'
// pattern, which is made once and shared.
#include "platform/UIKit/UIColor.h"

struct UIColor_VornExtensions {
    static Ref<UIColor> normalBadgeColor();
    static Ref<UIColor> urgentBadgeColor();
    static Ref<UIColor> overdueBadgeColor();
    static Ref<UIColor> selectedOptionColor();
    static Ref<UIColor> grayPopoverBackgroundColor();
    static Ref<UIColor> darkPopoverTextColor();
    static Ref<UIColor> darkPopoverTextColorShadow();
    static Ref<UIColor> actionableTextLabelColor();
    static Ref<UIColor> actionableDetailTextLabelColor();
    // A pattern of "ItemEditorBackground.png".
    static Ref<UIColor> itemEditorBackgroundColor();
    static Ref<UIColor> itemEditorBorderColor();
    static Ref<UIColor> shieldingViewBackgroundColor();
    static Ref<UIColor> actionCellBackgroundColor();
    static Ref<UIColor> shadowedLabelColor();
    static Ref<UIColor> shadowedLabelShadowColor();
    static Ref<UIColor> warningColor();
};

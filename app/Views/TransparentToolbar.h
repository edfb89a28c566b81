#pragma once
// A toolbar that draws no background: its items stand on whatever lies behind it.
#include "platform/UIKit/UIToolbar.h"

class TransparentToolbar : public UIToolbar {
    VORN_DECLARE_CLASS(TransparentToolbar)
public:
    TransparentToolbar() : TransparentToolbar(CGRectZero) {}
    explicit TransparentToolbar(CGRect frame);

    void drawRect(CGRect) override {}

private:
    void TransparentToolbar_commonInit();
};

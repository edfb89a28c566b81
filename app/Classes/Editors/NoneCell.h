#pragma once
// The empty row of a list: one title, centred, in a shared bold 16-point grey. It floats above
// the outline list's section headers.
#include "app/Views/UnselectableCell.h"

class NoneCell : public UnselectableCell {
    VORN_DECLARE_CLASS(NoneCell)
public:
    NoneCell() = default;
    // Opaque, with no background colour, redrawn when resized.
    static Ref<NoneCell> noneCellWithTitle(NSString* title);

    NSString* title() const { return _title.get(); }
    // Redraws only for a title that differs (by identity or by value) from the current one.
    void setTitle(NSString* title);
    bool shouldFloatAboveOutlineHeaderView() const { return true; }

    void drawRect(CGRect rect) override;

private:
    Ref<NSString> _title;
};

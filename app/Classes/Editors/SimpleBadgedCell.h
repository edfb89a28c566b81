#pragma once
// A view that draws a count badge of a colour at its right edge, and nothing for a count of 0.
// Setting the number or the colour does not redraw: the owner asks for that.
#include <mutex>

#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIView.h"

class SimpleBadgedCell : public UIView {
    VORN_DECLARE_CLASS(SimpleBadgedCell)
public:
    explicit SimpleBadgedCell(CGRect frame = CGRectZero);

    // Read and written under a lock: a badge may be coloured from another thread.
    Ref<UIColor> badgeColor() const;
    void setBadgeColor(UIColor* color);
    uint32_t badgeNumber() const { return _badgeNumber; }
    void setBadgeNumber(uint32_t number) { _badgeNumber = number; }

    void drawRect(CGRect rect) override;

private:
    mutable std::mutex _badgeColorLock;
    Ref<UIColor> _badgeColor;
    uint32_t _badgeNumber = 0;
};

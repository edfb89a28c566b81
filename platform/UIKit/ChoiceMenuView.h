#pragma once
// A small menu of buttons in a bordered box, placed beside a rectangle of a window, that tells
// its owner which button was tapped. Menus that the system shows (Open In, the print panel)
// use it where the platform shows a popover.
#include <functional>
#include <string>
#include <vector>

#include "platform/UIKit/UIView.h"

namespace vorn_uikit {

class ChoiceMenuView : public UIView {
    VORN_DECLARE_CLASS(ChoiceMenuView)
public:
    static constexpr CGFloat MenuWidth = 240;
    static constexpr CGFloat RowHeight = 44;
    static constexpr CGFloat Inset = 8;

    explicit ChoiceMenuView(const std::vector<std::string>& titles);
    ~ChoiceMenuView() override;

    // Called with the tapped button's index; the owner clears it before it goes away.
    std::function<void(size_t)> chosen;
    // Shows the menu in the view's window below the rect (above when there is no room),
    // within the window; false when the view is in no window.
    bool showBeside(CGRect rect, UIView* view);

    void buttonTapped_(NSObject* sender);
};

}  // namespace vorn_uikit

#pragma once
// A column of buttons that tells its owner which one was tapped. It is the content of the menus
// the system shows in a popover (ChoiceMenuPopover.h): Open In and the print panel.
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

    void buttonTapped_(NSObject* sender);
};

}  // namespace vorn_uikit

#pragma once
// A place type button of the location editor: an icon over the background images of its states,
// with its title drawn by a ContextLocationButtonLabel that covers it (the platform button's own
// title stays unused).
#include "app/Nearby/ContextLocationButtonLabel.h"
#include "platform/UIKit/UIButton.h"

class ContextLocationButton : public UIButton {
    VORN_DECLARE_CLASS(ContextLocationButton)
public:
    ContextLocationButton() : ContextLocationButton(CGRectZero) {}
    explicit ContextLocationButton(CGRect frame);

    ContextLocationButtonLabel* customTitleLabel() const { return _customTitleLabel.get(); }
    void setEnabled(bool enabled) override;
    // The title label shows the highlight of the button's selection.
    void setTitleHighlighted(bool highlighted);

private:
    Ref<ContextLocationButtonLabel> _customTitleLabel;
};

/*
 * Lays a label over the whole button and hands it the enabled and highlighted states by hand, as a
 * plain subview does not follow them.
 */
#include "app/Nearby/ContextLocationButton.h"

VORN_DEFINE_CLASS(ContextLocationButton, UIButton)

ContextLocationButton::ContextLocationButton(CGRect frame) : UIButton(frame) {
    _customTitleLabel = make<ContextLocationButtonLabel>(bounds());
    _customTitleLabel->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // The label covers the button and must leave the touches to it.
    _customTitleLabel->setUserInteractionEnabled(false);
    addSubview(_customTitleLabel.get());
}

void ContextLocationButton::setEnabled(bool enabled) {
    UIButton::setEnabled(enabled);
    _customTitleLabel->setEnabled(enabled);
}

void ContextLocationButton::setTitleHighlighted(bool highlighted) { _customTitleLabel->setHighlighted(highlighted); }

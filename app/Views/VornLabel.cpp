/*
 * Passes the state to UILabel, then applies the matching shadow colour and font; the setters only
 * store, so a new value shows at the next setHighlighted.
 */
#include "app/Views/VornLabel.h"

VORN_DEFINE_CLASS(VornLabel, UILabel)

void VornLabel::setHighlighted(bool highlighted) {
    UILabel::setHighlighted(highlighted);
    if (_normalTextShadowColor && _highlightedTextShadowColor)
        setShadowColor(highlighted ? _highlightedTextShadowColor.get() : _normalTextShadowColor.get());
    if (_normalFont && _highlightedFont)
        setFont(highlighted ? _highlightedFont.get() : _normalFont.get());
}

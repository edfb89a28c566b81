/*
 * Copies and compares paragraph styles field by field; a field added to the class has to be added
 * to all three methods.
 */
#include "platform/UIKit/NSParagraphStyle.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(NSParagraphStyle, NSObject)
VORN_DEFINE_CLASS(NSMutableParagraphStyle, NSParagraphStyle)

id NSParagraphStyle::copy() {
    auto style = make<NSParagraphStyle>();
    style->_alignment = _alignment;
    style->_lineBreakMode = _lineBreakMode;
    return style;
}

id NSParagraphStyle::mutableCopy() {
    auto style = make<NSMutableParagraphStyle>();
    style->setAlignment(_alignment);
    style->setLineBreakMode(_lineBreakMode);
    return style;
}

// The cast gives null for null and for unrelated classes, so both compare unequal.
bool NSParagraphStyle::isEqual(NSObject* other) {
    auto* style = dynamic_cast<NSParagraphStyle*>(other);
    return style && style->_alignment == _alignment && style->_lineBreakMode == _lineBreakMode;
}

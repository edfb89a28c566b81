/*
 * Holds a paragraph's alignment and line break mode, read-only in the base class and settable in
 * the mutable subclass, which adds no state.
 */
#pragma once
// The paragraph attribute of attributed text: alignment and line breaking.
#include "platform/Foundation/NSObject.h"
#include "platform/UIKit/NSText.h"

class NSParagraphStyle : public NSObject {
    VORN_DECLARE_CLASS(NSParagraphStyle)
public:
    NSParagraphStyle() = default;
    // A new object on each call, so compare with isEqual and not by pointer.
    static Ref<NSParagraphStyle> defaultParagraphStyle() { return make<NSParagraphStyle>(); }

    NSTextAlignment alignment() const { return _alignment; }
    NSLineBreakMode lineBreakMode() const { return _lineBreakMode; }
    // Not overridden by the mutable subclass, so copying a mutable style gives an immutable
    // snapshot.
    id copy() override;
    id mutableCopy() override;
    bool isEqual(NSObject* other) override;

protected:
    NSTextAlignment _alignment = NSTextAlignmentNatural;
    NSLineBreakMode _lineBreakMode = NSLineBreakByWordWrapping;
};

class NSMutableParagraphStyle : public NSParagraphStyle {
    VORN_DECLARE_CLASS(NSMutableParagraphStyle)
public:
    void setAlignment(NSTextAlignment alignment) { _alignment = alignment; }
    void setLineBreakMode(NSLineBreakMode mode) { _lineBreakMode = mode; }
};

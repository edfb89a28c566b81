#pragma once
// Draws the pages of a print job: a subclass says how many pages there are and draws each into
// the page's printable rectangle of the current context. The page is US Letter with a margin of
// half an inch on every side.
#include "platform/Foundation/NSObject.h"
#include "platform/CoreGraphics/CGGeometry.h"
#include "platform/UIKit/UIGeometry.h"

class UIPrintPageRenderer : public NSObject {
    VORN_DECLARE_CLASS(UIPrintPageRenderer)
public:
    static constexpr CGRect LetterPaper = {{0, 0}, {612, 792}};
    static constexpr CGFloat PaperMargin = 36;

    CGRect paperRect() const { return LetterPaper; }
    CGRect printableRect() const { return CGRectInset(LetterPaper, PaperMargin, PaperMargin); }

    virtual NSInteger numberOfPages() { return 0; }
    virtual void drawPageAtIndex_inRect(NSInteger, CGRect) {}
};

/*
 * Keeps three stacks per thread: the current contexts, the open image contexts and the open PDF
 * documents. Beginning an image or a document puts its context on its own stack and on the current
 * one, and the matching end takes it off both. Drawing code sees only the top of the current
 * stack. Each begin needs its end on the same thread, innermost first.
 */
#include "platform/UIKit/UIGraphics.h"

#include <cmath>
#include <vector>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/CoreGraphics/CGDataConsumer.h"
#include "platform/CoreGraphics/CGPDFContext.h"
#include "platform/UIKit/UIDeviceProfile.h"
#include "platform/UIKit/UIImage.h"

namespace {

std::vector<Ref<CGContext>>& contextStack() {
    thread_local std::vector<Ref<CGContext>> stack;
    return stack;
}

// The image contexts begun and not ended, with their scales.
struct ImageContext {
    Ref<CGContext> context;
    CGFloat scale;
};
std::vector<ImageContext>& imageContexts() {
    thread_local std::vector<ImageContext> contexts;
    return contexts;
}

struct PDFContext {
    Ref<CGContext> context;
    CGRect bounds;
    bool pageOpen = false;
};
std::vector<PDFContext>& pdfContexts() {
    thread_local std::vector<PDFContext> contexts;
    return contexts;
}

}  // namespace

CGContextRef UIGraphicsGetCurrentContext() { return contextStack().empty() ? nullptr : contextStack().back().get(); }

void UIGraphicsPushContext(CGContextRef context) { contextStack().push_back(context); }

// Does nothing on an empty stack.
void UIGraphicsPopContext() {
    if (!contextStack().empty())
        contextStack().pop_back();
}

// At scale 1 a point is one pixel; the bitmap keeps its alpha.
void UIGraphicsBeginImageContext(CGSize size) {
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
}

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale) {
    if (scale <= 0)
        scale = UIDeviceProfile::shared().scale();
    // Rounded up so a partial pixel is kept: 10.2 points at scale 2 are 20.4, so 21 pixels.
    // Negative sizes count as zero, and the bitmap is at least one pixel each way.
    const auto width = static_cast<size_t>(std::ceil(std::max<CGFloat>(size.width, 0) * scale));
    const auto height = static_cast<size_t>(std::ceil(std::max<CGFloat>(size.height, 0) * scale));
    const CGBitmapInfo info =
        kCGBitmapByteOrder32Little | (opaque ? kCGImageAlphaNoneSkipFirst : kCGImageAlphaPremultipliedFirst);
    Ref<CGContext> context = CGBitmapContextCreate(nullptr, std::max<size_t>(width, 1), std::max<size_t>(height, 1), 8, 0,
                                                   CGColorSpaceCreateDeviceRGB().get(), info);
    // Moves the origin to the top edge, then turns y downward. In a bitmap 40 pixels high at scale
    // 2, y = 10 lands at 40 - 20 = 20. The shift is in pixels, so it must come before the scaling.
    CGContextTranslateCTM(context.get(), 0, static_cast<CGFloat>(height));
    CGContextScaleCTM(context.get(), scale, -scale);
    imageContexts().push_back({context, scale});
    UIGraphicsPushContext(context.get());
}

Ref<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
    auto& contexts = imageContexts();
    // Also null while another context, such as a PDF page, is pushed over the image.
    if (contexts.empty() || contexts.back().context.get() != UIGraphicsGetCurrentContext())
        return nullptr;
    Ref<CGImage> image = CGBitmapContextCreateImage(contexts.back().context.get());
    return image ? make<UIImage>(image, contexts.back().scale) : nullptr;
}

void UIGraphicsEndImageContext() {
    auto& contexts = imageContexts();
    if (contexts.empty())
        return;
    // Popped only when on top, so ending the image does not remove a different context.
    if (contexts.back().context.get() == UIGraphicsGetCurrentContext())
        UIGraphicsPopContext();
    contexts.pop_back();
}

void UIGraphicsBeginPDFContextToData(NSMutableData* data, CGRect bounds, NSDictionary* documentInfo) {
    if (bounds.size.width <= 0 || bounds.size.height <= 0)
        bounds = CGRectMake(0, 0, 612, 792);
    Ref<CGContext> context = CGPDFContextCreate(CGDataConsumerCreateWithCFData(data).get(), &bounds, documentInfo);
    if (!context)
        return;
    // The bounds are kept as the default for pages that give no size.
    pdfContexts().push_back({context, bounds});
    UIGraphicsPushContext(context.get());
}

void UIGraphicsBeginPDFPageWithInfo(CGRect bounds, NSDictionary*) {
    auto& contexts = pdfContexts();
    if (contexts.empty())
        return;
    PDFContext& pdf = contexts.back();
    CGContextRef c = pdf.context.get();
    // Beginning a page ends the one before. Its saved state is restored first, to balance the save
    // made when it began.
    if (pdf.pageOpen) {
        CGContextRestoreGState(c);
        CGPDFContextEndPage(c);
    }
    if (bounds.size.width <= 0 || bounds.size.height <= 0)
        bounds = pdf.bounds;
    CGContextBeginPage(c, &bounds);
    pdf.pageOpen = true;
    // Saved before the flip, so the restore at the page's end undoes it. On a page 792 high, y =
    // 100 lands at 692.
    CGContextSaveGState(c);
    CGContextTranslateCTM(c, 0, bounds.size.height);
    CGContextScaleCTM(c, 1, -1);
}

void UIGraphicsBeginPDFPage() {
    // The zero size selects the document's own bounds.
    UIGraphicsBeginPDFPageWithInfo(CGRectZero, nullptr);
}

void UIGraphicsEndPDFContext() {
    auto& contexts = pdfContexts();
    if (contexts.empty())
        return;
    PDFContext& pdf = contexts.back();
    // The last page has no successor to end it, so it is ended here, before the document closes.
    if (pdf.pageOpen) {
        CGContextRestoreGState(pdf.context.get());
        CGPDFContextEndPage(pdf.context.get());
    }
    CGPDFContextClose(pdf.context.get());
    if (pdf.context.get() == UIGraphicsGetCurrentContext())
        UIGraphicsPopContext();
    contexts.pop_back();
}

/*
 * Draws into a PDF through a cairo surface whose output is streamed to a data consumer. Creation
 * sets up the surface and metadata; after that pages are begun and ended in turn, and closing
 * finishes the document and then the consumer. Two flags keep the order right: beginning a page
 * ends one still open, and a closed context ignores further page calls. The free functions reach
 * these methods through a checked cast, so they do nothing on other kinds of context.
 */
#include "platform/CoreGraphics/CGPDFContext.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstring>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSURL.h"

VORN_DEFINE_CLASS(CGPDFContext, CGContext)

namespace {

// In PDF points of 1/72 inch, so 8.5 by 11 inches.
constexpr CGRect LetterPage{{0, 0}, {612, 792}};

cairo_status_t writeToConsumer(void* closure, const unsigned char* data, unsigned int length) {
    // The closure is a bare pointer that owns nothing; the context's reference to the consumer has
    // to outlast the surface's last write.
    return static_cast<CGDataConsumer*>(closure)->write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                        : CAIRO_STATUS_WRITE_ERROR;
}

CGAffineTransform pageToSurface(CGRect box) {
    // Flips y, because cairo counts down from the top and the page counts up from the bottom. For
    // a box at (10, 20) of 100 by 200, the corner (10, 20) lands at (0, 200).
    return CGAffineTransformMake(1, 0, 0, -1, -box.origin.x, box.origin.y + box.size.height);
}

CGPDFContext* pdf(CGContextRef c) { return dynamic_cast<CGPDFContext*>(c); }

void setMetadata(cairo_surface_t* surface, NSDictionary* info) {
    if (!info)
        return;
    const std::pair<NSString*, cairo_pdf_metadata_t> keys[] = {{kCGPDFContextTitle, CAIRO_PDF_METADATA_TITLE},
                                                               {kCGPDFContextAuthor, CAIRO_PDF_METADATA_AUTHOR},
                                                               {kCGPDFContextCreator, CAIRO_PDF_METADATA_CREATOR}};
    for (const auto& [key, field] : keys)
        if (auto* text = cast<NSString>(info->objectForKey(key)))
            cairo_pdf_surface_set_metadata(surface, field, text->UTF8String().c_str());
}

}  // namespace

CGPDFContext::CGPDFContext(cairo_surface_t* surface, Ref<CGDataConsumer> consumer, CGRect mediaBox)
    : CGContext(surface, mediaBox.size, pageToSurface(mediaBox)),
      _consumer(std::move(consumer)),
      _defaultMediaBox(mediaBox) {}

// Finishes a document the caller never closed, while the consumer member is still alive to take
// the remaining bytes.
CGPDFContext::~CGPDFContext() { close(); }

void CGPDFContext::beginPage(const CGRect* mediaBox) {
    if (_closed)
        return;
    if (_pageOpen)
        endPage();
    CGRect box = mediaBox && !CGRectIsEmpty(*mediaBox) ? CGRectStandardize(*mediaBox) : _defaultMediaBox;
    // Cairo wants the page size set before anything is drawn on the page, so this comes after the
    // previous page has been shown.
    cairo_pdf_surface_set_size(surface(), box.size.width, box.size.height);
    // Each page starts from a fresh state, with a transform that fits its own box.
    resetState(box.size, pageToSurface(box));
    _pageOpen = true;
}

void CGPDFContext::endPage() {
    if (!_pageOpen || _closed)
        return;
    cairo_show_page(cairo());
    _pageOpen = false;
}

void CGPDFContext::close() {
    if (_closed)
        return;
    // Has to run before _closed is set, since endPage() does nothing on a closed context and the
    // last page would be lost.
    endPage();
    // Finishing writes the rest of the document through the consumer, which therefore may be
    // closed only afterwards.
    cairo_surface_finish(surface());
    _consumer->close();
    _closed = true;
}

Ref<CGContext> CGPDFContextCreate(CGDataConsumerRef consumer, const CGRect* mediaBox, NSDictionary* auxiliaryInfo) {
    if (!consumer)
        return nullptr;
    CGRect box = mediaBox && !CGRectIsEmpty(*mediaBox) ? CGRectStandardize(*mediaBox) : LetterPage;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(writeToConsumer, consumer, box.size.width, box.size.height);
    // Cairo reports failure with a surface in an error state, not a null pointer, and even that
    // one must be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    setMetadata(surface, auxiliaryInfo);
    auto context = make<CGPDFContext>(surface, consumer, box);
    // Gives up the creating reference, so from here the surface lives by the reference the context
    // holds.
    cairo_surface_destroy(surface);
    return context;
}

Ref<CGContext> CGPDFContextCreateWithURL(NSURL* url, const CGRect* mediaBox, NSDictionary* auxiliaryInfo) {
    Ref<CGDataConsumer> consumer = CGDataConsumerCreateWithURL(url);
    return consumer ? CGPDFContextCreate(consumer.get(), mediaBox, auxiliaryInfo) : nullptr;
}

void CGPDFContextBeginPage(CGContextRef c, NSDictionary* pageInfo) {
    CGPDFContext* context = pdf(c);
    if (!context)
        return;
    auto* box = pageInfo ? cast<NSData>(pageInfo->objectForKey(kCGPDFContextMediaBox)) : nullptr;
    // Data of another length cannot be a rectangle and falls back to the default media box. The
    // copy avoids assuming that the bytes are aligned for a CGRect.
    if (box && box->length() == sizeof(CGRect)) {
        CGRect rect;
        std::memcpy(&rect, box->bytes(), sizeof rect);
        context->beginPage(&rect);
    } else {
        context->beginPage(nullptr);
    }
}

void CGPDFContextEndPage(CGContextRef c) {
    if (CGPDFContext* context = pdf(c))
        context->endPage();
}

void CGPDFContextClose(CGContextRef c) {
    if (CGPDFContext* context = pdf(c))
        context->close();
}

void CGContextBeginPage(CGContextRef c, const CGRect* mediaBox) {
    if (CGPDFContext* context = pdf(c))
        context->beginPage(mediaBox);
}

void CGContextEndPage(CGContextRef c) { CGPDFContextEndPage(c); }

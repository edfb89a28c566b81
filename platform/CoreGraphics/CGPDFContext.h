#pragma once
// A context that writes a PDF document, one page between each begin and end of a page. Each page
// starts with a fresh graphics state whose device space is the page's media box, y up.
#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreGraphics/CGDataConsumer.h"

class NSDictionary;
class NSURL;

// Keys of the document's auxiliary information (text values) and of a page's information (the
// media box as NSData holding one CGRect).
inline constexpr NSString* kCGPDFContextTitle = NS("Title");
inline constexpr NSString* kCGPDFContextAuthor = NS("Author");
inline constexpr NSString* kCGPDFContextCreator = NS("Creator");
inline constexpr NSString* kCGPDFContextMediaBox = NS("MediaBox");

class CGPDFContext : public CGContext {
    VORN_DECLARE_CLASS(CGPDFContext)
public:
    CGPDFContext(cairo_surface_t* surface, Ref<CGDataConsumer> consumer, CGRect mediaBox);
    ~CGPDFContext() override;

    void beginPage(const CGRect* mediaBox);
    void endPage();
    // Writes the rest of the document; drawing afterwards goes nowhere.
    void close();

private:
    Ref<CGDataConsumer> _consumer;
    CGRect _defaultMediaBox;
    bool _pageOpen = false;
    bool _closed = false;
};

// mediaBox null: a US Letter page (612 by 792 points).
Ref<CGContext> CGPDFContextCreate(CGDataConsumerRef consumer, const CGRect* mediaBox, NSDictionary* auxiliaryInfo);
Ref<CGContext> CGPDFContextCreateWithURL(NSURL* url, const CGRect* mediaBox, NSDictionary* auxiliaryInfo);
void CGPDFContextBeginPage(CGContextRef c, NSDictionary* pageInfo);
void CGPDFContextEndPage(CGContextRef c);
void CGPDFContextClose(CGContextRef c);
void CGContextBeginPage(CGContextRef c, const CGRect* mediaBox);
void CGContextEndPage(CGContextRef c);

// The system's views at the sizes the application hands them.
//
// MailOutbox: the mail composer sending a message with a 10 MB attachment (the message built
// with its headers and parts, and written into the outbox), beside base64-encoding the same
// bytes with the foundation library's encoder and writing the text in one write.
//
// WebViewRender: the web view loading a 200 KB page and drawing what shows of it, beside
// libxml2 parsing the same page and Pango laying out its text and drawing it directly.
#include <fcntl.h>
#include <libxml/HTMLparser.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "foundation/OpenStepExtensions/NSData+TQEncoding.h"
#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/MessageUI/MFMailComposeViewController.h"
#include "platform/MessageUI/MailOutbox.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIWebView.h"
#include "platform/UIKit/WebPageView.h"

namespace {

// Both constants count in binary units: the attachment is 10,485,760 bytes, and page() aims at
// 204,800.
constexpr size_t AttachmentBytes = 10 * 1024 * 1024;
constexpr size_t PageBytes = 200 * 1024;
constexpr CGFloat ScreenWidth = 768, ScreenHeight = 1024;

// The generator's seed is fixed, so every run sends the same bytes. Each draw gives 64 bits, of
// which the cast to char keeps the low 8.
Ref<NSData> incompressibleBytes(size_t length) {
    std::mt19937_64 random(42);
    std::string bytes(length, '\0');
    for (char& byte : bytes)
        byte = char(random());
    return NSData::dataWithBytes_length(bytes.data(), NSUIntegerFromSize(bytes.size()));
}

// A single write() may take fewer bytes than it is given, so a short count ends the program just
// as an error does, and a partly written file can't pass for a finished baseline. O_TRUNC empties
// a file already at the path, so its old contents can't outlast a shorter text.
void writeInOneWrite(const std::string& path, const std::string& text) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0 || ::write(descriptor, text.data(), text.size()) != ssize_t(text.size()))
        abort();
    ::close(descriptor);
}

void MailOutbox(benchmark::State& state) {
    vorn_test::TemporaryFolder home("mail-bench");
    // Declared after the folder and so destroyed before it: the environment object goes while the
    // directory that VORNIX_HOME names is still there.
    vorn_test::ScopedEnvironment environment;
    environment.set("VORNIX_HOME", home.root().c_str());
    // Made once, ahead of the comparison, so that generating the random bytes belongs to neither
    // side and both encode the same data.
    Ref<NSData> attachment = incompressibleBytes(AttachmentBytes);
    const std::string baselinePath = home.path("baseline.txt");
    vorn_bench::compareInterleaved(
        state,
        [&] {
            // Each iteration starts with a new composer, so the whole message is built again, not
            // just its sending repeated.
            Ref<MFMailComposeViewController> composer = make<MFMailComposeViewController>();
            composer->setSubject(NS("Gear list"));
            composer->setToRecipients(NSArray::arrayWithObjects({NS("ann@example.com")}).get());
            composer->setMessageBody_isHTML(NS("<p>The list is attached.</p>"), true);
            composer->addAttachmentData_mimeType_fileName(attachment.get(), NS("application/zip"), NS("Gear.zip"));
            composer->sendComposition();
            // A null path means that no message was written; SkipWithError records that but does
            // not leave the closure by itself. Otherwise the file is deleted, so that large
            // messages don't pile up over the iterations. The baseline deletes its file inside its
            // closure too.
            if (!composer->writtenPath())
                state.SkipWithError("the message was not written");
            else
                std::filesystem::remove(composer->writtenPath()->UTF8String());
        },
        [&] {
            // The encoded string is a temporary that lives until the full call ends, so its
            // characters stay valid throughout the write.
            writeInOneWrite(baselinePath, base64String(attachment.get())->UTF8String());
            std::filesystem::remove(baselinePath);
        });
}

std::string page() {
    std::string html = "<html><head><title>Help</title></head><body>";
    // The size is tested only between sections and each section is added whole, so the page ends
    // somewhat past PageBytes, with the closing tags on top. Four paragraphs a section give the
    // links page0.html to page3.html.
    for (int section = 0; html.size() < PageBytes; ++section) {
        html += "<h2>Section " + std::to_string(section) + "</h2>";
        for (int paragraph = 0; paragraph < 4; ++paragraph)
            html += "<p>Actions that are <b>due soon</b> show in the forecast, and a <a href='page" + std::to_string(paragraph) +
                    ".html'>review</a> goes through the projects one after another, asking of each whether it is still "
                    "worth doing and what its next action is.</p>";
        html += "<ul><li>Inbox</li><li>Projects</li><li>Contexts</li></ul>";
    }
    return html + "</body></html>";
}

// The text of the page's body, paragraph by paragraph.
void collectText(const xmlNode* node, std::string& text) {
    // Siblings are walked by the loop and children by recursion, so the stack grows with the
    // nesting of the page, not with its length. A null node adds nothing, which covers elements
    // without children. The head is passed over with its whole subtree, so the title does not
    // reach the text.
    for (; node; node = node->next) {
        if (node->type == XML_TEXT_NODE)
            text += reinterpret_cast<const char*>(node->content);
        else if (node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, BAD_CAST "head") != 0) {
            collectText(node->children, text);
            // The break comes after the element's own children, so a list of Inbox and Projects
            // gives "Inbox\nProjects\n" and then one more "\n" for the list itself.
            text += '\n';
        }
    }
}

void WebViewRender(benchmark::State& state) {
    const std::string html = page();
    Ref<NSString> source = NSString::stringWithUTF8String(html);
    // The bitmap here and the Cairo surface below are made once and kept for all the iterations,
    // so allocating 768 by 1024 pixels counts for neither side.
    Ref<CGContext> context = CGBitmapContextCreate(nullptr, size_t(ScreenWidth), size_t(ScreenHeight), 8, 0,
                                                   CGColorSpaceCreateDeviceRGB().get(), kCGImageAlphaPremultipliedFirst);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(ScreenWidth), int(ScreenHeight));
    cairo_t* cairo = cairo_create(surface);
    vorn_bench::compareInterleaved(
        state,
        [&] {
            Ref<UIWebView> webView = make<UIWebView>(CGRectMake(0, 0, ScreenWidth, ScreenHeight));
            webView->loadHTMLString_baseURL(source.get(), nullptr);
            // The load completes while the run loop turns, so the closure runs it until
            // isLoading() is false. Drawing sooner could measure a page that is not there yet.
            NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(
                NSDefaultRunLoopMode, [&] { return !webView->isLoading(); }, nullptr);
            webView->layoutIfNeeded();
            // drawRect() takes no context argument and draws into the current one, so the bitmap
            // has to be pushed first. The pop must match it, or the context stack would grow with
            // each iteration.
            UIGraphicsPushContext(context.get());
            webView->pageView()->drawRect(webView->pageView()->bounds());
            UIGraphicsPopContext();
        },
        [&] {
            // HTML_PARSE_RECOVER keeps a tree even from faulty markup, and the other two flags
            // keep the parser from printing messages during the measurement.
            xmlDoc* document = htmlReadMemory(html.data(), int(html.size()), nullptr, "UTF-8",
                                              HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
            std::string text;
            collectText(xmlDocGetRootElement(document), text);
            // The text has been copied into its own string by now, so the tree can go before Pango
            // starts.
            xmlFreeDoc(document);
            // A Pango layout keeps its computed lines, so a new one is made each time to have the
            // text laid out afresh.
            PangoLayout* layout = pango_cairo_create_layout(cairo);
            PangoFontDescription* font = pango_font_description_from_string("Helvetica 16");
            pango_layout_set_font_description(layout, font);
            // Pango measures in units of 1/1024 of a pixel: (768 - 16) * 1024 is 770,048.
            pango_layout_set_width(layout, int((ScreenWidth - 16) * PANGO_SCALE));
            pango_layout_set_text(layout, text.data(), int(text.size()));
            int width, height;
            // Asking for the size makes Pango break and measure the lines; the numbers themselves
            // are not used.
            pango_layout_get_pixel_size(layout, &width, &height);
            pango_cairo_show_layout(cairo, layout);
            // The layout took its own copy of the description when it was set, so this one is
            // freed separately.
            pango_font_description_free(font);
            g_object_unref(layout);
        });
    // The baseline closure captures the Cairo context by reference, so context and surface must
    // last until the comparison has returned.
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
}

// With manual time the library reports the durations handed to it, not its own clock around the
// loop. The count is fixed at 20 instead of being chosen by the library.
BENCHMARK(MailOutbox)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(WebViewRender)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    // The second string of each row is the name that BENCHMARK registers for the function above,
    // so renaming a function means changing its row as well.
    return vorn_bench::runWithRatios(argc, argv, {
        {"mail composer sending a 10 MB attachment into the outbox", "MailOutbox", "",
         "foundation base64 of the bytes, written in one write", 1.3},
        {"web view loading and drawing a 200 KB page", "WebViewRender", "",
         "libxml2 HTML parse and Pango layout and drawing of its text", 2.0},
    });
}

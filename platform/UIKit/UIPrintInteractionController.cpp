/*
 * Turns a job into PDF files in a folder and runs the small panel that starts it. The three
 * present methods lead to makePanel, whose buttons call printJob or dismissAnimated; these, like a
 * tap outside, end in finish, which takes the panel down and calls the completion handler.
 * printJob draws pages or images into one document through renderJob, then adds the items that are
 * PDF documents already as files of their own. It also works with no panel or handler, since
 * finish copes with both missing.
 */
#include "platform/UIKit/UIPrintInteractionController.h"

#include <filesystem>

#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/FileSystemError.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/BarButtonView.h"
#include "platform/UIKit/ChoiceMenuPopover.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIWindow.h"

VORN_DEFINE_CLASS(UIPrintInfo, NSObject)
VORN_DEFINE_CLASS(UIPrintPageRenderer, NSObject)
VORN_DEFINE_CLASS(UIPrintInteractionController, NSObject)

namespace {

// These are positions in the title list that makePanel gives the panel, so both must change
// together.
enum PanelButton : size_t { PrintButton = 0, CancelButton = 1 };

// A printing item as a PDF document to pass on unchanged, or null.
Ref<NSData> PDFDocumentOf(NSObject* item) {
    Ref<NSData> data = cast<NSData>(item);
    if (auto* url = cast<NSURL>(item); url && url->isFileURL())
        data = NSData::dataWithContentsOfFile(url->path());
    // The length is tested before the bytes are compared, so short data is never read past its
    // end. The content alone decides; a file's extension plays no part.
    if (!data || data->length() < 5 || std::string_view(reinterpret_cast<const char*>(data->bytes()), 5) != "%PDF-")
        return nullptr;
    return data;
}

Ref<UIImage> imageOf(NSObject* item) {
    if (auto* image = cast<UIImage>(item))
        return image;
    if (auto* url = cast<NSURL>(item); url && url->isFileURL())
        return UIImage::imageWithContentsOfFile(url->path());
    if (auto* data = cast<NSData>(item))
        return UIImage::imageWithData(data);
    return nullptr;
}

// The job's name as a file name of its own.
std::string fileNameOf(NSString* jobName) {
    std::string name = jobName && jobName->length() ? jobName->UTF8String() : "Print Job";
    for (char& c : name) {
        // The cast matters where char is signed: UTF-8 bytes beyond ASCII would be negative, count
        // as below 0x20 and turn into dashes. So "a/b" becomes "a-b" while an accented letter
        // stays.
        if (c == '/' || static_cast<unsigned char>(c) < 0x20)
            c = '-';
    }
    // A leading dot would make a hidden file, so ".notes" becomes "Print Job .notes".
    if (name.front() == '.')
        name.insert(0, "Print Job ");
    return name;
}

}  // namespace

UIPrintInteractionController* UIPrintInteractionController::sharedPrintController() {
    static UIPrintInteractionController* shared = make<UIPrintInteractionController>().leakRef();
    return shared;
}

Ref<NSString> UIPrintInteractionController::outputFolderPath() {
    return NSString::stringWithUTF8String(std::string(ApplicationContainerPath()->UTF8String()) + "/Printed");
}

bool UIPrintInteractionController::hasJob() const {
    return _renderer || _printingItem || (_printingItems && _printingItems->count());
}

bool UIPrintInteractionController::presentAnimated_completionHandler(bool animated, UIPrintInteractionCompletionHandler completion) {
    UIApplication* application = UIApplication::sharedApplication();
    UIWindow* window = application ? application->keyWindow() : nullptr;
    // An empty rectangle 60 points above the window's centre, in window coordinates because the
    // window itself is passed as the view. With no key window, the null view makes the next call
    // answer false.
    const CGRect middle = window ? CGRectMake(CGRectGetMidX(window->bounds()), CGRectGetMidY(window->bounds()) - 60, 0, 0) : CGRectZero;
    return presentFromRect_inView_animated_completionHandler(middle, window, animated, std::move(completion));
}

bool UIPrintInteractionController::presentFromBarButtonItem_animated_completionHandler(UIBarButtonItem* item, bool animated,
                                                                                       UIPrintInteractionCompletionHandler completion) {
    UIView* shown = item ? item->barView() : nullptr;
    if (!shown || !shown->window())
        return presentAnimated_completionHandler(animated, std::move(completion));
    // Checked before makePanel, so a refused call neither ends a panel already showing nor calls
    // the handler it was given.
    if (!isPrintingAvailable() || !hasJob())
        return false;
    makePanel(std::move(completion));
    _panel->presentFromBarButtonItem_animated(item, animated);
    return true;
}

bool UIPrintInteractionController::presentFromRect_inView_animated_completionHandler(CGRect rect, UIView* view, bool animated,
                                                                                     UIPrintInteractionCompletionHandler completion) {
    if (!isPrintingAvailable() || !hasJob() || !view || !view->window())
        return false;
    makePanel(std::move(completion));
    _panel->presentFromRect_inView_animated(rect, view, animated);
    return true;
}

void UIPrintInteractionController::makePanel(UIPrintInteractionCompletionHandler completion) {
    // Ends an earlier panel first, so its handler hears that the job was not printed before the
    // new handler takes its place.
    dismissAnimated(false);
    _panel = make<vorn_uikit::ChoiceMenuPopover>(std::vector<std::string>{"Print", "Cancel"});
    _panel->chosen = [this](size_t button) {
        if (button == PrintButton)
            printJob();
        else
            dismissAnimated(true);
    };
    _panel->dismissedOutside = [this] { finish(false, nullptr); };
    _completion = std::move(completion);
}

void UIPrintInteractionController::dismissAnimated(bool) {
    if (_panel)
        finish(false, nullptr);
}

void UIPrintInteractionController::finish(bool completed, NSError* error) {
    // The handler may release the controller, so a reference is held to the end. The panel's
    // callbacks are cleared before it is dismissed, so that closing it cannot lead back here. The
    // handler is moved out and the member emptied before the call, so a handler that presents
    // again keeps its new panel and handler.
    Ref<UIPrintInteractionController> hold = this;
    if (_panel) {
        _panel->chosen = nullptr;
        _panel->dismissedOutside = nullptr;
        _panel->dismissAnimated(false);
        _panel = nullptr;
    }
    UIPrintInteractionCompletionHandler completion = std::move(_completion);
    _completion = nullptr;
    if (completion)
        completion(this, completed, error);
}

std::vector<id> UIPrintInteractionController::jobItems() const {
    std::vector<id> items;
    if (_printingItem)
        items.push_back(_printingItem);
    if (_printingItems) {
        for (const id& item : *_printingItems)
            items.push_back(item);
    }
    return items;
}

Ref<NSData> UIPrintInteractionController::renderJob() {
    Ref<NSMutableData> document = NSMutableData::data();
    UIGraphicsBeginPDFContextToData(document.get(), UIPrintPageRenderer::LetterPaper, nullptr);
    bool drewPage = false;
    // A renderer shuts out the items altogether, here and in printJob.
    if (_renderer) {
        const NSInteger pages = _renderer->numberOfPages();
        for (NSInteger page = 0; page < pages; ++page) {
            UIGraphicsBeginPDFPage();
            _renderer->drawPageAtIndex_inRect(page, _renderer->printableRect());
            drewPage = true;
        }
    } else {
        const CGRect printable = CGRectInset(UIPrintPageRenderer::LetterPaper, UIPrintPageRenderer::PaperMargin, UIPrintPageRenderer::PaperMargin);
        for (const id& item : jobItems()) {
            Ref<UIImage> image = PDFDocumentOf(item.get()) ? nullptr : imageOf(item.get());
            if (!image)
                continue;
            const CGSize size = image->size();
            // The printable rectangle is 540 by 720 points, so a 1080 by 720 image gets min(1,
            // 0.5, 1) = 0.5 and is drawn 540 by 360. The 1 keeps small images from being enlarged.
            const CGFloat scale = std::min<CGFloat>({1, printable.size.width / size.width, printable.size.height / size.height});
            UIGraphicsBeginPDFPage();
            image->drawInRect(CGRectMake(printable.origin.x, printable.origin.y, size.width * scale, size.height * scale));
            drewPage = true;
        }
    }
    UIGraphicsEndPDFContext();
    return drewPage ? Ref<NSData>(document) : nullptr;
}

Ref<NSString> UIPrintInteractionController::printJob() {
    Ref<UIPrintInteractionController> hold = this;
    std::vector<Ref<NSData>> outputs;
    Ref<NSError> error;
    if (Ref<NSData> rendered = renderJob())
        outputs.push_back(rendered);
    if (!_renderer) {
        for (const id& item : jobItems()) {
            if (Ref<NSData> pdf = PDFDocumentOf(item.get()))
                outputs.push_back(pdf);
        }
    }
    Ref<NSString> first;
    std::error_code made;
    std::filesystem::create_directories(outputFolderPath()->UTF8String(), made);
    if (made) {
        finish(false, NSFileSystemError(made.value(), outputFolderPath().get(), true).get());
        return nullptr;
    }
    const std::string base = outputFolderPath()->UTF8String() + ("/" + fileNameOf(_printInfo ? _printInfo->jobName() : nullptr));
    unsigned number = 1;
    for (const Ref<NSData>& output : outputs) {
        std::string path;
        // The number runs on across outputs and skips names already taken. A job "Trip" of two
        // images and one PDF gives "Trip.pdf" with both images and "Trip 2.pdf" with the document,
        // or "Trip 2.pdf" and "Trip 3.pdf" if only "Trip.pdf" exists.
        do {
            path = base + (number > 1 ? " " + std::to_string(number) : "") + ".pdf";
            ++number;
        } while (std::filesystem::exists(path));
        Ref<NSString> written = NSString::stringWithUTF8String(path);
        if (!output->writeToFile_options_error(written.get(), NSDataWritingAtomic, &error)) {
            finish(false, error.get());
            return nullptr;
        }
        if (!first)
            first = written;
    }
    // A job that yields no output, such as a renderer with zero pages, ends as not printed with a
    // null error.
    finish(first != nullptr, nullptr);
    return first;
}

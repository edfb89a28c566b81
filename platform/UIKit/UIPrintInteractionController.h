#pragma once
// The print panel. The device's printer is a folder of the application's container
// ("Printed"): printing writes the job there as a PDF file named after the job, drawn through
// the PDF context (UIGraphicsBeginPDFContextToData). The job is the page renderer's pages when
// there is a renderer, else the printing items: images one to a page, scaled down to fit the
// printable rectangle, and PDF documents (data, or a file URL) as they are. Whether the device
// can print is a setting, on by default.
//
// Presenting shows the panel (Print and Cancel) in a popover pointing at the rect, the item (or,
// for an item no bar shows, the middle of the window) or the middle of the key window; the
// completion handler hears whether the job was printed and the error of a job that could not be
// written. Dismissing, or a tap outside the panel, ends it as not printed.
#include <functional>
#include <vector>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSError.h"
#include "platform/UIKit/UIPrintPageRenderer.h"
#include "platform/UIKit/UIView.h"

class UIBarButtonItem;
class UIPrintInteractionController;
namespace vorn_uikit {
class ChoiceMenuPopover;
}

class UIPrintInfo : public NSObject {
    VORN_DECLARE_CLASS(UIPrintInfo)
public:
    static Ref<UIPrintInfo> printInfo() { return make<UIPrintInfo>(); }
    NSString* jobName() const { return _jobName.get(); }
    void setJobName(NSString* name) { _jobName = name; }

private:
    Ref<NSString> _jobName;
};

using UIPrintInteractionCompletionHandler = std::function<void(UIPrintInteractionController*, bool completed, NSError*)>;

class UIPrintInteractionController : public NSObject {
    VORN_DECLARE_CLASS(UIPrintInteractionController)
public:
    static UIPrintInteractionController* sharedPrintController();
    static bool isPrintingAvailable() { return printingAvailableSetting(); }
    // The device's setting; tests change it and put it back.
    static void setPrintingAvailable(bool available) { printingAvailableSetting() = available; }

    UIPrintInfo* printInfo() const { return _printInfo.get(); }
    void setPrintInfo(UIPrintInfo* info) { _printInfo = info; }
    NSObject* printingItem() const { return _printingItem.get(); }
    void setPrintingItem(NSObject* item) { _printingItem = item; }
    NSArray* printingItems() const { return _printingItems.get(); }
    void setPrintingItems(NSArray* items) { _printingItems = items; }
    UIPrintPageRenderer* printPageRenderer() const { return _renderer.get(); }
    void setPrintPageRenderer(UIPrintPageRenderer* renderer) { _renderer = renderer; }

    // False, showing nothing, when the device cannot print, nothing is given to print or the
    // view is in no window.
    bool presentAnimated_completionHandler(bool animated, UIPrintInteractionCompletionHandler completion);
    bool presentFromRect_inView_animated_completionHandler(CGRect rect, UIView* view, bool animated,
                                                            UIPrintInteractionCompletionHandler completion);
    bool presentFromBarButtonItem_animated_completionHandler(UIBarButtonItem* item, bool animated,
                                                              UIPrintInteractionCompletionHandler completion);
    void dismissAnimated(bool animated);
    bool isPresented() const { return _panel != nullptr; }

    // Prints the job and ends the panel, as its Print button does; answers the written file.
    Ref<NSString> printJob();

    // The folder jobs are written to; made on first print.
    static Ref<NSString> outputFolderPath();

private:
    static bool& printingAvailableSetting() {
        static bool available = true;
        return available;
    }
    bool hasJob() const;
    std::vector<id> jobItems() const;
    // The renderer's pages, or the items' images, as one PDF document; null for no page.
    Ref<NSData> renderJob();
    // Makes the panel; presenting it is the caller's.
    void makePanel(UIPrintInteractionCompletionHandler completion);
    void finish(bool completed, NSError* error);

    Ref<UIPrintInfo> _printInfo;
    id _printingItem;
    Ref<NSArray> _printingItems;
    Ref<UIPrintPageRenderer> _renderer;
    Ref<vorn_uikit::ChoiceMenuPopover> _panel;
    UIPrintInteractionCompletionHandler _completion;
};

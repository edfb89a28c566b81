// Printing from the picker's export menu as the printer's output is read elsewhere: the picker
// hands the document to its delegate with the export button, the delegate prints the document's
// text, and pdftotext finds that text in the PDF the printer wrote.
#include <gtest/gtest.h>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIPrintInteractionController.h"
#include "ui-library/iPad/TestSupport/ExportPickerFixture.h"

// One page with the text.
class TextPageRenderer : public UIPrintPageRenderer {
    VORN_DECLARE_CLASS(TextPageRenderer)
public:
    explicit TextPageRenderer(NSString* text) : _text(text) {}
    NSInteger numberOfPages() override { return 1; }
    void drawPageAtIndex_inRect(NSInteger, CGRect rect) override {
        drawInRect_withFont(_text.get(), rect, UIFont::systemFontOfSize(14).get());
    }

private:
    Ref<NSString> _text;
};

// Prints the document's file as text from the button it is given.
class PrintingDelegate : public ExportDelegate {
    VORN_DECLARE_CLASS(PrintingDelegate)
public:
    void printFileItem(NSObject*, NSObject* item, NSObject* button) {
        auto* fileItem = cast<TQSDocumentStoreFileItem>(item);
        Ref<NSData> contents = NSData::dataWithContentsOfFile(fileItem->fileURL()->path());
        UIPrintInteractionController* printer = UIPrintInteractionController::sharedPrintController();
        printer->setPrintPageRenderer(make<TextPageRenderer>(NSString::stringWithUTF8String(contents->view()).get()).get());
        Ref<UIPrintInfo> info = UIPrintInfo::printInfo();
        info->setJobName(fileItem->name().get());
        printer->setPrintInfo(info.get());
        presented = printer->presentFromBarButtonItem_animated_completionHandler(cast<UIBarButtonItem>(button), false, nullptr);
        fromButton = button;
    }
    bool presented = false;
    NSObject* fromButton = nullptr;
};

VORN_DEFINE_CLASS(TextPageRenderer, UIPrintPageRenderer)
VORN_DEFINE_CLASS(PrintingDelegate, ExportDelegate)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool printingDelegateRegistered =
    registerMethod<&PrintingDelegate::printFileItem>(PrintingDelegate::classObject(), "documentPicker:printFileItem:fromButton:");
VORN_LOAD_TIME_REGISTRATION_END

namespace vorn_test {
namespace {

using PickerPrint_Integration = ExportPickerFixture;

TEST_F(PickerPrint_Integration, PdftotextReadsTheDocumentsTextFromThePrintedPage) {
    Ref<PrintingDelegate> printing = make<PrintingDelegate>();
    showPickerWithSelectedDocument("Grocery list for Saturday: apples, bread", printing);
    picker->printDocument(nullptr);
    ASSERT_TRUE(printing->presented);
    EXPECT_EQ(printing->fromButton, picker->exportItem()) << "the export button is the print panel's anchor";
    Ref<NSString> printed = UIPrintInteractionController::sharedPrintController()->printJob();
    ASSERT_TRUE(printed);
    EXPECT_TRUE(printed->hasSuffix(NS(".pdf"))) << printed->UTF8String();
    std::string text = commandOutput("pdftotext '" + printed->UTF8String() + "' -");
    EXPECT_NE(text.find("Grocery list for Saturday: apples, bread"), std::string::npos) << text;
}

}  // namespace
}  // namespace vorn_test

// The URL commands' heavier paths beside what they stand on, in one launched application over a
// real store: "vornix:///add?name=…&note=…" handed to the open-URL call up to its new inbox
// action's editor on screen, beside creating the action, filling it and presenting the same
// editor directly; and mailing an action whose attachment is a 20 MB folder up to the composer on
// screen, beside zipping the same folder with the zip archive directly.
#include <unistd.h>

#include "app/Classes/AppController.h"
#include "app/Classes/Editors/Action/ActionEditor.h"
#include "bench/IncompressibleBytes.h"
#include "bench/LaunchedApplication.h"
#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "file-store/Zip/YJZipArchive.h"
#include "file-store/Zip/YJZipMember.h"
#include "model/TQMAttachment.h"
#include "model/TQMEditingContext.h"
#include "model/TQMTask.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSFileWrapper.h"
#include "platform/Foundation/NSURL.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/MessageUI/MFMailComposeViewController.h"
#include "platform/UIKit/UIKit.h"
#include "sync/XMLData/XMLDataStore.h"

namespace {

// Two benchmarks time a user-level command of the running application against the direct calls
// that do its core work. Each launches the application, prepares its input, and wraps the command
// and its baseline in lambdas that return only the wall time of the work itself. Checking the
// result and clearing the screen or the disk happen after the clock has stopped, so every run
// starts from the same state. Each lambda is run once by hand before both go to the paired
// comparison.
void AddLinkToEditor(benchmark::State& state) {
    vorn_bench::LaunchedApplication launched("url-commands-bench");
    if (!launched.ready())
        return state.SkipWithError("no database");
    AppController* controller = launched.controller.get();
    // The escapes decode to "Buy milk & eggs" and "Two litres?", the very strings the baseline
    // sets. The ampersand has to be written %26, or it would end the name parameter early.
    Ref<NSURL> link = NSURL::URLWithString(NS("vornix:///add?name=Buy%20milk%20%26%20eggs&note=Two%20litres%3F"));
    // Each run leaves its editor on screen: it is cancelled (its action deleted) and its fade ended
    // outside the timing.
    auto closeEditor = [&] {
        // There may be no current editor, as after a failed run, and then only the clock moves on.
        if (ItemEditor* editor = ItemEditor::currentItemEditor())
            editor->cancel(nullptr);
        launched.host.advance(1);
    };
    auto ours = [&] {
        double seconds = vorn_bench::wallSecondsOf([&] { controller->openURL(link); });
        // Checked before closeEditor takes the editor away, and outside the timing. An editor that
        // exists but is not visible also counts as a failure.
        if (!ItemEditor::currentItemEditor() || !ItemEditor::currentItemEditor()->isEditorVisible())
            state.SkipWithError("the add link showed no editor");
        closeEditor();
        return seconds;
    };
    auto baseline = [&] {
        double seconds = vorn_bench::wallSecondsOf([&] {
            // The steps follow an order: the action exists first, the editor is made for it, and
            // name and note are filled in before the editor is presented.
            Ref<TQMTask> action = TQMTask::createInboxInEditingContext(controller->dataStore()->editingContext());
            Ref<ActionEditor> editor = ActionEditor::actionEditorForNewInboxTask(action);
            editor->setDelegate(controller);
            action->setName(NS("Buy milk & eggs"));
            action->setPlainTextNote(NS("Two litres?"));
            editor->presentEditorAnimated(true);
        });
        closeEditor();
        return seconds;
    };
    // These two results are dropped, so work done only on first use, such as loading and caching,
    // stays out of the compared figures.
    ours();
    baseline();
    vorn_bench::comparePaired(state, ours, baseline);
}

// Manual time leaves out the clean-up between runs, and the fixed count keeps the library from
// choosing its own number of iterations.
BENCHMARK(AddLinkToEditor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

// A folder of four 5 MB files that do not compress, as photos would be.
Ref<NSFileWrapper> twentyMegabyteFolder() {
    // A fixed starting value, not a random one, so the folder's contents do not depend on chance
    // from one launch to the next.
    uint64_t state = 20;
    Ref<NSMutableDictionary> files = NSMutableDictionary::dictionary();
    for (int index = 0; index < 4; ++index) {
        // 5 << 20 is 5,242,880 bytes, so the four files come to 20,971,520.
        std::string bytes = vorn_bench::incompressibleBytes(5 << 20, state);
        files->setObject_forKey(
            NSFileWrapper::initRegularFileWithContents(NSData::dataWithBytes_length(bytes.data(), bytes.size())),
            NSString::stringWithUTF8String("photo-" + std::to_string(index) + ".jpg"));
    }
    Ref<NSFileWrapper> folder = NSFileWrapper::initDirectoryWithFileWrappers(files);
    folder->setPreferredFilename(NS("Photos"));
    folder->setFilename(NS("Photos"));
    return folder;
}

// Measures mailing one prepared action again and again, against zipping its folder to disk and
// reading the archive back. The action and its attachment are created once and shared by all runs.
void MailActionWithAFolder(benchmark::State& state) {
    vorn_bench::LaunchedApplication launched("url-commands-bench");
    if (!launched.ready())
        return state.SkipWithError("no database");
    AppController* controller = launched.controller.get();
    MFMailComposeViewController::setCanSendMail(true);
    Ref<TQMTask> action = TQMTask::createInboxInEditingContext(controller->dataStore()->editingContext());
    action->setName(NS("Send the photos"));
    Ref<NSFileWrapper> folder = twentyMegabyteFolder();
    // The attachment starts with a single byte as its flat contents; the real 20 MB come from the
    // file wrapper set on it next.
    Ref<TQMAttachment> photos = TQMAttachment::insertAttachmentWithOwner_name_flatFileContents(
        action, NS("Photos"), NSData::dataWithBytes_length("x", 1));
    photos->setOriginalFileWrapper(folder);
    action->setPlainTextNote_attachments_otherAttachmentElements(NS("For the album."), NSArray::arrayWithObject(photos.get()),
                                                                 nullptr);
    // Saved here so that storing the new action and its attachment is not left pending when the
    // timed runs begin.
    controller->saveTransactionIfNeeded();
    vorn_test::TemporaryFolder scratch("url-commands-bench-zip");

    auto ours = [&] {
        double seconds = vorn_bench::wallSecondsOf([&] { controller->mailAction(action); });
        // Anything other than a mail composer on top of the split view fails the benchmark. The
        // composer is dismissed without animation so that the next run does not find it still up.
        UIViewController* composer = controller->splitViewController()->modalViewController();
        if (!cast<MFMailComposeViewController>(composer))
            state.SkipWithError("no composer came up");
        else
            controller->splitViewController()->dismissModalViewControllerAnimated(false);
        launched.host.advance(1);
        return seconds;
    };
    auto baseline = [&] {
        const std::string path = scratch.root() + "/Photos.zip";
        double seconds = vorn_bench::wallSecondsOf([&] {
            Ref<NSError> error;
            Ref<YJZipArchive> archive = YJZipArchive::initWithPath_error(NSString::stringWithUTF8String(path), &error);
            Ref<YJZipMember> member = YJZipMember::initWithFileWrapper(folder);
            // The steps are chained, so the first failure stops the rest. Closing belongs to the
            // chain because the archive must be finished before it is read back below.
            if (!archive || !member || !member->appendToZipArchive_fileNamePrefix_error(archive, NS(""), &error) ||
                !archive->close(&error))
                state.SkipWithError("cannot zip the folder");
            // Reading the archive into memory is part of the baseline's time, and DoNotOptimize
            // keeps the unused result from being discarded.
            benchmark::DoNotOptimize(NSData::dataWithContentsOfFile(NSString::stringWithUTF8String(path)));
        });
        // Removed after the timing, so each run writes a new archive instead of meeting the last
        // one at the same path.
        unlink(path.c_str());
        return seconds;
    };
    ours();
    baseline();
    vorn_bench::comparePaired(state, ours, baseline);
}

BENCHMARK(MailActionWithAFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    // The second string of each row is the name of a benchmark function registered above; renaming
    // the function means changing it here too.
    return vorn_bench::runWithRatios(argc, argv, {
        {"vornix:///add to its editor on screen", "AddLinkToEditor", "",
         "creating the action and presenting its editor directly", 1.5},
        {"mailing an action with a 20 MB folder to the composer on screen", "MailActionWithAFolder", "",
         "zipping the same folder with the zip archive", 1.2},
    });
}

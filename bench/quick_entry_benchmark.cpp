// Quick entry's replay: 100 parked entries, each with a name, a note and one attachment file,
// turned into inbox actions in one save, beside making the same inbox actions and attachments
// through the model directly and saving once. Both run in a launched application with its
// database open; the parked entries and their files are laid down outside the timing.
#include <fstream>
#include <string>
#include <vector>

#include "app/Classes/AppController.h"
#include "app/Classes/QuickEntryEditor.h"
#include "bench/LaunchedApplication.h"
#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "model/TQMAttachment.h"
#include "model/TQMEditingContext.h"
#include "model/TQMTask.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUserDefaults.h"

namespace {

// Used both for the number of entries laid down and for the count stored beside them, so the two
// can't drift apart.
constexpr int EntryCount = 100;
constexpr size_t AttachmentBytes = 4096;

// Fills the whole attachment with one letter picked by the entry number: entry 0 is all 'a', entry
// 25 all 'z', and entry 26 starts again at 'a'. The bytes are the same on every run, and both
// sides of the comparison use them.
Ref<NSData> attachmentContents(int entry) {
    std::string bytes(AttachmentBytes, char('a' + entry % 26));
    return NSData::dataWithBytes_length(bytes.data(), bytes.size());
}

Ref<NSString> entryName(int entry) { return NSString::stringWithFormat(NS("Entry %d"), entry); }

// What quick entry leaves behind: the count, the entries and their attachment files.
void parkEntries() {
    Ref<NSError> error;
    (void)ApplicationContainerDirectory(ApplicationContainerFolder::Documents, &error);
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    for (int entry = 0; entry < EntryCount; ++entry) {
        Ref<NSMutableDictionary> attachment = NSMutableDictionary::dictionary();
        attachment->setObject_forKey(NS("Pasted Image.png"), NS("name"));
        attachment->setObject_forKey(NSDate::date().get(), NS("dateAdded"));
        // This number is the same 0 that is passed to attachmentFilePath below; the two have to
        // agree for the entry's record to point at its file.
        attachment->setObject_forKey(NSNumber::numberWithInteger(0).get(), NS("attachmentNumber"));
        Ref<NSMutableDictionary> parked = NSMutableDictionary::dictionary();
        parked->setObject_forKey(entryName(entry).get(), NS("name"));
        parked->setObject_forKey(NS("Parked while the database opened"), NS("plainTextNote"));
        parked->setObject_forKey(NSArray::arrayWithObject(attachment.get()).get(), NS("attachments"));
        // The defaults key and the file path are both asked of QuickEntryEditor, the class whose
        // replay is timed, so the layout isn't spelled out a second time here.
        defaults->setObject_forKey(parked.get(), QuickEntryEditor::entryKey(entry).get());
        (void)attachmentContents(entry)->writeToFile_options_error(
            QuickEntryEditor::attachmentFilePath(entry, 0, NS("Pasted Image.png")).get(), 0, nullptr);
    }
    // Written after the loop, when entries 0 to 99 and their files are already in place.
    defaults->setObject_forKey(NSNumber::numberWithInteger(EntryCount).get(), QuickEntryCountKey);
}

void QuickEntryReplay(benchmark::State& state) {
    vorn_bench::LaunchedApplication launched("quick-entry-bench");
    AppController* controller = launched.controller.get();
    // The baseline uses the editing context without checking it, so a launch that yields none has
    // to stop here.
    if (!launched.ready() || !controller->editingContext()) {
        state.SkipWithError("no database");
        return;
    }

    // Parking happens before secondsOf starts its measurement, and again on every call, so each
    // replay finds a full set of 100 entries.
    auto ours = [&] {
        parkEntries();
        return vorn_bench::secondsOf([] { QuickEntryEditor::addQuickEntriesToInbox(); });
    };
    // Makes the same names, notes and attachments straight in the model. The 4,096 bytes of each
    // attachment are built inside the timed span, whereas the replay's were written to files
    // beforehand. Nothing made here is deleted, so the inbox grows by 100 actions with each call.
    auto baseline = [&] {
        return vorn_bench::secondsOf([&] {
            TQMEditingContext* context = controller->editingContext();
            for (int entry = 0; entry < EntryCount; ++entry) {
                Ref<TQMTask> action = TQMTask::createInboxInEditingContext(context);
                action->setValue_forKey(entryName(entry).get(), NS("name"));
                Ref<TQMAttachment> attachment = TQMAttachment::insertAttachmentWithOwner_name_flatFileContents(
                    action.get(), NS("Pasted Image.png"), attachmentContents(entry).get());
                attachment->setValue_forKey(NSDate::date().get(), NS("dateAdded"));
                action->setPlainTextNote_attachments_otherAttachmentElements(
                    NS("Parked while the database opened"), NSArray::arrayWithObject(attachment.get()).get(), nullptr);
            }
            // Stands outside the loop so that all 100 actions go into a single save, as in the
            // replay.
            context->processPendingChanges();
            controller->saveTransactionIfNeeded();
        });
    };
    vorn_bench::comparePaired(state, ours, baseline);
}

// Manual time makes the library use the seconds measured by the two lambdas, which leaves
// parkEntries out. The fixed 10 iterations also limit how far the inbox can grow.
BENCHMARK(QuickEntryReplay)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(
        argc, argv,
        {{"replaying 100 parked entries with one attachment each", "QuickEntryReplay", "",
          "the same inbox actions and attachments made through the model and saved once", 1.5}});
}

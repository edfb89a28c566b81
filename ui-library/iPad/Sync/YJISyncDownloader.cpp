/*
 * Lays out the small progress-and-cancel view of a transfer and unpacks a downloaded zip archive
 * into the folder that holds it. The transfer methods are empty here, so a subclass has to
 * override them to move anything. Loading the view creates the bar and the button, and viewDidLoad
 * then gives them their first look. Unpacking checks the names of all entries first, then reads
 * and writes the files one by one and stops at the first error.
 */
#include "ui-library/iPad/Sync/YJISyncDownloader.h"

#include <fcntl.h>
#include <unistd.h>

#include "file-store/Zip/YJUnzipArchive.h"
#include "file-store/Zip/YJUnzipEntry.h"
#include "file-store/Zip/YJZipEntryNames.h"
#include "file-store/Zip/YJZipErrors.h"
#include "foundation/OpenStepExtensions/NSFileManager+TQSimpleExtensions.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/UIKit/UIImage.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJISyncDownloader, UIViewController)

namespace {

// In points. The bar gets what the button and a gap of 8 leave: 150 - 64 - 8 = 78.
constexpr CGFloat ViewWidth = 150;
constexpr CGFloat ViewHeight = 30;
constexpr CGFloat ButtonWidth = 64;

Ref<UIImage> badge(NSString* name) {
    // The left 6 points keep their shape while the image widens to the button; a top cap of 0 lets
    // the whole height stretch. A missing image is passed on as null.
    Ref<UIImage> image = UIImage::imageNamed(name);
    return image ? image->stretchableImageWithLeftCapWidth_topCapHeight(6, 0) : nullptr;
}

// Whether the entry is a folder entry: its name is the prefix of another entry's.
bool isFolderEntry(YJUnzipArchive* archive, YJUnzipEntry* entry) {
    // An entry matches its own name as prefix, so 2 is the smallest count that shows another
    // entry: for "docs" beside "docs/a.txt" the prefix "docs" finds both.
    return entry->name()->hasSuffix(NS("/")) || archive->entriesWithNamePrefix(entry->name())->count() >= 2;
}

bool writeFile(NSString* path, NSData* data, Ref<NSError>* outError) {
    // O_TRUNC drops the old content, so a shorter new file keeps no tail of it. O_NOFOLLOW makes
    // the open fail when the last path component is a symbolic link, instead of writing to the
    // link's target.
    int descriptor = ::open(path->UTF8String().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    bool written = descriptor >= 0;
    // One write may take only part of the data, so the loop goes on from the new offset. Empty
    // data skips the loop and leaves an empty file, which counts as success.
    for (NSUInteger offset = 0; written && offset < data->length();) {
        ssize_t count = ::write(descriptor, data->bytes() + offset, data->length() - offset);
        // Interrupted by a signal before anything was written: the same bytes are tried again.
        if (count < 0 && errno == EINTR)
            continue;
        written = count > 0;
        offset += written ? NSUInteger(count) : 0;
    }
    // Saved before close, which can change errno.
    int failure = written ? 0 : errno;
    // close can still report a failed write. Its error counts only when the writes went well, so
    // an earlier failure keeps its own code.
    if (descriptor >= 0 && ::close(descriptor) != 0 && written) {
        written = false;
        failure = errno;
    }
    if (!written)
        KZFillError(outError, NSPOSIXErrorDomain, failure,
                    {{NSLocalizedDescriptionKey, NS("The file could not be written.")}, {NSFilePathErrorKey, path}});
    return written;
}

}  // namespace

YJISyncDownloader::YJISyncDownloader() : UIViewController(NS("YJISyncDownloader"), nullptr) {}

void YJISyncDownloader::download(TQSFileInfo*) {}
void YJISyncDownloader::cancelDownload(NSObject*) {}
void YJISyncDownloader::uploadFileWrapper_toURL(NSFileWrapper*, NSURL*) {}

void YJISyncDownloader::uploadData_toURL(NSData* data, NSURL* url) {
    uploadFileWrapper_toURL(NSFileWrapper::initRegularFileWithContents(data), url);
}

// The small view a list row shows: the bar at the left, the cancel button at the right.
void YJISyncDownloader::loadView() {
    auto view = make<UIView>(CGRectMake(0, 0, ViewWidth, ViewHeight));
    _progressView = make<UIProgressView>(UIProgressViewStyleBar);
    _progressView->setFrame(CGRectMake(0, (ViewHeight - UIProgressView::BarHeight) / 2, ViewWidth - ButtonWidth - 8,
                                       UIProgressView::BarHeight));
    _cancelButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _cancelButton->setFrame(CGRectMake(ViewWidth - ButtonWidth, 0, ButtonWidth, ViewHeight));
    _cancelButton->addTarget_action_forControlEvents(this, "cancelDownload:", UIControlEventTouchUpInside);
    view->addSubview(_progressView);
    view->addSubview(_cancelButton);
    setView(view);
}

void YJISyncDownloader::viewDidLoad() {
    UIViewController::viewDidLoad();
    _progressView->setProgress(0);
    _cancelButton->setBackgroundImage_forState(badge(NS("YJIExportCancelBadge.png")), UIControlStateNormal);
    _cancelButton->setTitle_forState(YJILocalizedString(NS("Cancel")), UIControlStateNormal);
}

void YJISyncDownloader::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // A view shown again starts from an empty bar, not from the value of its last showing.
    _progressView->setProgress(0);
}

void YJISyncDownloader::showFinishedBadge() {
    // The button exists only once loadView has run, and asking for the view here would load it.
    if (!isViewLoaded())
        return;
    _cancelButton->setTitle_forState(YJILocalizedString(NS("Finished")), UIControlStateNormal);
    _cancelButton->setBackgroundImage_forState(badge(NS("YJIExportFinishedBadge.png")), UIControlStateNormal);
}

Ref<NSString> YJISyncDownloader::unarchiveFileAtPath_error(NSString* path, Ref<NSError>* outError) {
    Ref<YJUnzipArchive> archive = YJUnzipArchive::initWithPath_error(path, outError);
    if (!archive)
        return nullptr;
    NSArray* entries = archive->entries();
    // Archives come from servers: one name that would leave the folder refuses the whole archive.
    for (NSUInteger index = 0; index < entries->count(); ++index) {
        auto* entry = cast<YJUnzipEntry>(entries->objectAtIndex(index));
        if (!YJIsSafeRelativeEntryName(entry->name())) {
            YJFillZipError(outError, YJUnzipReadError, NS("The archive holds a name that cannot be unpacked."),
                           entry->name());
            return nullptr;
        }
    }
    Ref<NSString> folder = stringByDeletingLastPathComponent(path);
    Ref<NSString> result;
    for (NSUInteger index = 0; index < entries->count(); ++index) {
        auto* entry = cast<YJUnzipEntry>(entries->objectAtIndex(index));
        if (entry->name()->hasPrefix(NS("__MACOSX/")) || isFolderEntry(archive, entry))
            continue;
        Ref<NSData> data = archive->dataForEntry_error(entry, outError);
        if (!data)
            return nullptr;
        Ref<NSString> target = stringByAppendingPathComponent(folder, entry->name());
        // The folders on the way must exist first, because open creates a missing file but no
        // missing folder.
        if (!createPathToFile_attributes_error(NSFileManager::defaultManager(), target, nullptr, outError) ||
            !writeFile(target, data, outError))
            return nullptr;
        // Set by the first file written and then kept: "Report/Data/a.xml" answers the "Report"
        // folder, while a plain "Report.txt" answers the file itself.
        if (!result)
            result = stringByAppendingPathComponent(
                folder, cast<NSString>(pathComponents(entry->name())->objectAtIndex(0)));
    }
    return result;
}

// The cancel button sends its action by name, so the name has to be registered. The call through
// the member pointer is virtual and reaches a subclass's cancelDownload.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool syncDownloaderRegistered =
    registerMethod<&YJISyncDownloader::cancelDownload>(YJISyncDownloader::classObject(), "cancelDownload:");
VORN_LOAD_TIME_REGISTRATION_END

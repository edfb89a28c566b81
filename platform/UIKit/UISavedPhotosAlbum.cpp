/*
 * Saves an image as a numbered PNG file. The image is encoded on the calling thread, the file is
 * written on a global queue, and the completion is queued on the main one. Errors travel as a
 * reference-counted NSError, null meaning success.
 */
#include "platform/UIKit/UISavedPhotosAlbum.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/UIKit/UIImagePickerController.h"

namespace {

Ref<NSError> posixError(int code) { return NSError::errorWithDomain_code_userInfo(NSPOSIXErrorDomain, code, nullptr); }

// Claims the first free "IMG_nnnn.PNG" of the folder by creating it exclusively, so that two
// saves never take one name; the bytes then replace the empty file in one step.
Ref<NSError> savePNG(NSData* png) {
    Ref<NSString> folder = UIImagePickerController::folderForSourceType(UIImagePickerControllerSourceTypeSavedPhotosAlbum);
    Ref<NSError> error;
    if (!NSFileManager::defaultManager()->createDirectoryAtPath_withIntermediateDirectories_attributes_error(folder.get(), true,
                                                                                                          nullptr, &error))
        return error;
    // Counting starts at 1 for each save, so a gap left by a deleted picture is filled first. The
    // width of four is a minimum: 7 gives IMG_0007.PNG and 12345 gives IMG_12345.PNG.
    for (int number = 1; number < 100000; ++number) {
        Ref<NSString> path =
            stringByAppendingPathComponent(folder.get(), NSString::stringWithFormat(NS("IMG_%04d.PNG"), number).get());
        int descriptor = ::open(path->UTF8String().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor < 0) {
            // A taken name moves on to the next number; another error ends the search at once.
            if (errno == EEXIST)
                continue;
            return posixError(errno);
        }
        ::close(descriptor);
        // On failure the empty claimed file is removed, which frees its number.
        if (!png->writeToFile_options_error(path.get(), NSDataWritingAtomic, &error)) {
            ::unlink(path->UTF8String().c_str());
            return error;
        }
        return nullptr;
    }
    return posixError(ENOSPC);
}

}  // namespace

void UIImageWriteToSavedPhotosAlbum(UIImage* image, std::function<void(NSError* error)> completion) {
    Ref<NSData> png = image ? UIImagePNGRepresentation(image) : nullptr;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [png, completion = std::move(completion)] {
        // A missing image and one that could not be encoded both end as EINVAL.
        Ref<NSError> error = png ? savePNG(png.get()) : posixError(EINVAL);
        if (completion)
            NSOperationQueue::mainQueue()->addOperationWithBlock([completion, error] { completion(error.get()); });
    });
}

// One upload of the WebDAV downloader in a process of its own, for the crash check that kills it
// before each of its requests (webdav_upload_crash_check.py): the file or package at SOURCE is
// uploaded to DESTINATION-URL, replacing what is there. With KILL-BEFORE, the process kills
// itself with SIGKILL just before its KILL-BEFORE-th request (counting from 1) leaves.
//
//   webdav_upload_helper SOURCE DESTINATION-URL [KILL-BEFORE]
//
// Exits 0 when the upload finished, 1 when it failed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "file-store/TQSDAVFileManager.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "platform/UIKit/UIApplication.h"
#include "ui-library/iPad/Sync/YJIWebDAVSyncDownloader.h"

namespace {

class KillingUserAgent : public TQSDAVFileManagerUserAgentDelegate {
public:
    explicit KillingUserAgent(long killBefore) : _killBefore(killBefore) {}
    Ref<NSString> DAVFileManager_userAgentForRequest(TQSDAVFileManager*, NSURLRequest*) override {
        if (++_requests == _killBefore)
            raise(SIGKILL);
        return TQSDAVFileManager::standardUserAgentString();
    }

private:
    long _killBefore;
    long _requests = 0;
};

class Listener : public NSObject {
public:
    void finished(NSNotification*) { outcome = 0; }
    void canceled(NSNotification*) {
        if (outcome < 0)
            outcome = 1;
    }
    int outcome = -1;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: webdav_upload_helper SOURCE DESTINATION-URL [KILL-BEFORE]\n");
        return 2;
    }
    Ref<UIApplication> application = make<UIApplication>();
    UIApplication::setSharedApplication(application.get());
    KillingUserAgent userAgent(argc == 4 ? std::strtol(argv[3], nullptr, 10) : 0);
    TQSDAVFileManager::setUserAgentDelegate(&userAgent);

    Ref<NSError> error;
    Ref<NSFileWrapper> wrapper = NSFileWrapper::initWithURL_options_error(
        NSURL::fileURLWithPath(NSString::stringWithUTF8String(argv[1])), 0, &error);
    Ref<NSURL> destination = NSURL::URLWithString(NSString::stringWithUTF8String(argv[2]));
    Ref<TQSFileManager> manager = destination ? TQSFileManager::fileManagerWithBaseURL_error(destination, &error) : nullptr;
    if (!wrapper || !manager)
        return 1;
    auto downloader = make<YJIWebDAVSyncDownloader>();
    auto listener = make<Listener>();
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    Listener* heard = listener.get();
    center->addObserver_selector_name_object(listener, [heard](NSNotification* n) { heard->finished(n); },
                                             YJISyncDownloadFinishedNotification, downloader);
    center->addObserver_selector_name_object(listener, [heard](NSNotification* n) { heard->canceled(n); },
                                             YJISyncDownloadCanceledNotification, downloader);
    downloader->uploadFileWrapper_toURL_usingFileManager(wrapper, destination, manager);
    vorn_test::spinRunLoopUntil([&] { return listener->outcome >= 0; }, 120);
    center->removeObserver(listener);
    TQSDAVFileManager::setUserAgentDelegate(nullptr);
    UIApplication::setSharedApplication(nullptr);
    return listener->outcome == 0 ? 0 : 1;
}

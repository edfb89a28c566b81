#pragma once
// Tests of import and export: the frame's application controller, the private Apache server with
// WebDAV, and a downloader whose end is waited for on the main run loop.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "file-store/TestSupport/ApacheServer.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "ui-library/iPad/Sync/YJIWebDAVSyncDownloader.h"
#include "ui-library/iPad/TestSupport/FrameFixture.h"

namespace vorn_test {

// The end a downloader posted: finished with its URL (possibly none), or cancelled.
struct TransferEnd {
    bool finished = false;
    Ref<NSURL> url;
};

class SyncFixture : public FrameFixture {
protected:
    using Apache = dav_test::ApacheServer;

    static Apache& apache() { return Apache::shared(); }
    static Ref<NSURL> davURL(const std::string& path) {
        return NSURL::URLWithString(NSString::stringWithUTF8String(apache().url(path)));
    }
    // A folder of the served root, emptied, that Apache may write.
    static std::filesystem::path servedFolder(const std::string& name) {
        std::filesystem::path folder = apache().root() / name;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        dav_test::run("chown -R www-data:www-data " + folder.string());
        return folder;
    }
    static void writeText(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        dav_test::run("chown -R www-data:www-data " + (apache().root()).string());
    }
    static std::string readText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static Ref<TQSFileInfo> remoteInfo(NSURL* url) {
        Ref<NSError> error;
        Ref<TQSFileManager> manager = TQSFileManager::fileManagerWithBaseURL_error(url, &error);
        Ref<TQSFileInfo> info = manager ? manager->fileInfoAtURL_error(url, &error) : nullptr;
        EXPECT_TRUE(info) << (error ? error->description()->UTF8String() : "");
        return info;
    }

    // The alerts shown once the errors queued for after the current event have come up.
    std::vector<std::string> shownAlerts() {
        host.advance(1);
        return takeAlerts();
    }

    // Answers the alert that shows with the button; false when none shows.
    bool clickAlertButton(NSInteger index) {
        host.advance(1);
        UIWindow* alerts = vorn_uikit::AlertPresenter::shared().window();
        Ref<NSArray> subviews = alerts ? alerts->subviews() : nullptr;
        for (NSUInteger position = 0; subviews && position < subviews->count(); ++position)
            if (auto* alert = cast<UIAlertView>(subviews->objectAtIndex(position))) {
                alert->dismissWithClickedButtonIndex_animated(index, false);
                host.advance(1);
                return true;
            }
        return false;
    }

    // Starts the transfer and runs the main loop until the downloader posts its end.
    std::optional<TransferEnd> waitForEnd(YJIWebDAVSyncDownloader* downloader, const std::function<void()>& start) {
        std::optional<TransferEnd> end;
        NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
        auto observer = make<NSObject>();
        center->addObserver_selector_name_object(
            observer,
            [&end](NSNotification* notification) {
                if (!end)
                    end = TransferEnd{true, cast<NSURL>(notification->userInfo()
                                                            ? notification->userInfo()->objectForKey(YJISyncDownloadURLKey)
                                                            : nullptr)};
            },
            YJISyncDownloadFinishedNotification, downloader);
        center->addObserver_selector_name_object(
            observer, [&end](NSNotification*) { if (!end) end = TransferEnd{}; }, YJISyncDownloadCanceledNotification,
            downloader);
        start();
        spinRunLoopUntil([&] { return end.has_value(); }, 60);
        center->removeObserver(observer);
        host.advance(1);
        return end;
    }
};

// A Python stub server of the test support, on a loopback port, stopped with the object.
class StubServer {
public:
    explicit StubServer(const std::string& script) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        _pid = fork();
        if (_pid == 0) {
            dup2(pipeEnds[1], STDOUT_FILENO);
            close(pipeEnds[0]);
            execl("/usr/bin/python3", "python3", script.c_str(), nullptr);
            _exit(127);
        }
        close(pipeEnds[1]);
        FILE* output = fdopen(pipeEnds[0], "r");
        if (output && std::fscanf(output, "%d", &_port) != 1)
            _port = 0;
        if (output)
            std::fclose(output);
    }
    ~StubServer() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }
    int port() const { return _port; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }

private:
    pid_t _pid = -1;
    int _port = 0;
};

}  // namespace vorn_test

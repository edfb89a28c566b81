/*
 * Gives a test the surroundings a mail composer needs, and keeps what comes out of it. The
 * constructor points the home variable at a temporary folder and gives the window a root screen;
 * present() then shows a composer wired to the recording delegate. When a composition ends, the
 * delegate stores the result and takes the screen down, after which a test reads the recorded
 * endings and the files the outbox left in the container.
 */
#pragma once
// What the composer's tests share: a private container for the outbox, a delegate that notes
// how compositions end, and a root screen to present the composer from.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/MessageUI/MFMailComposeViewController.h"
#include "platform/MessageUI/MailOutbox.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

namespace vorn_test {

struct MailEnding {
    MFMailComposeResult result;
    Ref<NSError> error;
};

class RecordingMailDelegate : public MFMailComposeViewControllerDelegate {
public:
    void mailComposeController_didFinishWithResult_error(MFMailComposeViewController* composer, MFMailComposeResult result,
                                                        NSError* error) override {
        // Stored before the dismissal, so the ending is on record whatever the dismissal sets off.
        // The Ref in MailEnding keeps the error alive after this call returns.
        endings.push_back({result, error});
        composer->dismissModalViewControllerAnimated(false);
    }
    std::vector<MailEnding> endings;
};

class MailComposeFixture : public ApplicationFixture {
protected:
    MailComposeFixture() {
        // Members are built before this body runs, so the container's folder is already there to
        // be named.
        environment.set("VORNIX_HOME", container.root().c_str());
        window->setRootViewController(root.get());
    }
    // The flag is static and outlives the fixture; setting it back keeps a test that turned mail
    // off from affecting the next one.
    ~MailComposeFixture() override { MFMailComposeViewController::setCanSendMail(true); }

    Ref<MFMailComposeViewController> present() {
        Ref<MFMailComposeViewController> composer = make<MFMailComposeViewController>();
        composer->mailComposeDelegate = &delegate;
        root->presentModalViewController_animated(composer.get(), false);
        return composer;
    }
    // The files in a mail folder, by name.
    static std::vector<std::string> filesIn(MailFolder folder) {
        std::vector<std::string> names;
        const std::string path = vorn_messageui::mailFolderPath(folder)->UTF8String();
        // directory_iterator throws for a missing path, so a folder that does not exist yet gives
        // an empty list instead.
        if (std::filesystem::exists(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no defined order; sorting lets tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string contents(NSString* path) {
        std::ifstream file(path->UTF8String(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Declared before the environment, and so destroyed after it: the variable stops naming the
    // folder before the folder's own object goes.
    TemporaryFolder container{"vornix-mail"};
    ScopedEnvironment environment;
    Ref<UIViewController> root = make<UIViewController>();
    RecordingMailDelegate delegate;
};

}  // namespace vorn_test

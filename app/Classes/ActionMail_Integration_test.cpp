// Mail against outside readers: the message an action becomes, as Python's email package reads it
// from the outbox (subject, HTML body, the add link decoded by urllib.parse, attachments, the
// folder zipped as zipfile reads it); the add link opened again; "mailto" links through the
// application object; and query pairs as urllib.parse splits them.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Classes/Application.h"
#include "app/Classes/Editors/Action/ActionEditor.h"
#include "app/Classes/TQMURLParser.h"
#include "app/TestSupport/URLCommandFixture.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "model/TQMAttachment.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TestSupport/TQMTestObjects.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSFileWrapper.h"
#include "platform/Foundation/NSNull.h"
#include "platform/MessageUI/MailOutbox.h"
#include "platform/UIKit/UIOtherApplications.h"

namespace {

using vorn_test::describe;
using vorn_test::URLCommandFixture;

// One line per fact of the message in the file named on the input.
constexpr const char* ReadMessage = R"PY(
import email, email.policy, io, re, sys, urllib.parse, zipfile
path = sys.stdin.readline().strip()
message = email.message_from_binary_file(open(path, 'rb'), policy=email.policy.default)
print('subject', message['subject'])
print('to', message['to'])
html = message.get_body(('html',)).get_content()
print('unfilled', sorted(set(re.findall(r'\[[A-Z_]+\]', html))))
print('hidden', html.count('display:none !important'))
print('context shown', 'Errands' in html)
link = re.search(r'href="(vornix:[^"]*)"', html).group(1)
print('link', link)
query = urllib.parse.parse_qs(urllib.parse.urlsplit(link).query)
print('name', query['name'])
print('note', query['note'])
for part in message.iter_attachments():
    data = part.get_content()
    print('attachment', part.get_filename(), part.get_content_type(), len(data))
    if part.get_content_type() == 'application/zip':
        with zipfile.ZipFile(io.BytesIO(data)) as archive:
            print('entries', sorted(n for n in archive.namelist() if not n.endswith('/')))
            print('b', archive.read('Photos/sub/b.txt').decode())
)PY";

class ActionMail_Integration : public URLCommandFixture {
protected:
    ActionMail_Integration() { UIOtherApplications::shared().reset(); }
    ~ActionMail_Integration() override {
        UIOtherApplications::shared().reset();
        MFMailComposeViewController::setCanSendMail(true);
    }
    static std::vector<std::string> outbox() {
        std::vector<std::string> files;
        const std::string folder = vorn_messageui::mailFolderPath(MailFolder::Outbox)->UTF8String();
        if (std::filesystem::exists(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                files.push_back(entry.path().string());
        return files;
    }
    static Ref<NSData> bytes(const char* text) { return NSData::dataWithBytes_length(text, NSUInteger(strlen(text))); }
};

TEST_F(ActionMail_Integration, ActionMailsAsHTMLWithItsAddLinkAndAttachmentsAndTheLinkAddsItAgain) {
    launchWithDatabase();
    TQMEditingContext* context = controller->editingContext();
    TQMTask* action = tqm_test::insertTestTask(context, "mailed", {{TQMNameKey, NS("Pay rent & bills? @home")}});
    action->setValue_forKey(tqm_test::insertNamedTestObject(context, TQMContextEntityName, "Errands"), NS("context"));
    Ref<TQMAttachment> plan = TQMAttachment::insertAttachmentWithOwner_name_flatFileContents(action, NS("plan.txt"), bytes("hello"));
    Ref<TQMAttachment> photos = TQMAttachment::insertAttachmentWithOwner_name_flatFileContents(action, NS("Photos"), bytes("x"));
    Ref<NSFileWrapper> sub = NSFileWrapper::initDirectoryWithFileWrappers(
        NSDictionary::dictionaryWithObject_forKey(NSFileWrapper::initRegularFileWithContents(bytes("B")), NS("b.txt")));
    Ref<NSFileWrapper> folderWrapper = NSFileWrapper::initDirectoryWithFileWrappers(NSDictionary::dictionaryWithPairs(
        {{NS("a.txt"), NSFileWrapper::initRegularFileWithContents(bytes("A"))}, {NS("sub"), sub}}));
    folderWrapper->setPreferredFilename(NS("Photos"));
    folderWrapper->setFilename(NS("Photos"));
    photos->setOriginalFileWrapper(folderWrapper);
    action->setPlainTextNote_attachments_otherAttachmentElements(
        NS("Call = first; then pay."), NSArray::arrayWithObjects({plan.get(), photos.get()}), nullptr);
    endEvent();

    controller->mailAction(action);
    auto* composer = cast<MFMailComposeViewController>(topModal());
    ASSERT_NE(composer, nullptr);
    composer->sendComposition();
    host.advance(1);
    std::vector<std::string> sent = outbox();
    ASSERT_EQ(sent.size(), 1u);
    int status = -1;
    std::vector<std::string> facts = vorn_test::runPython(ReadMessage, {sent[0]}, &status);
    std::string read;
    for (const std::string& fact : facts)
        read += fact + "\n";
    ASSERT_EQ(status, 0) << read;
    const std::string link =
        "vornix:///add?name=Pay%20rent%20%26%20bills%3F%20%40home&note=Call%20%3D%20first%3B%20then%20pay.";
    EXPECT_EQ(facts, (std::vector<std::string>{
                         "subject Pay rent & bills? @home",
                         "to None",
                         "unfilled []",
                         "hidden 3",
                         "context shown True",
                         "link " + link,
                         "name ['Pay rent & bills? @home']",
                         "note ['Call = first; then pay.']",
                         "attachment plan.txt text/plain 5",
                         "attachment Photos.zip application/zip " + facts.at(9).substr(facts.at(9).rfind(' ') + 1),
                         "entries ['Photos/a.txt', 'Photos/sub/b.txt']",
                         "b B",
                     }));
    for (const auto& entry : std::filesystem::directory_iterator(NSTemporaryDirectory()->UTF8String()))
        EXPECT_EQ(entry.path().filename().string().find("VornixAttachment"), std::string::npos) << entry.path();

    // Another copy of the application opening the link adds the same action.
    ASSERT_TRUE(controller->openURL(url(link)));
    endEvent();
    bool found = false;
    Ref<NSArray> inbox = controller->inboxTasks();
    for (const id& object : *inbox) {
        auto* task = cast<TQMTask>(object.get());
        found |= describe(task->name()) == "Pay rent & bills? @home" && describe(task->plainTextNote()) == "Call = first; then pay.";
    }
    EXPECT_TRUE(found);
}

TEST_F(ActionMail_Integration, TheEditorsMailButtonOpensTheComposerOnItsAction) {
    launchWithDatabase();
    TQMTask* action = tqm_test::insertTestTask(controller->editingContext(), "mailed", {{TQMNameKey, NS("Call the bank")}});
    endEvent();
    Ref<ActionEditor> editor = make<ActionEditor>();
    editor->setAction(action);
    editor->presentEditorAnimated(false);
    endEvent();

    editor->sendActionViaEmail(nullptr);
    passTime(1);
    auto* composer = cast<MFMailComposeViewController>(topModal());
    ASSERT_NE(composer, nullptr) << "the editor went away and nothing took its place";
    EXPECT_EQ(describe(composer->message().subject), "Call the bank");
    composer->mailComposeDelegate = nullptr;
    composer->cancelComposition();
}

TEST_F(ActionMail_Integration, MailtoLinksGoToTheComposerUnlessTheyMustGoToTheSystem) {
    launch();
    if (UIViewController* firstRun = controller->splitViewController()->modalViewController())
        firstRun->dismissModalViewControllerAnimated(false);
    Ref<Application> routing = make<Application>();
    routing->setDelegate(controller);
    const struct {
        const char* link;
        bool canSendMail;
        const char* composed;  // recipients | subject | body, or null when the system gets the link
    } cases[] = {
        {"mailto:ann%40example.com?subject=Hi%20there&body=Line%201", true, "ann@example.com | Hi there | Line 1"},
        {"mailto:bob@example.com", true, "bob@example.com |  | "},
        {"MAILTO:bob@example.com?subject=Two&subject=Three", true, "bob@example.com | Two | "},
        {"mailto:eve@example.com?subject=Hi%0D%0ABcc:%20all@example.com", true, nullptr},
        {"mailto:eve@example.com%0ABcc:%20all@example.com", true, nullptr},
        {"mailto:bob@example.com", false, nullptr},
    };
    for (const auto& c : cases) {
        UIOtherApplications::shared().clearJournal();
        MFMailComposeViewController::setCanSendMail(c.canSendMail);
        EXPECT_TRUE(routing->openURL(url(c.link))) << c.link;
        auto* composer = cast<MFMailComposeViewController>(topModal());
        if (!c.composed) {
            EXPECT_EQ(composer, nullptr) << c.link;
            EXPECT_EQ(UIOtherApplications::shared().journal().size(), 1u) << c.link;
            continue;
        }
        ASSERT_NE(composer, nullptr) << c.link;
        const MIMEMessage& message = composer->message();
        std::string recipients;
        for (const auto& to : message.toRecipients)
            recipients += describe(to);
        EXPECT_EQ(recipients + " | " + (message.subject ? describe(message.subject) : "") + " | " +
                      (message.body ? describe(message.body) : ""),
                  c.composed)
            << c.link;
        composer->mailComposeDelegate = nullptr;
        composer->cancelComposition();
        controller->splitViewController()->dismissModalViewControllerAnimated(false);
        EXPECT_EQ(topModal(), nullptr) << c.link;
    }
    // While a debug link is handled, mail links go to the system.
    MFMailComposeViewController::setCanSendMail(true);
    ASSERT_TRUE(controller->openURL(url("x-vornix-debug:nothing")));
    dismissAlerts();
    UIOtherApplications::shared().clearJournal();
    EXPECT_TRUE(routing->openURL(url("mailto:bob@example.com")));
    EXPECT_EQ(UIOtherApplications::shared().journal().size(), 1u);
}

TEST(TQMURLParser_Integration, QueryPairsAgreeWithUrllib) {
    constexpr const char* Pairs = R"(
import sys, urllib.parse
for line in sys.stdin:
    pairs = urllib.parse.parse_qsl(line.rstrip('\n'), keep_blank_values=True)
    print(' '.join('%s=%s' % (k, v if v else '<null>') for k, v in pairs))
)";
    const std::vector<std::string> queries = {
        "a&b=c&b=d", "name=Buy%20milk&note=", "q=caf%C3%A9&q=%E2%82%AC", "x=1=2&y", "k=a%2Bb%26c",
    };
    int status = -1;
    std::vector<std::string> expected = vorn_test::runPython(Pairs, queries, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(expected.size(), queries.size());
    for (size_t index = 0; index < queries.size(); ++index) {
        Ref<TQMultiValueDictionary> parameters =
            TQMURLParser::parametersFromQueryString(NSString::stringWithUTF8String(queries[index]));
        std::string line;
        Ref<NSArray> keys = parameters->allKeys();
        for (const id& key : *keys)
            for (const id& value : *parameters->arrayForKey(key.get()))
                line += (line.empty() ? "" : " ") + describe(key) + "=" + describe(value);
        EXPECT_EQ(line, expected[index]) << queries[index];
    }
    Ref<TQMultiValueDictionary> parameters = TQMURLParser::parametersFromQueryString(NS("a&b=c&b=d"));
    EXPECT_EQ(parameters->lastObjectForKey(NS("a")), NSNull::null());
    EXPECT_EQ(describe(parameters->lastObjectForKey(NS("b"))), "d");
    EXPECT_EQ(TQMURLParser::parametersFromQueryString(nullptr)->allKeys()->count(), 0u);
}

}  // namespace

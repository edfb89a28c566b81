/*
 * Drives the mail composer as a user or its owner would and checks what the delegate hears and
 * which files appear. The fixture presents the composer, and touches and typing go in as script
 * lines for the host, so they travel through the bar items and the form's fields. The last tests
 * need no composer: they check how recipient text is split and how a message is turned into bytes.
 */
#include "platform/MessageUI/MFMailComposeViewController.h"

#include <gtest/gtest.h>

#include "platform/MessageUI/MIMEMessage.h"
#include "platform/MessageUI/MailComposeForm.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/MessageUI/TestSupport/MailComposeFixture.h"

namespace {

using vorn_test::MailComposeFixture;

// Adds taps and access to the form to the shared fixture. Points are worked out in window
// coordinates at the moment of the tap, since the sheet can move between two taps.
struct MailCompose : MailComposeFixture {
    // Taps the bar item of the composer's screen whose view is at that end of the bar.
    void tapBarItem(MFMailComposeViewController* composer, bool right) {
        // Rendering comes first so that the bar has laid out its buttons before their frames are
        // read.
        render();
        UINavigationBar* bar = composer->navigationBar();
        vorn_uikit::BarButtonView* chosen = right ? bar->rightButtonView() : bar->leftButtonView();
        ASSERT_TRUE(chosen);
        const CGRect frame = chosen->convertRect_toView(chosen->bounds(), nullptr);
        const std::string point = std::to_string(CGRectGetMidX(frame)) + " " + std::to_string(CGRectGetMidY(frame));
        // Touch down and up at the same point make a tap; the half second after it lets its
        // effects run before the test goes on.
        run("touch 1 began " + point + "\ntouch 1 ended " + point + "\nadvance 0.5\n");
    }
    void tapView(UIView* view) {
        render();
        const CGRect frame = view->convertRect_toView(view->bounds(), nullptr);
        // Taps four points inside the right edge, past short text, so that typing continues after
        // what is there. A view from x 20 to 320 is tapped at 316.
        const std::string point = std::to_string(CGRectGetMaxX(frame) - 4) + " " + std::to_string(CGRectGetMidY(frame));
        run("touch 1 began " + point + "\ntouch 1 ended " + point + "\nadvance 0.5\n");
    }
    // The first responder and the keyboard are shared by the whole process, so one test's focus
    // would otherwise reach the next.
    void TearDown() override {
        UIResponder::clearFirstResponder();
        UIKeyboard::shared().reset();
    }
    static MailComposeFormView* formOf(MFMailComposeViewController* composer) {
        return cast<MailComposeFormView>(composer->topViewController()->view());
    }
};

// The cases share one container, so the file counts add up from case to case: the message sent in
// the second is still in the outbox when the third saves its draft, hence 1 and 1.
TEST_F(MailCompose, EachEndingWritesWhereItBelongsAndTellsTheDelegateOnce) {
    const struct {
        const char* name;
        std::function<void(MailCompose&, MFMailComposeViewController*)> end;
        MFMailComposeResult expected;
        size_t outbox, drafts;
    } cases[] = {
        {"Cancel tapped", [](MailCompose& t, MFMailComposeViewController* c) { t.tapBarItem(c, false); }, MFMailComposeResultCancelled, 0, 0},
        {"Send tapped", [](MailCompose& t, MFMailComposeViewController* c) { t.tapBarItem(c, true); }, MFMailComposeResultSent, 1, 0},
        {"saved by the driver", [](MailCompose&, MFMailComposeViewController* c) { c->finishWithResult(MFMailComposeResultSaved); },
         MFMailComposeResultSaved, 1, 1},
        {"failed by the driver", [](MailCompose&, MFMailComposeViewController* c) { c->finishWithResult(MFMailComposeResultFailed); },
         MFMailComposeResultFailed, 1, 1},
    };
    for (const auto& c : cases) {
        delegate.endings.clear();
        Ref<MFMailComposeViewController> composer = present();
        composer->setSubject(NS("Plans"));
        composer->setToRecipients(NSArray::arrayWithObjects({NS("ann@example.com")}).get());
        c.end(*this, composer.get());
        // A second ending must do nothing. After Cancel, for example, it would otherwise add a
        // file to the outbox and a second entry to the delegate's endings.
        composer->finishWithResult(MFMailComposeResultSent);
        ASSERT_EQ(delegate.endings.size(), 1u) << c.name;
        EXPECT_EQ(delegate.endings[0].result, c.expected) << c.name;
        // An error comes with a failed ending and with no other.
        EXPECT_EQ(delegate.endings[0].error != nullptr, c.expected == MFMailComposeResultFailed) << c.name;
        EXPECT_EQ(filesIn(MailFolder::Outbox).size(), c.outbox) << c.name;
        EXPECT_EQ(filesIn(MailFolder::Drafts).size(), c.drafts) << c.name;
        // The composer does not dismiss itself, so this holds only if the delegate did so on
        // hearing the result.
        EXPECT_FALSE(root->modalViewController()) << c.name;
    }
    // Only the Send case wrote to the outbox, so its first file is that message.
    const std::string sent = contents(NSString::stringWithUTF8String(vorn_messageui::mailFolderPath(MailFolder::Outbox)->UTF8String() +
                                                                     ("/" + filesIn(MailFolder::Outbox)[0])).get());
    EXPECT_NE(sent.find("Subject: Plans\r\n"), std::string::npos) << sent;
    EXPECT_NE(sent.find("To: ann@example.com\r\n"), std::string::npos) << sent;
}

TEST_F(MailCompose, AnOutboxThatCannotBeWrittenEndsAsFailedWithTheReason) {
    // A plain file under the folder's name keeps the outbox from being created or written into.
    std::ofstream(container.path("Outbox")) << "a file where the folder should be";
    Ref<MFMailComposeViewController> composer = present();
    composer->sendComposition();
    ASSERT_EQ(delegate.endings.size(), 1u);
    EXPECT_EQ(delegate.endings[0].result, MFMailComposeResultFailed);
    ASSERT_TRUE(delegate.endings[0].error);
    // The code follows from what was asked for, here a send; the cause from the file system is
    // carried under the underlying error key.
    EXPECT_EQ(delegate.endings[0].error->code(), MFMailComposeErrorCodeSendFailed);
    EXPECT_TRUE(delegate.endings[0].error->userInfo()->objectForKey(NSUnderlyingErrorKey));
    EXPECT_FALSE(composer->writtenPath());
}

TEST_F(MailCompose, CanSendMailFollowsTheDeviceSetting) {
    EXPECT_TRUE(MFMailComposeViewController::canSendMail());
    MFMailComposeViewController::setCanSendMail(false);
    EXPECT_FALSE(MFMailComposeViewController::canSendMail());
}

// Fills every part the form shows, including a recipient with a display name and an HTML body, and
// compares the picture with the stored one.
TEST_F(MailCompose, TheFormShowsTheMessage) {
    Ref<MFMailComposeViewController> composer = present();
    composer->setSubject(NS("Trip to the coast"));
    composer->setToRecipients(NSArray::arrayWithObjects({NS("ann@example.com"), NS("Bo <bo@example.com>")}).get());
    composer->setCcRecipients(NSArray::arrayWithObjects({NS("cy@example.com")}).get());
    composer->setMessageBody_isHTML(NS("<p>Pack the <b>tent</b> and the stove.</p>"), true);
    const char bytes[] = "PK";
    // The length of 2 leaves out the terminating zero of the array.
    composer->addAttachmentData_mimeType_fileName(NSData::dataWithBytes_length(bytes, 2).get(), NS("application/zip"),
                                                  NS("Gear list.zip"));
    composer->navigationBar()->setBarStyle(UIBarStyleBlack);
    expectGolden("mail-composer");
}

// Follows typed text from the fields to the written file. Each field starts with a value from a
// setter, or empty for Cc, and typing adds to it, so the result shows that setters and edits work
// on one message.
TEST_F(MailCompose, WhatTheUserTypesInTheFormSheetIsWhatIsSent) {
    Ref<MFMailComposeViewController> composer = present();
    composer->setSubject(NS("Plans"));
    composer->setToRecipients(NSArray::arrayWithObjects({NS("ann@example.com")}).get());
    composer->setMessageBody_isHTML(NS("<p>See you</p>"), true);
    render();
    // The composer's view sits inside the sheet's container, whose class and width show that the
    // form sheet style set in the constructor took effect.
    UIView* container = composer->view()->superview();
    EXPECT_EQ(std::string(container->objectClass()->name()), "UISheetContainerView");
    EXPECT_EQ(container->frame().size.width, UIViewController::FormSheetSize.width);

    MailComposeFormView* form = formOf(composer.get());
    tapView(form->field(MailComposeFormView::To));
    run("text \", \\\"Doe, Jo\\\" <jo@example.com>\"\n");
    tapView(form->field(MailComposeFormView::Cc));
    // The doubled comma and the trailing space leave empty pieces, which must not become
    // recipients.
    run("text \"cy@example.com,, \"\n");
    tapView(form->field(MailComposeFormView::Subject));
    run("text \" for Sunday\"\n");
    tapView(form->bodyView());
    run("text \" there\"\n");
    EXPECT_LT(container->frame().origin.y, 202) << "the sheet rose with the keyboard";
    // The screen's title follows the subject as it is typed, before anything is sent.
    EXPECT_TRUE(composer->topViewController()->title()->isEqualToString(NS("Plans for Sunday")));

    tapBarItem(composer.get(), true);
    ASSERT_EQ(delegate.endings.size(), 1u);
    EXPECT_EQ(delegate.endings[0].result, MFMailComposeResultSent);
    // Read through the path the composer reports, which also shows that the path is set after a
    // send.
    const std::string sent = contents(composer->writtenPath());
    EXPECT_NE(sent.find("Subject: Plans for Sunday\r\n"), std::string::npos) << sent;
    EXPECT_NE(sent.find("To: ann@example.com, \"Doe, Jo\" <jo@example.com>\r\n"), std::string::npos) << sent;
    EXPECT_NE(sent.find("Cc: cy@example.com\r\n"), std::string::npos) << sent;
    // The edited body, as the form showed it.
    EXPECT_NE(sent.find("Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                        "U2VlIHlvdSB0aGVyZQ==\r\n"),
              std::string::npos)
        << sent;
}

// Blank pieces are dropped and the others trimmed, so " , ," gives no recipient at all. An escaped
// quote does not close a quoted name: the comma in "hi, there" still counts as quoted.
TEST(MailComposeForm, RecipientsAreSplitAtCommasOutsideQuotesAndAngleBrackets) {
    const struct {
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {"", {}},
        {" , ,", {}},
        {"ann@example.com", {"ann@example.com"}},
        {"ann@example.com,bo@example.com , ", {"ann@example.com", "bo@example.com"}},
        {"\"Doe, Jo\" <jo@example.com>, cy@example.com", {"\"Doe, Jo\" <jo@example.com>", "cy@example.com"}},
        {"\"Say \\\"hi, there\\\"\" <s@example.com>", {"\"Say \\\"hi, there\\\"\" <s@example.com>"}},
        {"<odd,one@example.com>", {"<odd,one@example.com>"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> found;
        for (const Ref<NSString>& recipient : vorn_messageui::recipientsOfText(NSString::stringWithUTF8String(c.text).get()))
            found.push_back(recipient->UTF8String());
        EXPECT_EQ(found, c.expected) << c.text;
    }
}

// User text stays inside its own header whatever it holds.
TEST(MIMEMessage, KeepsEveryValueInsideItsHeader) {
    MIMEMessage message;
    // If the line break were copied as it is, the rest of the subject would be read as a Bcc
    // header of its own.
    message.subject = NS("Hello\r\nBcc: eve@example.com");
    message.toRecipients = {NS("ann@example.com\nX-Injected: 1"), NS("Zoë Ünal <zoe@example.com>")};
    message.body = NS("body");
    // The type and the file name come from the caller as well. The type with a line break is
    // expected to give way to application/octet-stream, and the name to lose its folders.
    message.attachments.push_back({NSData::data(), NS("text/plain\r\nX-Injected: 2"), NS("../../etc/pass\"wd\r\n")});
    // Fixed at the epoch so that the Date header can be checked word for word.
    message.date = NSDate::dateWithTimeIntervalSince1970(0);
    const std::string bytes = vorn_messageui::messageBytes(message);
    // Most of these begin with a line break because the words themselves may remain inside a
    // value; what must not happen is that they start a line.
    for (const char* forbidden : {"\r\nBcc:", "\r\nX-Injected", "\nX-Injected", "\r\r", "\n\n", "etc/"})
        EXPECT_EQ(bytes.find(forbidden), std::string::npos) << forbidden << " in\n" << bytes;
    // Every line ends in CRLF and no header line is longer than a folded header may be.
    size_t start = 0;
    // Steps from one CRLF to the next. Text after the last CRLF would make the search fail, so the
    // final line must be ended too.
    while (start < bytes.size()) {
        const size_t end = bytes.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        // The length leaves out the CRLF, as the limit of 78 characters in the mail format does.
        EXPECT_LE(end - start, 78u) << bytes.substr(start, end - start);
        // A lone line feed would pass the CRLF search unnoticed, so it is looked for within each
        // line.
        EXPECT_EQ(bytes.substr(start, end - start).find('\n'), std::string::npos);
        start = end + 2;
    }
    EXPECT_NE(bytes.find("Content-Type: application/octet-stream"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("Date: Thu, 01 Jan 1970 00:00:00 +0000\r\n"), std::string::npos);
}

// Both kinds of slash part folders, and only the last piece counts: "a/b/" ends in an empty piece
// and falls back to "attachment", as ".." and null do. A line break turns into a space, and spaces
// are trimmed at the ends only, so "café .txt" keeps its inner one.
TEST(MIMEMessage, ReducesAttachmentNamesToAPlainFileName) {
    const struct {
        NSString* given;
        const char* expected;
    } cases[] = {
        {NS("report.pdf"), "report.pdf"},           {NS("/etc/passwd"), "passwd"},
        {NS("..\\..\\boot.ini"), "boot.ini"},       {NS("a/b/"), "attachment"},
        {NS(".."), "attachment"},                   {nullptr, "attachment"},
        {NS("line\nbreak.txt"), "line break.txt"}, {NS(" café .txt "), "café .txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vorn_messageui::plainFileName(c.given), c.expected) << (c.given ? c.given->UTF8String() : "null");
}

}  // namespace

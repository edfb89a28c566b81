// What the composer sends, read by Python's own mail parser.
#include <gtest/gtest.h>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/MessageUI/TestSupport/MailComposeFixture.h"

namespace {

// Prints, for the message file given, each header and each part's type, file name and text (a
// zip part: the names in the archive).
constexpr const char* Reader = R"(
import email, email.policy, io, sys, zipfile
with open(sys.argv[1], 'rb') as f:
    message = email.message_from_binary_file(f, policy=email.policy.default)
for name in ('Subject', 'To', 'Cc', 'Bcc', 'X-Injected'):
    print(name, '=', repr(str(message[name])) if message[name] is not None else None)
print('defects', [type(d).__name__ for part in message.walk() for d in part.defects])
for part in message.walk():
    if part.is_multipart():
        continue
    payload = part.get_payload(decode=True)
    if part.get_content_type() == 'application/zip':
        print(part.get_content_type(), repr(part.get_filename()), sorted(zipfile.ZipFile(io.BytesIO(payload)).namelist()))
    elif part.get_filename():
        print(part.get_content_type(), repr(part.get_filename()), len(payload))
    else:
        print(part.get_content_type(), repr(part.get_content()))
)";

// Checks the written file through a separate parser, so a mistake in the writer cannot be hidden
// by the same mistake in a reader of our own.
struct MailOutbox_Integration : vorn_test::MailComposeFixture {
    std::string read(NSString* path) {
        // The stream is a temporary, destroyed at the end of the statement. That flushes and
        // closes the script before Python starts on it.
        std::ofstream(container.path("reader.py")) << Reader;
        return vorn_test::commandOutput("/usr/bin/python3 " + container.path("reader.py") + " '" + path->UTF8String() + "'");
    }
};

// Covers the ways a value can be written: encoded words, a name with a plain address, quoted and
// percent-encoded file names, and base64 bodies. An empty defects list shows that the parser found
// the structure sound.
TEST_F(MailOutbox_Integration, PythonReadsHeadersBodyAndAttachmentsAsWritten) {
    // The tent is archived before the stove, but the reader sorts the names, so the expected text
    // lists the stove first.
    vorn_test::commandOutput("/usr/bin/python3 -c \"import zipfile; z = zipfile.ZipFile('" + container.path("gear.zip") +
                             "', 'w'); z.writestr('Gear/tent.txt', 'tent'); z.writestr('Gear/stove.txt', 'stove'); z.close()\"");
    Ref<NSData> zip = NSData::dataWithContentsOfFile(NSString::stringWithUTF8String(container.path("gear.zip")).get());
    ASSERT_TRUE(zip);

    Ref<MFMailComposeViewController> composer = present();
    // 86 bytes of UTF-8, so two encoded words of 45 and 41 bytes. The cut falls inside "whole",
    // and the word comes back unbroken just because the space between encoded words is dropped.
    composer->setSubject(NS("Réunion à Zürich — the plans for the whole long weekend trip, 東京 included ☃"));
    composer->setToRecipients(NSArray::arrayWithObjects({NS("ann@example.com"), NS("Zoë Ünal <zoe@example.com>")}).get());
    composer->setCcRecipients(NSArray::arrayWithObjects({NS("cy@example.com")}).get());
    composer->setBccRecipients(NSArray::arrayWithObjects({NS("dee@example.com")}).get());
    composer->setMessageBody_isHTML(NS("<p>Pack the <b>tent</b> — and the stove.</p>"), true);
    composer->addAttachmentData_mimeType_fileName(zip.get(), NS("application/zip"), NS("Gear.zip"));
    // Loses its folders in plainFileName. The accent and the quotes then rule out a quoted
    // parameter, so this name takes the percent-encoded form.
    composer->addAttachmentData_mimeType_fileName(NSData::dataWithBytes_length("abc", 3).get(), NS("text/plain"),
                                                  NS("../../Notes/Café \"menu\".txt"));
    composer->sendComposition();
    // Fatal, because read uses the path without a null check.
    ASSERT_TRUE(composer->writtenPath());
    EXPECT_EQ(read(composer->writtenPath()),
              "Subject = 'Réunion à Zürich — the plans for the whole long weekend trip, 東京 included ☃'\n"
              "To = 'ann@example.com, Zoë Ünal <zoe@example.com>'\n"
              "Cc = 'cy@example.com'\n"
              "Bcc = 'dee@example.com'\n"
              "X-Injected = None\n"
              "defects []\n"
              "text/html '<p>Pack the <b>tent</b> — and the stove.</p>'\n"
              "application/zip 'Gear.zip' ['Gear/stove.txt', 'Gear/tent.txt']\n"
              "text/plain 'Café \"menu\".txt' 3\n");
}

// Each value here tries to start a header named X-Injected, which the reader asks for by name and
// must not find.
TEST_F(MailOutbox_Integration, LineBreaksInUserTextMakeNoHeaders) {
    Ref<MFMailComposeViewController> composer = present();
    composer->setSubject(NS("Hello\r\nX-Injected: subject"));
    // The line feed becomes one space, so the extra text stays on the To line and the parser still
    // reports just the address.
    composer->setToRecipients(NSArray::arrayWithObjects({NS("ann@example.com\nX-Injected: to")}).get());
    // The body keeps its line break: it travels as base64, where a CR LF cannot be taken for the
    // end of a line.
    composer->setMessageBody_isHTML(NS("plain\r\ntext"), false);
    // The line feed makes the type invalid, so the generic type is expected. The file name is
    // kept, with two spaces for its CR LF, and the empty data gives a length of 0.
    composer->addAttachmentData_mimeType_fileName(NSData::data().get(), NS("text/plain\nX-Injected: type"),
                                                  NS("a\r\nX-Injected: name.txt"));
    composer->sendComposition();
    ASSERT_TRUE(composer->writtenPath());
    EXPECT_EQ(read(composer->writtenPath()),
              "Subject = 'Hello  X-Injected: subject'\n"
              "To = 'ann@example.com'\n"
              "Cc = None\n"
              "Bcc = None\n"
              "X-Injected = None\n"
              "defects []\n"
              "text/plain 'plain\\r\\ntext'\n"
              "application/octet-stream 'a  X-Injected: name.txt' 0\n");
}

}  // namespace

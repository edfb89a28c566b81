// The picker's mail as another mail program reads it: messages sent from the outbox, parsed by
// Python's own mail parser, a zipped package opened by its zipfile module.
#include <gtest/gtest.h>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "ui-library/iPad/TestSupport/ExportPickerFixture.h"

namespace vorn_test {
namespace {

// Prints, for the message file given, its subject and each part: its type, file name and text
// (a message with attachments only has an empty text part);
// for a zip, whether every entry holds the bytes of the file of that name (below the package's
// own folder) in the folder given second, by SHA-256.
constexpr const char* Reader = R"(
import email, email.policy, hashlib, io, os, sys, zipfile
with open(sys.argv[1], 'rb') as f:
    message = email.message_from_binary_file(f, policy=email.policy.default)
print('Subject', repr(str(message['Subject'])))
for part in message.walk():
    if part.is_multipart():
        continue
    payload = part.get_payload(decode=True)
    if part.get_content_type() == 'application/zip':
        archive = zipfile.ZipFile(io.BytesIO(payload))
        entries = [i for i in archive.infolist() if not i.is_dir()]
        equal = all(hashlib.sha256(archive.read(i)).hexdigest() ==
                    hashlib.sha256(open(os.path.join(sys.argv[2], i.filename.split('/', 1)[1]), 'rb').read()).hexdigest()
                    for i in entries)
        print(part.get_content_type(), repr(part.get_filename()), sorted(i.filename for i in entries), 'equal' if equal else 'DIFFERENT')
    elif part.get_filename():
        print(part.get_content_type(), repr(part.get_filename()), len(payload))
    else:
        print(part.get_content_type(), repr(part.get_content()))
)";

class PickerMail_Integration : public ExportPickerFixture {
protected:
    // Sends what the picker composed and answers Python's reading of the message.
    std::string sendAndRead() {
        MFMailComposeViewController* mail = composer();
        EXPECT_NE(mail, nullptr);
        if (!mail)
            return "";
        mail->finishWithResult(MFMailComposeResultSent);
        std::string path = mail->writtenPath() ? mail->writtenPath()->UTF8String() : "";
        settle();
        picker->setEditing_animated(true, false);
        selected()->setSelected(true);
        std::ofstream(package.path("reader.py")) << Reader;
        return commandOutput("/usr/bin/python3 " + package.path("reader.py") + " '" + path + "' '" + package.path("files") + "'");
    }
    Ref<NSFileWrapper> packageFile(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(package.path("files"));
        std::ofstream(package.path("files/" + name), std::ios::binary) << bytes;
        return fileWrapper(name, bytes);
    }

    TemporaryFolder package{"picker-mail"};
};

TEST_F(PickerMail_Integration, PythonReadsBodiesAttachmentsAndZippedPackages) {
    showPickerWithSelectedDocument("Grüße aus Zürich\n");
    const std::string binary("\x00\x01\xff\xfe zip me \x89PNG", 16);
    const struct {
        const char* what;
        std::function<void()> send;
        std::string read;
    } cases[] = {
        {"one HTML page as the body",
         [&] {
             picker->sendEmailWithFileWrapper_forExportType(folderWrapper("Notes", {packageFile("index.html", "<p>Grüße</p>")}).get(),
                                                            NS("public.html"));
         },
         "Subject 'Notes'\ntext/html '<p>Grüße</p>'\n"},
        {"a package zipped",
         [&] {
             picker->sendEmailWithFileWrapper_forExportType(
                 folderWrapper("Notes.pkg", {packageFile("a.txt", "first"), packageFile("b.bin", binary)}).get(),
                 NS("com.example.package"));
         },
         "Subject 'Notes'\ntext/plain ''\napplication/zip 'Notes.pkg.zip' ['Notes.pkg/a.txt', 'Notes.pkg/b.bin'] equal\n"},
        {"plain text as the body",
         [&] { picker->sendEmailWithFileWrapper_forExportType(packageFile("Notes.txt", "Grüße").get(), NS("public.plain-text")); },
         "Subject 'Notes'\ntext/plain 'Grüße'\n"},
        {"text that is not UTF-8 as an attachment",
         [&] { picker->sendEmailWithFileWrapper_forExportType(packageFile("Notes.txt", "Gr\xfc\xdf").get(), NS("public.plain-text")); },
         "Subject 'Notes'\ntext/plain ''\ntext/plain 'Notes.txt' 4\n"},
        {"the document's own file", [&] { picker->emailDocument(nullptr); }, "Subject 'Notes'\ntext/plain ''\ntext/plain 'Notes.txt' 20\n"},
    };
    for (const auto& c : cases) {
        c.send();
        EXPECT_EQ(sendAndRead(), c.read) << c.what;
    }
}

}  // namespace
}  // namespace vorn_test

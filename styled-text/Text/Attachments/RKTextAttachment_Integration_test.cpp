// Outside checks of attachments: sound files made by sox are audio to Python's mimetypes and to
// xdg-mime as they are to the audio attachments, and Python's urllib reads the same host and
// last path component behind the pretty titles of URLs.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/TestSupport/PythonOracle.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "styled-text/Text/Attachments/RKAudioTextAttachment.h"
#include "styled-text/Text/TestSupport/TestAttachmentOwner.h"

using namespace style_test;

namespace {

struct TemporaryFolder {
    std::filesystem::path path = [] {
        char pattern[] = "/tmp/vornix-attachments-XXXXXX";
        return std::filesystem::path(mkdtemp(pattern));
    }();
    ~TemporaryFolder() { std::filesystem::remove_all(path); }
};

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

Ref<NSFileWrapper> wrapperOf(const std::filesystem::path& path) {
    Ref<NSFileWrapper> wrapper = NSFileWrapper::initWithURL_options_error(
        NSURL::fileURLWithPath(NSString::stringWithUTF8String(path.string())), 0, nullptr);
    wrapper->setPreferredFilename(NSString::stringWithUTF8String(path.filename().string()));
    return wrapper;
}

TEST(RKAudioTextAttachment_Integration, AcceptsWhatOtherToolsCallAudioAndPlaysTheRecordingFormat) {
    TemporaryFolder folder;
    TestAttachmentOwner owner;
    const char* sounds[] = {"tone.wav", "tone.aiff", "tone.flac", "tone.caf"};
    std::vector<std::string> names;
    for (const char* name : sounds) {
        std::filesystem::path file = folder.path / name;
        vorn_test::commandOutput("sox -q -n -r 8000 -c 1 -b 16 '" + file.string() + "' synth 0.05 sine 440");
        names.push_back(file.string());
    }
    std::filesystem::path notes = folder.path / "notes.txt";
    FILE* text = fopen(notes.c_str(), "w");
    fputs("not a sound\n", text);
    fclose(text);
    names.push_back(notes.string());

    // Python's table does not know the recording format, nor does xdg-mime: those two say
    // nothing of it.
    std::vector<std::string> python = vorn_test::runPython(R"PY(
import mimetypes, sys
for line in sys.stdin:
    print(mimetypes.guess_type(line.strip())[0] or '')
)PY",
                                                           names);
    ASSERT_EQ(python.size(), names.size());
    for (size_t index = 0; index < names.size(); ++index) {
        const std::string& name = names[index];
        std::string sniffed = trimmed(vorn_test::commandOutput("xdg-mime query filetype '" + name + "'"));
        bool accepted = RKAudioTextAttachment::isAudioPath(NSString::stringWithUTF8String(name));
        if (!python[index].empty())
            EXPECT_EQ(accepted, python[index].starts_with("audio/")) << name << " " << python[index];
        if (sniffed != "application/octet-stream")
            EXPECT_EQ(accepted, sniffed.starts_with("audio/")) << name << " " << sniffed;
        Ref<RKAudioTextAttachment> attachment = RKAudioTextAttachment::initWithFileWrapper_externalURL_owner_name(
            wrapperOf(name), nullptr, &owner, nullptr);
        EXPECT_EQ(attachment != nullptr, accepted) << name;
    }

    Ref<RKAudioTextAttachment> recording = RKAudioTextAttachment::initWithFileWrapper_externalURL_owner_name(
        wrapperOf(folder.path / "tone.caf"), nullptr, &owner, nullptr);
    Ref<NSError> error;
    Ref<AVAudioPlayer> player = recording->playerWithError(&error);
    ASSERT_TRUE(player) << (error ? error->description()->UTF8String() : "");
    EXPECT_NEAR(player->duration(), 0.05, 0.01);

    // A text file named as a sound gets no player.
    Ref<NSFileWrapper> disguised = wrapperOf(notes);
    disguised->setPreferredFilename(NS("notes.caf"));
    Ref<RKAudioTextAttachment> fake =
        RKAudioTextAttachment::initWithFileWrapper_externalURL_owner_name(disguised, nullptr, &owner, nullptr);
    ASSERT_TRUE(fake);
    error = nullptr;
    EXPECT_EQ(fake->playerWithError(&error), nullptr);
    EXPECT_TRUE(error);
}

TEST(RKTextAttachment_Integration, PrettyTitlesAgreeWithPythonsReadingOfTheURL) {
    std::vector<std::string> urls = {
        "http://www.example.com/docs/report.pdf", "https://example.org/a/b/c.html?x=1#top", "http://example.org/",
        "http://localhost/notes/todo.txt",       "ftp://files.example.net/pub/",          "file:///Users/me/Plan.key",
        "file:///",                              "https://example.com/caf%C3%A9.txt",
    };
    // The rules from the outside: the host unless it is localhost, the last path component
    // unless it is empty or "/", joined by an em dash; "/" when there is neither.
    std::vector<std::string> python = vorn_test::runPython(R"PY(
import posixpath, sys, urllib.parse
for line in sys.stdin:
    parts = urllib.parse.urlsplit(line.strip())
    host = parts.hostname or ''
    if host == 'localhost':
        host = ''
    path = urllib.parse.unquote(parts.path)
    last = posixpath.basename(path.rstrip('/')) if path.strip('/') else ''
    if not host and not last:
        print('/')
    else:
        print('\u2014'.join(p for p in (host, last) if p))
)PY",
                                                           urls);
    ASSERT_EQ(python.size(), urls.size());
    for (size_t index = 0; index < urls.size(); ++index)
        EXPECT_EQ(utf8Of(prettyTitle(NSURL::URLWithString(NSString::stringWithUTF8String(urls[index])))), python[index])
            << urls[index];
}

}  // namespace

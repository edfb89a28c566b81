#pragma once
// The document side of attachments for the tests: it records which attachments it tracks, lends
// an undo manager that groups by hand, names the folder beside which attachment files lie, and
// offers a variable manager and a base style for variable text.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/Foundation/NSUndoManager.h"
#include "styled-text/Style/RKStyle.h"
#include "styled-text/Text/Attachments/RKTextAttachment.h"
#include "styled-text/Text/Variables/RKVariableManager.h"

namespace style_test {

class TestAttachmentOwner : public RKTextAttachmentOwner {
public:
    explicit TestAttachmentOwner(NSUndoManager* undo = nullptr) : undo(undo) {}

    Ref<NSUndoManager> undo;
    Ref<NSString> folder = NS("/tmp");
    Ref<RKVariableManager> variables = make<RKVariableManager>();
    Ref<RKStyle> baseStyle;
    std::vector<RKTextAttachment*> tracked;
    std::vector<RKTextAttachment*> closedLinkBacks;
    bool closesLinkBacks = false;

    void addTextAttachment(RKTextAttachment* attachment) override { tracked.push_back(attachment); }
    void removeTextAttachment(RKTextAttachment* attachment) override { std::erase(tracked, attachment); }
    NSUndoManager* undoManager() override { return undo; }
    Ref<NSString> containingPathForAttachment(RKTextAttachment*) override { return folder; }
    bool respondsToCloseLinkBack() const override { return closesLinkBacks; }
    void closeLinkBackForAttachment(RKTextAttachment* attachment) override { closedLinkBacks.push_back(attachment); }
    RKVariableManager* variableManagerForAttachment(RKTextAttachment*) override { return variables; }
    RKStyle* baseStyleForAttachment(RKTextAttachment*) override { return baseStyle; }
    bool tracks(RKTextAttachment* attachment) const {
        return std::find(tracked.begin(), tracked.end(), attachment) != tracked.end();
    }

    // Runs the change as one undo step of its own.
    template <typename Change>
    void step(Change&& change) {
        undo->beginUndoGrouping();
        change();
        undo->endUndoGrouping();
    }
};

inline Ref<NSFileWrapper> fileNamed(const char* name, std::string_view contents = "bytes") {
    Ref<NSFileWrapper> wrapper =
        NSFileWrapper::initRegularFileWithContents(NSData::dataWithBytes_length(contents.data(), NSUInteger(contents.size())));
    wrapper->setFilename(NSString::stringWithUTF8String(name));
    wrapper->setPreferredFilename(NSString::stringWithUTF8String(name));
    return wrapper;
}

inline std::string utf8Of(NSString* string) { return string ? string->UTF8String() : "<null>"; }

}  // namespace style_test

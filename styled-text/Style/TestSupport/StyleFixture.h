#pragma once
// A style context with its own undo manager for the style tests, invalidated at the end so the
// named styles let go of it; a listener that records what it hears; and helpers for XML.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/TestSupport/XMLTestSupport.h"
#include "foundation/XML/TQXMLCursor.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUndoManager.h"
#include "styled-text/Style/RKNamedStyleList.h"
#include "styled-text/Style/RKStyleAttributeRegistry.h"
#include "styled-text/Style/RKStyleChange.h"
#include "styled-text/Style/RKStyleContext.h"

namespace style_test {

struct StyleFixture {
    Ref<NSUndoManager> undo = makeUndoManager();
    Ref<RKStyleContext> context = RKStyleContext::contextWithUndoManager(undo, nullptr, nullptr, nullptr, nullptr);

    ~StyleFixture() { context->invalidate(); }
    RKNamedStyleList* list() const { return context->namedStyleList(); }
    Ref<RKStyle> style(NSArray* cascade = nullptr) const { return RKStyle::styleWithContext(context, cascade); }
    // Named styles in list order, so their display orders ascend.
    Ref<RKNamedStyle> named(const char* name) const {
        return list()->addNamedStyle(NSString::stringWithUTF8String(name));
    }
    void undoLast() { undo->undo(); }
    // Runs the edit as one undo step of its own.
    void step(const std::function<void()>& edit) {
        while (undo->groupingLevel() > 0)
            undo->endUndoGrouping();
        undo->beginUndoGrouping();
        edit();
        undo->endUndoGrouping();
    }

    static Ref<NSUndoManager> makeUndoManager() { return make<NSUndoManager>(); }
};

inline Ref<NSNumber> number(double value) { return NSNumber::numberWithDouble(value); }

inline double numberValue(NSObject* value) { return cast<NSNumber>(value)->doubleValue(); }

inline std::string nameOf(RKStyle* style) {
    NSString* name = style->selectionRelativeName();
    return name ? name->UTF8String() : "?";
}

class RecordingListener : public NSObject, public RKStyleListener {
public:
    std::vector<std::string> events;
    std::vector<Ref<RKStyleChange>> changes;
    std::function<void(RKStyle*, uint32_t)> onWill;
    std::function<void(RKStyle*)> onDid;

    void style_willChange(RKStyle* style, uint32_t kind) override {
        events.push_back("will " + nameOf(style) + " " + std::to_string(kind));
        if (onWill)
            onWill(style, kind);
    }
    void style_didChange(RKStyle* style, RKStyleChange* change) override {
        events.push_back("did " + nameOf(style));
        changes.push_back(change);
        if (onDid)
            onDid(style);
    }
    NSObject* listenerObject() override { return this; }
};

// The keys of a change's entries, in entry order.
inline std::vector<std::string> changedKeys(RKStyleChange* change) {
    std::vector<std::string> keys;
    for (const _RKStyleChangeEntry& entry : change->entries())
        keys.push_back(entry.key->UTF8String());
    return keys;
}

inline std::string reasonOf(const std::function<void()>& block) {
    try {
        block();
    } catch (const NSException& exception) {
        return exception.reason()->UTF8String();
    }
    return "";
}

// What the block writes to the log.
inline std::string logOf(const std::function<void()>& block) {
    testing::internal::CaptureStderr();
    block();
    return testing::internal::GetCapturedStderr();
}

inline Ref<TQXMLDocument> newDocument(const char* root = "r") {
    auto document = make<TQXMLDocument>();
    EXPECT_TRUE(document->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
        NSString::stringWithUTF8String(root), nullptr, nullptr, nullptr, NSUTF8StringEncoding, nullptr));
    return document;
}

inline std::string fragmentOf(TQXMLDocument* document) {
    Ref<NSData> data = document->xmlDataAsFragment(nullptr);
    return std::string(reinterpret_cast<const char*>(data->bytes()), data->length());
}

}  // namespace style_test

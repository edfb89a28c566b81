/*
 * Answers what an object tells assistive technology and dumps a hierarchy as text. Each getter
 * prefers a value that was set and otherwise asks a virtual default hook, so a control changes its
 * defaults without touching stored state. The dump goes through those same getters:
 * accessibilityTree starts a recursion that writes an element as one line and stops there, and
 * otherwise descends into container elements or subviews. Posted notifications take a separate
 * path into one journal shared by the whole process.
 */
#include "platform/UIKit/UIAccessibility.h"

#include <sstream>

#include "platform/UIKit/UIView.h"

// The class macro supplies the runtime class whose name the dump prints for such an element.
VORN_DEFINE_CLASS(UIAccessibilityElement, NSObject)

UIAccessibility::~UIAccessibility() = default;

// _isElement has three states: -1 means nothing was set and the default hook decides, while 0 and
// 1 are explicit answers that override it.
bool UIAccessibility::isAccessibilityElement() const {
    return _isElement < 0 ? defaultIsAccessibilityElement() : _isElement == 1;
}

// Null stands for "not set", so setting a null label brings the default back.
Ref<NSString> UIAccessibility::accessibilityLabel() const { return _label ? _label : defaultAccessibilityLabel(); }

Ref<NSString> UIAccessibility::accessibilityValue() const { return _value ? _value : defaultAccessibilityValue(); }

// A separate flag is needed because zero is a valid answer: setting UIAccessibilityTraitNone must
// override a default such as the button trait.
UIAccessibilityTraits UIAccessibility::accessibilityTraits() const {
    return _traitsSet ? _traits : defaultAccessibilityTraits();
}

// As with traits, the flag lets an explicitly set zero rectangle win over the default frame.
CGRect UIAccessibility::accessibilityFrame() const { return _frameSet ? _frame : defaultAccessibilityFrame(); }

NSInteger UIAccessibility::accessibilityElementCount() const {
    return _elements ? static_cast<NSInteger>(_elements->count()) : 0;
}

NSObject* UIAccessibility::accessibilityElementAtIndex(NSInteger index) const {
    // The sign is tested before the cast to unsigned. With three elements, indexes 0 to 2 are
    // answered, and -1 or 3 gives null.
    if (!_elements || index < 0 || static_cast<NSUInteger>(index) >= _elements->count())
        return nullptr;
    return _elements->objectAtIndex(static_cast<NSUInteger>(index));
}

// Elements are compared by pointer, not by equality, and for an element listed twice the first
// position is returned.
NSInteger UIAccessibility::indexOfAccessibilityElement(NSObject* element) const {
    if (_elements)
        for (NSUInteger i = 0; i < _elements->count(); ++i)
            if (_elements->objectAtIndex(i) == element)
                return static_cast<NSInteger>(i);
    return NSNotFound;
}

// The journal entry holds the argument through a Ref, so the object lives at least as long as its
// entry.
void UIAccessibilityPostNotification(UIAccessibilityNotifications notification, NSObject* argument) {
    vorn_uikit::accessibilityJournal().push_back({notification, argument});
}

bool UIAccessibilityIsVoiceOverRunning() { return false; }

namespace vorn_uikit {

// Returns the journal itself and not a copy, so a caller can clear it between checks. It is
// created on first use.
std::vector<AccessibilityPost>& accessibilityJournal() {
    static std::vector<AccessibilityPost> journal;
    return journal;
}

namespace {

// Joins the names of the set bits with commas, in table order: 9 is 1 + 8 and gives
// "button,selected". A bit without an entry in the table adds nothing.
std::string traitNames(UIAccessibilityTraits traits) {
    static const std::pair<UIAccessibilityTraits, const char*> names[] = {
        {UIAccessibilityTraitButton, "button"},         {UIAccessibilityTraitLink, "link"},
        {UIAccessibilityTraitImage, "image"},           {UIAccessibilityTraitSelected, "selected"},
        {UIAccessibilityTraitPlaysSound, "plays sound"}, {UIAccessibilityTraitKeyboardKey, "keyboard key"},
        {UIAccessibilityTraitStaticText, "static text"}, {UIAccessibilityTraitSummaryElement, "summary"},
        {UIAccessibilityTraitNotEnabled, "not enabled"}, {UIAccessibilityTraitUpdatesFrequently, "updates frequently"},
        {UIAccessibilityTraitSearchField, "search field"}, {UIAccessibilityTraitStartsMediaSession, "starts media"},
        {UIAccessibilityTraitAdjustable, "adjustable"},   {UIAccessibilityTraitAllowsDirectInteraction, "direct"},
        {UIAccessibilityTraitCausesPageTurn, "page turn"}, {UIAccessibilityTraitHeader, "header"}};
    std::string text;
    for (const auto& [bit, name] : names)
        if (traits & bit)
            text += (text.empty() ? "" : ",") + std::string(name);
    return text;
}

// UIAccessibility does not derive from NSObject, so this is a cast sideways that needs the runtime
// type. It gives null for an object without the accessibility side.
UIAccessibility* accessibilityOf(NSObject* object) { return dynamic_cast<UIAccessibility*>(object); }

// Appends lines depth first, so the reading order is the order in which elements or subviews are
// listed. A hidden view ends its whole branch, including any container elements it holds.
void describe(NSObject* object, int depth, std::vector<std::string>& lines) {
    UIAccessibility* item = accessibilityOf(object);
    auto* view = cast<UIView>(object);
    if (!item || (view && view->isHidden()))
        return;
    // An element is a leaf: whatever it contains is not visited, because its own line speaks for
    // it.
    if (item->isAccessibilityElement()) {
        std::ostringstream line;
        line << std::string(size_t(depth) * 2, ' ') << object->objectClass()->name();
        // Absent parts are left out of the line entirely, which keeps it to what was set or
        // defaulted.
        if (Ref<NSString> label = item->accessibilityLabel())
            line << " label \"" << label->UTF8String() << "\"";
        if (Ref<NSString> value = item->accessibilityValue())
            line << " value \"" << value->UTF8String() << "\"";
        if (Ref<NSString> hint = item->accessibilityHint())
            line << " hint \"" << hint->UTF8String() << "\"";
        if (UIAccessibilityTraits traits = item->accessibilityTraits())
            line << " traits " << traitNames(traits);
        const CGRect frame = item->accessibilityFrame();
        line << " frame " << frame.origin.x << "," << frame.origin.y << " " << frame.size.width << "x"
             << frame.size.height;
        lines.push_back(line.str());
        return;
    }
    // Reached by objects that are not elements themselves; everything beneath them is dropped.
    if (item->accessibilityElementsHidden())
        return;
    // Asked through the virtual methods, so a container may compute its elements instead of
    // storing an array. Any count above zero replaces the subviews.
    const NSInteger count = item->accessibilityElementCount();
    if (count > 0) {
        lines.push_back(std::string(size_t(depth) * 2, ' ') + object->objectClass()->name() + " container");
        for (NSInteger i = 0; i < count; ++i)
            describe(item->accessibilityElementAtIndex(i), depth + 1, lines);
        return;
    }
    // A plain view writes no line, so its subviews keep the same depth; a container does write
    // one, and its elements go one level (two spaces) deeper.
    if (view) {
        Ref<NSArray> subviews = view->subviews();
        for (NSObject* subview : *subviews)
            describe(subview, depth, lines);
    }
}

}  // namespace

std::vector<std::string> accessibilityTree(NSObject* root) {
    std::vector<std::string> lines;
    describe(root, 0, lines);
    return lines;
}

}  // namespace vorn_uikit

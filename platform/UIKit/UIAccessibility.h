#pragma once
// What assistive technology would read: whether an object is an element of its own, its label,
// hint, value and traits (the platform's bits), its frame on the screen, and for a container the
// elements it holds instead of its subviews. Views and UIAccessibilityElement answer it; the
// standard controls fill in their defaults (a label's text, a button's title, a field's text
// unless it is secure). There is no screen reader: the tree can be dumped as text, and posted
// notifications are kept in a journal, for tests.
#include <string>
#include <vector>

#include "platform/Foundation/CGGeometry.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSString.h"

using UIAccessibilityTraits = uint64_t;

// The platform's bits.
inline constexpr UIAccessibilityTraits UIAccessibilityTraitNone = 0;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitButton = 1 << 0;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitLink = 1 << 1;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitImage = 1 << 2;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitSelected = 1 << 3;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitPlaysSound = 1 << 4;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitKeyboardKey = 1 << 5;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitStaticText = 1 << 6;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitSummaryElement = 1 << 7;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitNotEnabled = 1 << 8;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitUpdatesFrequently = 1 << 9;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitSearchField = 1 << 10;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitStartsMediaSession = 1 << 11;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitAdjustable = 1 << 12;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitAllowsDirectInteraction = 1 << 13;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitCausesPageTurn = 1 << 14;
inline constexpr UIAccessibilityTraits UIAccessibilityTraitHeader = 1 << 16;

using UIAccessibilityNotifications = uint32_t;
inline constexpr UIAccessibilityNotifications UIAccessibilityScreenChangedNotification = 1000;
inline constexpr UIAccessibilityNotifications UIAccessibilityLayoutChangedNotification = 1001;
inline constexpr UIAccessibilityNotifications UIAccessibilityAnnouncementNotification = 1008;
inline constexpr UIAccessibilityNotifications UIAccessibilityPageScrolledNotification = 1009;

class UIAccessibility {
public:
    virtual ~UIAccessibility();

    // Each answers what was set, or the object's default.
    virtual bool isAccessibilityElement() const;
    void setIsAccessibilityElement(bool element) { _isElement = element ? 1 : 0; }
    virtual Ref<NSString> accessibilityLabel() const;
    void setAccessibilityLabel(NSString* label) { _label = label; }
    virtual Ref<NSString> accessibilityHint() const { return _hint; }
    void setAccessibilityHint(NSString* hint) { _hint = hint; }
    virtual Ref<NSString> accessibilityValue() const;
    void setAccessibilityValue(NSString* value) { _value = value; }
    virtual UIAccessibilityTraits accessibilityTraits() const;
    void setAccessibilityTraits(UIAccessibilityTraits traits) { _traits = traits; _traitsSet = true; }
    // In screen coordinates.
    virtual CGRect accessibilityFrame() const;
    void setAccessibilityFrame(CGRect frame) { _frame = frame; _frameSet = true; }
    bool accessibilityElementsHidden() const { return _elementsHidden; }
    void setAccessibilityElementsHidden(bool hidden) { _elementsHidden = hidden; }
    bool accessibilityViewIsModal() const { return _viewIsModal; }
    void setAccessibilityViewIsModal(bool modal) { _viewIsModal = modal; }

    // A container: the elements it holds, in reading order. By default, those set.
    virtual NSInteger accessibilityElementCount() const;
    virtual NSObject* accessibilityElementAtIndex(NSInteger index) const;
    // NSNotFound for an element it does not hold.
    virtual NSInteger indexOfAccessibilityElement(NSObject* element) const;
    NSArray* accessibilityElements() const { return _elements.get(); }
    void setAccessibilityElements(NSArray* elements) { _elements = elements; }

protected:
    virtual bool defaultIsAccessibilityElement() const { return false; }
    virtual Ref<NSString> defaultAccessibilityLabel() const { return nullptr; }
    virtual Ref<NSString> defaultAccessibilityValue() const { return nullptr; }
    virtual UIAccessibilityTraits defaultAccessibilityTraits() const { return UIAccessibilityTraitNone; }
    virtual CGRect defaultAccessibilityFrame() const { return CGRectZero; }

private:
    int _isElement = -1;
    Ref<NSString> _label;
    Ref<NSString> _hint;
    Ref<NSString> _value;
    UIAccessibilityTraits _traits = UIAccessibilityTraitNone;
    bool _traitsSet = false;
    CGRect _frame{};
    bool _frameSet = false;
    bool _elementsHidden = false;
    bool _viewIsModal = false;
    Ref<NSArray> _elements;
};

// An element that is no view: a part of a view that draws several things, held by its container.
class UIAccessibilityElement : public NSObject, public UIAccessibility {
    VORN_DECLARE_CLASS(UIAccessibilityElement)
public:
    UIAccessibilityElement() = default;
    // The container is not held; it holds its elements.
    explicit UIAccessibilityElement(NSObject* container) : _container(container) {}
    NSObject* accessibilityContainer() const { return _container; }
    void setAccessibilityContainer(NSObject* container) { _container = container; }

protected:
    bool defaultIsAccessibilityElement() const override { return true; }

private:
    NSObject* _container = nullptr;
};

// Posts a notification to assistive technology: kept in the journal with its argument.
void UIAccessibilityPostNotification(UIAccessibilityNotifications notification, NSObject* argument);
bool UIAccessibilityIsVoiceOverRunning();

namespace vorn_uikit {

struct AccessibilityPost {
    UIAccessibilityNotifications notification;
    Ref<NSObject> argument;
};
// The notifications posted so far, in order.
std::vector<AccessibilityPost>& accessibilityJournal();

// The elements under the object as lines, one an element, indented by depth: its kind (the class
// name), label, value, traits and frame. Containers list their elements; views that are not
// elements list their subviews; hidden views and hidden elements are left out.
std::vector<std::string> accessibilityTree(NSObject* root);

}  // namespace vorn_uikit

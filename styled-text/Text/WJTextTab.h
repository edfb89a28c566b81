#pragma once
// A tab stop of a paragraph style: where it stands (points from the line's head), how text aligns
// against it (CoreText's numbering: 0 left, 1 right, 2 centred, 3 justified, 4 natural) and its
// options, such as the characters a decimal tab lines up on.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSDictionary.h"

// Options key of a tab that lines numbers up on one of these characters.
inline constexpr NSString* WJTabColumnTerminatorsAttributeName = NS("NSTabColumnTerminatorsAttributeName");

// The desktop text system's kinds of tab stop.
enum WJTextTabType : uint32_t {
    WJLeftTabStopType = 0,
    WJRightTabStopType = 1,
    WJCenterTabStopType = 2,
    WJDecimalTabStopType = 3,
};

class WJTextTab : public TQObject {
    VORN_DECLARE_CLASS(WJTextTab)
public:
    // The options are copied.
    WJTextTab(uint32_t alignment, float location, NSDictionary* options);
    // Left, right and centred tabs align so, without options; a decimal tab aligns right on the
    // current locale's decimal separator; any other type makes a left tab.
    static Ref<WJTextTab> initWithType_location(WJTextTabType type, float location);

    uint32_t alignment() const { return _alignment; }
    float location() const { return _location; }
    NSDictionary* options() const { return _options.get(); }
    // Decimal for a right tab with column terminators; else the alignment when it names a type,
    // else left.
    WJTextTabType tabStopType() const;

private:
    uint32_t _alignment;
    float _location;
    Ref<NSDictionary> _options;
};

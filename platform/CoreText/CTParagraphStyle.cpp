/*
 * Stores a paragraph's settings as optional numbers plus one separately held array of tab stops,
 * and checks them on the way in and out. The C functions build a style by passing each setting to
 * set, and read it back through get, which falls back to a default wherever nothing was stored.
 * Both directions take the value's type and exact byte size from the same two helpers, so what set
 * accepts, get returns in the same form. The default tab stops and the style that stands in for a
 * null one are built once and shared.
 */
#include "platform/CoreText/CTParagraphStyle.h"

#include <cstring>
#include <functional>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSMutableArray.h"

VORN_DEFINE_CLASS(CTTextTab, NSObject)
VORN_DEFINE_CLASS(CTParagraphStyle, NSObject)

namespace {

enum class ValueKind { Byte, SignedByte, Float, Array };

// Both set and get choose their pointer cast by this answer, so a specifier whose value is not a
// CGFloat needs its own case here.
ValueKind kindOf(CTParagraphStyleSpecifier specifier) {
    switch (specifier) {
        case kCTParagraphStyleSpecifierAlignment:
        case kCTParagraphStyleSpecifierLineBreakMode: return ValueKind::Byte;
        case kCTParagraphStyleSpecifierBaseWritingDirection: return ValueKind::SignedByte;
        case kCTParagraphStyleSpecifierTabStops: return ValueKind::Array;
        default: return ValueKind::Float;
    }
}

size_t sizeOf(ValueKind kind) {
    switch (kind) {
        case ValueKind::Byte:
        case ValueKind::SignedByte: return 1;
        case ValueKind::Array: return sizeof(NSArray*);
        case ValueKind::Float: return sizeof(CGFloat);
    }
    return 0;
}

// Zero would mean left alignment and left-to-right writing, so those two settings need their own
// "natural" defaults, 4 and -1.
CGFloat defaultNumber(CTParagraphStyleSpecifier specifier) {
    switch (specifier) {
        case kCTParagraphStyleSpecifierAlignment: return kCTTextAlignmentNatural;
        case kCTParagraphStyleSpecifierBaseWritingDirection: return kCTWritingDirectionNatural;
        default: return 0;
    }
}

// Built on first use and shared by every style without stops of its own: left tabs at 28, 56 and
// so on up to 336.
NSArray* defaultTabStops() {
    static NSArray* const stops = [] {
        Ref<NSMutableArray> made = NSMutableArray::array();
        for (int i = 1; i <= 12; ++i)
            made->addObject(make<CTTextTab>(kCTTextAlignmentLeft, i * CTParagraphStyle::DefaultTabSpacing, nullptr).get());
        return immortal(Ref<NSArray>(made));
    }();
    return stops;
}

}  // namespace

// Options take no part in equality, nor in the hash, so tabs that differ only there count as
// equal.
bool CTTextTab::isEqual(NSObject* other) {
    auto* tab = cast<CTTextTab>(other);
    return tab && tab->_alignment == _alignment && tab->_location == _location;
}

Ref<CTTextTab> CTTextTabCreate(CTTextAlignment alignment, double location, NSDictionary* options) {
    return make<CTTextTab>(alignment, location, options);
}
CTTextAlignment CTTextTabGetAlignment(CTTextTabRef tab) { return tab ? tab->alignment() : kCTTextAlignmentLeft; }
double CTTextTabGetLocation(CTTextTabRef tab) { return tab ? tab->location() : 0; }
NSDictionary* CTTextTabGetOptions(CTTextTabRef tab) { return tab ? tab->options() : nullptr; }

CGFloat CTParagraphStyle::number(CTParagraphStyleSpecifier specifier) const {
    if (specifier >= kCTParagraphStyleSpecifierCount)
        return 0;
    // The range check above must come first, since the specifier indexes the array directly.
    return _numbers[specifier].value_or(defaultNumber(specifier));
}

// Stops explicitly set to null come back as null, not as the defaults; the flag tells the two
// cases apart.
NSArray* CTParagraphStyle::tabStops() const { return _tabStopsSet ? _tabStops.get() : defaultTabStops(); }

bool CTParagraphStyle::isSet(CTParagraphStyleSpecifier specifier) const {
    if (specifier == kCTParagraphStyleSpecifierTabStops)
        return _tabStopsSet;
    return specifier < kCTParagraphStyleSpecifierCount && _numbers[specifier].has_value();
}

// A refused setting returns false and leaves the style as it was.
bool CTParagraphStyle::set(const CTParagraphStyleSetting& setting) {
    if (setting.spec >= kCTParagraphStyleSpecifierCount || !setting.value)
        return false;
    ValueKind kind = kindOf(setting.spec);
    if (setting.valueSize != sizeOf(kind))
        return false;
    switch (kind) {
        case ValueKind::Byte: _numbers[setting.spec] = *static_cast<const uint8_t*>(setting.value); break;
        // Read as signed so that the byte 0xFF is stored as -1, the natural direction; read as
        // unsigned it would become 255.
        case ValueKind::SignedByte: _numbers[setting.spec] = *static_cast<const int8_t*>(setting.value); break;
        case ValueKind::Float: _numbers[setting.spec] = *static_cast<const CGFloat*>(setting.value); break;
        case ValueKind::Array: {
            // The value points to a variable holding the array pointer, not to the array itself,
            // hence the extra dereference.
            NSArray* stops = *static_cast<NSArray* const*>(setting.value);
            _tabStops = stops ? NSArray::arrayWithArray(stops) : nullptr;
            _tabStopsSet = true;
            break;
        }
    }
    return true;
}

bool CTParagraphStyle::get(CTParagraphStyleSpecifier specifier, size_t size, void* buffer) const {
    if (specifier >= kCTParagraphStyleSpecifierCount || !buffer)
        return false;
    ValueKind kind = kindOf(specifier);
    if (size != sizeOf(kind))
        return false;
    switch (kind) {
        case ValueKind::Byte: *static_cast<uint8_t*>(buffer) = static_cast<uint8_t>(number(specifier)); break;
        case ValueKind::SignedByte: *static_cast<int8_t*>(buffer) = static_cast<int8_t>(number(specifier)); break;
        case ValueKind::Float: *static_cast<CGFloat*>(buffer) = number(specifier); break;
        // The buffer receives a plain pointer with no reference added for the caller.
        case ValueKind::Array: *static_cast<NSArray**>(buffer) = tabStops(); break;
    }
    return true;
}

bool CTParagraphStyle::isEqual(NSObject* other) {
    auto* style = cast<CTParagraphStyle>(other);
    if (!style)
        return false;
    if (style == this)
        return true;
    // Stops are compared as they read, so a style with none set can equal one given the same
    // twelve stops. Numbers are compared as stored: an indent set to 0 differs from one not set,
    // though both read 0.
    NSArray* mine = tabStops();
    NSArray* theirs = style->tabStops();
    bool sameStops = mine == theirs || (mine && theirs && mine->isEqual(theirs));
    return style->_numbers == _numbers && sameStops;
}

// Tab stops are left out, which keeps equal styles on equal hashes: equality already demands
// identical numbers. An empty slot adds 7, so it usually hashes apart from a stored 0.
NSUInteger CTParagraphStyle::hash() {
    size_t hash = 0;
    for (const auto& value : _numbers)
        hash = hash * 31 + (value ? std::hash<CGFloat>()(*value) : 7);
    return static_cast<NSUInteger>(hash);
}

Ref<CTParagraphStyle> CTParagraphStyleCreate(const CTParagraphStyleSetting* settings, size_t settingCount) {
    Ref<CTParagraphStyle> style = make<CTParagraphStyle>();
    // When a specifier appears twice, the later valid setting wins. A null list gives a style with
    // nothing set, whatever the count.
    for (size_t i = 0; settings && i < settingCount; ++i)
        style->set(settings[i]);
    return style;
}

Ref<CTParagraphStyle> CTParagraphStyleCreateCopy(CTParagraphStyleRef style) {
    // A copy is the same object, so a later call to set on it would show through both handles.
    return style ? Ref<CTParagraphStyle>(style) : make<CTParagraphStyle>();
}

bool CTParagraphStyleGetValueForSpecifier(CTParagraphStyleRef style, CTParagraphStyleSpecifier specifier,
                                          size_t valueBufferSize, void* valueBuffer) {
    // A null style is read through this empty one, so the size and specifier checks still apply to
    // it.
    static CTParagraphStyle* const defaults = immortal(make<CTParagraphStyle>());
    return (style ? style : defaults)->get(specifier, valueBufferSize, valueBuffer);
}

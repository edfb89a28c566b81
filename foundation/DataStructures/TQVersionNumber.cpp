/*
 * Parses dotted version strings into lists of 32-bit numbers and orders them position by position.
 * initWithVersionString does the parsing and builds an object with the original text, a cleaned
 * text and the components; comparison, equality, hash and display only read these. Missing
 * components count as 0, so "7" and "7.0" are equal, and the hash has to follow the same rule. The
 * system's own version is parsed once, and the operating system checks compare against it and keep
 * their answers.
 */
#include "foundation/DataStructures/TQVersionNumber.h"

#include <string>

#include "foundation/DataStructures/TQStringScanner.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/SystemVersion.h"

VORN_DEFINE_CLASS(TQVersionNumber, KZObject)

namespace {

// Ten digits are enough for the largest 32-bit value, 4294967295.
constexpr NSUInteger kMaximumComponentDigits = 10;

// Anything but NSOrderedAscending means the running system is the wanted release or a later one.
bool isOperatingSystemAtLeast(const char* release) {
    Ref<TQVersionNumber> wanted = TQVersionNumber::initWithVersionString(NSString::stringWithUTF8String(release));
    return TQVersionNumber::userVisibleOperatingSystemVersionNumber()->compareToVersionNumber(wanted) !=
           NSOrderedAscending;
}

// The first count components in decimal, joined by ".".
std::string dotted(const std::vector<uint32_t>& components, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += (i ? "." : "") + std::to_string(components[i]);
    return text;
}

}  // namespace

TQVersionNumber::TQVersionNumber(Ref<NSString> original, Ref<NSString> clean, std::vector<uint32_t> components)
    : _originalVersionString(std::move(original)),
      _cleanVersionString(std::move(clean)),
      _components(std::move(components)) {}

// Returns null for an object that is not a string and for text with no number at its start, after
// one optional "v".
Ref<TQVersionNumber> TQVersionNumber::initWithVersionString(NSObject* string) {
    auto* text = cast<NSString>(string);
    if (!text)
        return nullptr;
    Ref<NSString> original = cast<NSString>(text->copy());
    auto scanner = make<TQStringScanner>(original);
    unichar first = scanner->peekCharacter();
    if (first == u'v' || first == u'V')
        scanner->skipPeekedCharacter();

    std::vector<uint32_t> components;
    // Stops at the first thing that does not fit: "v1.2b3" gives 1 and 2, and "1..2" gives only 1.
    for (;;) {
        NSUInteger start = scanner->scanLocation();
        uint32_t component = scanner->scanUnsignedIntegerMaximumDigits(kMaximumComponentDigits);
        // An unmoved position, not a value of 0, shows that no digits were read, since 0 is a
        // valid component.
        if (scanner->scanLocation() == start)
            break;
        components.push_back(component);
        if (scanner->peekCharacter() != u'.')
            break;
        scanner->skipPeekedCharacter();
    }
    if (components.empty())
        return nullptr;
    // Rebuilt from the numbers, so the prefix, leading zeros and trailing text are gone: "v1.02b"
    // becomes "1.2". If nothing changed, both fields share one string.
    Ref<NSString> cleanString = NSString::stringWithUTF8String(dotted(components, components.size()));
    if (cleanString->isEqualToString(original))
        cleanString = original;
    return make<TQVersionNumber>(original, cleanString, std::move(components));
}

Ref<NSString> TQVersionNumber::prettyVersionString() const {
    size_t count = _components.size();
    if (count <= 2 || _components[count - 2] != 0 || _components[count - 1] <= 100)
        return _cleanVersionString;
    return NSString::stringWithUTF8String(dotted(_components, count - 2) + " r" +
                                          std::to_string(_components[count - 1]));
}

// Giving 0 past the end lets versions of different length be compared without padding.
NSUInteger TQVersionNumber::componentAtIndex(NSUInteger index) const {
    return index < _components.size() ? _components[index] : 0;
}

NSComparisonResult TQVersionNumber::compareToVersionNumber(TQVersionNumber* other) const {
    if (!other)
        return NSOrderedAscending;
    // Goes on to the end of the longer version, so 5 comes before 5.0.1 but equals 5.0.
    NSUInteger positions = std::max(componentCount(), other->componentCount());
    for (NSUInteger i = 0; i < positions; ++i) {
        NSUInteger mine = componentAtIndex(i), theirs = other->componentAtIndex(i);
        if (mine != theirs)
            return mine < theirs ? NSOrderedAscending : NSOrderedDescending;
    }
    return NSOrderedSame;
}

NSComparisonResult TQVersionNumber::compare(NSObject* other) const {
    if (auto* version = cast<TQVersionNumber>(other))
        return compareToVersionNumber(version);
    // A string that does not parse yields null, which compareToVersionNumber answers with
    // NSOrderedAscending, the same as for other kinds of object.
    if (cast<NSString>(other))
        return compareToVersionNumber(initWithVersionString(other));
    return NSOrderedAscending;
}

TQVersionNumber* TQVersionNumber::userVisibleOperatingSystemVersionNumber() {
    // Initialized once, on first use. leakRef gives up ownership, so the object is never released
    // and the raw pointer stays valid. The default version steps in when the system's string does
    // not parse.
    static TQVersionNumber* const version = [] {
        Ref<TQVersionNumber> parsed = initWithVersionString(SystemVersionString());
        return (parsed ? parsed : initWithVersionString(NSString::stringWithUTF8String(kDefaultSystemVersion)))
            .leakRef();
    }();
    return version;
}

bool TQVersionNumber::isOperatingSystemiOS50OrLater() {
    // Kept after the first call, as the system version does not change while the process runs.
    static const bool answer = isOperatingSystemAtLeast("5.0");
    return answer;
}

bool TQVersionNumber::isOperatingSystemiOS51OrLater() {
    static const bool answer = isOperatingSystemAtLeast("5.1");
    return answer;
}

bool TQVersionNumber::isOperatingSystemiOS60OrLater() {
    static const bool answer = isOperatingSystemAtLeast("6.0");
    return answer;
}

bool TQVersionNumber::isOperatingSystemiOS61OrLater() {
    static const bool answer = isOperatingSystemAtLeast("6.1");
    return answer;
}

bool TQVersionNumber::isOperatingSystemiOS7OrLater() {
    static const bool answer = isOperatingSystemAtLeast("7");
    return answer;
}

// Stricter than compare: a string is never equal, even if it spells the same version.
bool TQVersionNumber::isEqual(NSObject* other) {
    auto* version = cast<TQVersionNumber>(other);
    return version && compareToVersionNumber(version) == NSOrderedSame;
}

NSUInteger TQVersionNumber::hash() {
    size_t significant = _components.size();
    // Trailing zeros are dropped so that equal versions hash alike: "1.0.0" and "1" both hash as
    // "1". One component is always kept, so "0.0" hashes as "0".
    while (significant > 1 && _components[significant - 1] == 0)
        --significant;
    return NSString::stringWithUTF8String(dotted(_components, significant))->hash();
}

Ref<NSMutableDictionary> TQVersionNumber::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = KZObject::debugDictionary();
    dictionary->setObject_forKey(_originalVersionString, NS("originalVersionString"));
    dictionary->setObject_forKey(_cleanVersionString, NS("cleanVersionString"));
    auto components = NSMutableArray::array();
    for (uint32_t component : _components)
        components->addObject(NSNumber::numberWithUnsignedInt(component));
    dictionary->setObject_forKey(components, NS("components"));
    return dictionary;
}

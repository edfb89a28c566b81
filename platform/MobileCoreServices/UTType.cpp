/*
 * Answers questions about type identifiers from one list of declarations, built on first use and
 * only read afterwards. Property-list entries become Declaration records holding both the declared
 * spelling and a lower-cased one; the public functions lower-case their arguments, match against
 * the second and answer with the first. Look-ups scan the list from the front, so an earlier
 * declaration of an identifier wins over a later one. A tag that finds no suitable type is packed
 * into a "dyn." identifier, which can be unpacked again without any table.
 */
#include "platform/MobileCoreServices/UTType.h"

#include <mutex>
#include <set>
#include <string_view>
#include <string>
#include <vector>

#include "platform/Foundation/HexDigit.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/MobileCoreServices/UTTypeTable.h"

namespace {

// One tag of a type. Matching uses the two lower-cased strings, while answers give back the
// declared spelling.
struct Tag {
    // Lower-cased.
    Ref<NSString> tagClass;
    Ref<NSString> folded;
    // As declared.
    Ref<NSString> tag;
};

struct Declaration {
    // As declared, and lower-cased for comparisons.
    Ref<NSString> identifier;
    Ref<NSString> folded;
    std::vector<Ref<NSString>> conformsTo;
    std::vector<Tag> tags;
    Ref<NSString> declaringBundle;
};

// A property list may give one string or an array of them, and both come out as a list. Any other
// value, null included, gives an empty list, and array elements that are not strings are dropped.
std::vector<Ref<NSString>> declaredStringsOf(NSObject* value) {
    std::vector<Ref<NSString>> strings;
    if (auto* string = cast<NSString>(value))
        strings.push_back(string);
    else if (auto* array = cast<NSArray>(value)) {
        for (const id& element : *array) {
            if (auto* string = cast<NSString>(element))
                strings.push_back(string);
        }
    }
    return strings;
}

std::vector<Ref<NSString>> stringsOf(NSObject* value) {
    std::vector<Ref<NSString>> strings = declaredStringsOf(value);
    for (Ref<NSString>& string : strings)
        string = string->lowercaseString();
    return strings;
}

// Appends the usable entries of one declaration list. An entry that is no dictionary or has no
// string identifier is skipped without stopping the rest, and a null list adds nothing.
void addDeclarations(std::vector<Declaration>& declarations, NSArray* list, NSString* declaringBundle) {
    if (!list)
        return;
    for (const id& element : *list) {
        auto* entry = cast<NSDictionary>(element);
        auto* identifier = entry ? cast<NSString>(entry->objectForKey(kUTTypeIdentifierKey)) : nullptr;
        if (!identifier)
            continue;
        // The parents are lower-cased here because conforms() passes them straight to
        // declarationOf(), which compares exactly.
        Declaration declaration{identifier, identifier->lowercaseString(), stringsOf(entry->objectForKey(kUTTypeConformsToKey)),
                                {}, declaringBundle};
        if (auto* tags = cast<NSDictionary>(entry->objectForKey(kUTTypeTagSpecificationKey))) {
            for (const auto& tag : *tags) {
                auto* tagClass = cast<NSString>(tag.key);
                for (const Ref<NSString>& value : declaredStringsOf(tag.value)) {
                    if (tagClass)
                        declaration.tags.push_back(Tag{tagClass->lowercaseString(), value->lowercaseString(), value});
                }
            }
        }
        declarations.push_back(std::move(declaration));
    }
}

const std::vector<Declaration>& declarations() {
    static std::once_flag once;
    static std::vector<Declaration>* known;
    // call_once lets threads race to the first look-up: one fills the list and the others wait for
    // it. The vector is never freed, so pointers into it stay good for the life of the process.
    std::call_once(once, [] {
        known = new std::vector<Declaration>;
        Ref<NSData> table = NSData::dataWithBytes_length(UTTypeTableText.data(), NSUIntegerFromSize(UTTypeTableText.size()));
        // The system table goes in first, so a bundle that declares one of its identifiers again
        // cannot take over that type's parents, tags or declaring bundle.
        addDeclarations(*known,
                        cast<NSArray>(NSPropertyListSerialization::propertyListWithData_options_format_error(
                            table, 0, nullptr, nullptr)),
                        kUTCoreServicesBundleIdentifier);
        NSBundle* main = NSBundle::mainBundle();
        for (NSString* key : {kUTExportedTypeDeclarationsKey, kUTImportedTypeDeclarationsKey})
            addDeclarations(*known, cast<NSArray>(main->objectForInfoDictionaryKey(key)), main->bundleIdentifier());
    });
    return *known;
}

// Expects an identifier that is already lower-cased. The first match wins, and the pointer stays
// valid because the list does not change once it is built.
const Declaration* declarationOf(NSString* type) {
    for (const Declaration& declaration : declarations()) {
        if (declaration.folded->isEqual(type))
            return &declaration;
    }
    return nullptr;
}

constexpr std::string_view DynamicPrefix = "dyn.";

// Writes "class=tag" as two hex digits a byte: class "a" with tag "b" is the bytes 61 3d 62,
// giving "dyn.613d62". The class is lower-cased but the tag keeps its case, which survives later
// lower-casing of the identifier because only the hex digits are touched.
Ref<NSString> dynamicIdentifier(NSString* tagClass, NSString* tag) {
    const std::string text = std::string(tagClass->lowercaseString()->UTF8String()) + "=" + tag->UTF8String();
    std::string identifier(DynamicPrefix);
    for (unsigned char byte : text) {
        identifier += "0123456789abcdef"[byte >> 4];
        identifier += "0123456789abcdef"[byte & 15];
    }
    return NSString::stringWithUTF8String(identifier);
}

// The tag class and tag a dynamic identifier stands for; false for any other identifier.
bool decodeDynamicIdentifier(NSString* type, std::string& tagClass, std::string& tag) {
    const std::string identifier = type->lowercaseString()->UTF8String();
    // Each byte takes two digits, so an odd number of them cannot be a dynamic identifier. This
    // also keeps identifier[i + 1] below within the string.
    if (!identifier.starts_with(DynamicPrefix) || (identifier.size() - DynamicPrefix.size()) % 2)
        return false;
    std::string text;
    for (size_t i = DynamicPrefix.size(); i < identifier.size(); i += 2) {
        const int high = hexDigitValue(identifier[i]), low = hexDigitValue(identifier[i + 1]);
        if (high < 0 || low < 0)
            return false;
        text += char(high << 4 | low);
    }
    // Splits at the first equals sign, so a tag may contain more of them: "a=b=1" gives class "a"
    // and tag "b=1".
    const size_t equals = text.find('=');
    if (equals == std::string::npos)
        return false;
    tagClass = text.substr(0, equals);
    tag = text.substr(equals + 1);
    return true;
}

// Walks up the declared parents depth first. Both identifiers must be lower-cased. Equality is
// tested before the declaration is looked up, so an undeclared type still conforms to itself and
// an undeclared parent can still be the one sought.
bool conforms(NSString* type, NSString* conformsTo, std::set<std::u16string>& visited) {
    if (type->isEqual(conformsTo))
        return true;
    // A type seen before has either failed already or is still being walked, so it has nothing new
    // to offer. This ends the recursion when declarations form a cycle, and saves walking a shared
    // ancestor twice.
    if (!visited.insert(std::u16string(type->characters())).second)
        return false;
    const Declaration* declaration = declarationOf(type);
    if (!declaration)
        return false;
    for (const Ref<NSString>& parent : declaration->conformsTo) {
        if (conforms(parent, conformsTo, visited))
            return true;
    }
    return false;
}

}  // namespace

bool UTTypeConformsTo(NSString* type, NSString* conformsTo) {
    if (!type || !conformsTo)
        return false;
    std::set<std::u16string> visited;
    return conforms(type->lowercaseString(), conformsTo->lowercaseString(), visited);
}

Ref<NSArray> UTTypeCreateAllIdentifiersForTag(NSString* tagClass, NSString* tag, NSString* conformingToType) {
    Ref<NSMutableArray> identifiers = NSMutableArray::array();
    if (!tagClass || !tag)
        return identifiers;
    Ref<NSString> wantedClass = tagClass->lowercaseString();
    Ref<NSString> wantedTag = tag->lowercaseString();
    for (const Declaration& declaration : declarations()) {
        bool tagged = false;
        for (const Tag& declared : declaration.tags)
            tagged = tagged || (declared.tagClass->isEqual(wantedClass) && declared.folded->isEqual(wantedTag));
        // The identifier may be declared more than once, for example by the system table and the
        // main bundle; it is listed once, at its first matching declaration.
        if (tagged && (!conformingToType || UTTypeConformsTo(declaration.identifier, conformingToType)) &&
            !identifiers->containsObject(declaration.identifier))
            identifiers->addObject(declaration.identifier);
    }
    return identifiers;
}

Ref<NSString> UTTypeCreatePreferredIdentifierForTag(NSString* tagClass, NSString* tag, NSString* conformingToType) {
    if (!tagClass || !tag)
        return nullptr;
    // The conformance filter applies before the choice, so a known tag whose types all fail it
    // falls through to a dynamic identifier too.
    Ref<NSArray> known = UTTypeCreateAllIdentifiersForTag(tagClass, tag, conformingToType);
    if (known->count())
        return cast<NSString>(known->objectAtIndex(0));
    return dynamicIdentifier(tagClass, tag);
}

Ref<NSString> UTTypeCopyPreferredTagWithClass(NSString* type, NSString* tagClass) {
    if (!type || !tagClass)
        return nullptr;
    Ref<NSString> wantedClass = tagClass->lowercaseString();
    // A declared type is judged by its declaration alone: without a tag of the class the answer is
    // null, and no decoding is tried.
    if (const Declaration* declaration = declarationOf(type->lowercaseString())) {
        for (const Tag& declared : declaration->tags) {
            if (declared.tagClass->isEqual(wantedClass))
                return declared.tag;
        }
        return nullptr;
    }
    std::string dynamicClass, dynamicTag;
    // The decoded class is in lower case, so it is compared with the lower-cased class asked for.
    // A dynamic type thus answers for its own tag class and gives null for another.
    if (decodeDynamicIdentifier(type, dynamicClass, dynamicTag) && wantedClass->isEqual(NSString::stringWithUTF8String(dynamicClass)))
        return NSString::stringWithUTF8String(dynamicTag);
    return nullptr;
}

Ref<NSString> UTTypeCopyDeclaringBundleIdentifier(NSString* type) {
    const Declaration* declaration = type ? declarationOf(type->lowercaseString()) : nullptr;
    return declaration ? declaration->declaringBundle : nullptr;
}

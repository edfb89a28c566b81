#include "platform/MobileCoreServices/UTType.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/MobileCoreServices/UTTypeTable.h"

namespace {

struct Declaration {
    // As declared, and lower-cased for comparisons.
    Ref<NSString> identifier;
    Ref<NSString> folded;
    std::vector<Ref<NSString>> conformsTo;
    // Tag class and tag, both lower-cased.
    std::vector<std::pair<Ref<NSString>, Ref<NSString>>> tags;
    Ref<NSString> declaringBundle;
};

std::vector<Ref<NSString>> stringsOf(NSObject* value) {
    std::vector<Ref<NSString>> strings;
    if (auto* string = cast<NSString>(value))
        strings.push_back(string->lowercaseString());
    else if (auto* array = cast<NSArray>(value)) {
        for (const id& element : *array) {
            if (auto* string = cast<NSString>(element))
                strings.push_back(string->lowercaseString());
        }
    }
    return strings;
}

void addDeclarations(std::vector<Declaration>& declarations, NSArray* list, NSString* declaringBundle) {
    if (!list)
        return;
    for (const id& element : *list) {
        auto* entry = cast<NSDictionary>(element);
        auto* identifier = entry ? cast<NSString>(entry->objectForKey(kUTTypeIdentifierKey)) : nullptr;
        if (!identifier)
            continue;
        Declaration declaration{identifier, identifier->lowercaseString(), stringsOf(entry->objectForKey(kUTTypeConformsToKey)),
                                {}, declaringBundle};
        if (auto* tags = cast<NSDictionary>(entry->objectForKey(kUTTypeTagSpecificationKey))) {
            for (const auto& tag : *tags) {
                auto* tagClass = cast<NSString>(tag.key);
                for (const Ref<NSString>& value : stringsOf(tag.value)) {
                    if (tagClass)
                        declaration.tags.emplace_back(tagClass->lowercaseString(), value);
                }
            }
        }
        declarations.push_back(std::move(declaration));
    }
}

const std::vector<Declaration>& declarations() {
    static std::once_flag once;
    static std::vector<Declaration>* known;
    std::call_once(once, [] {
        known = new std::vector<Declaration>;
        Ref<NSData> table = NSData::dataWithBytes_length(UTTypeTableText.data(), NSUIntegerFromSize(UTTypeTableText.size()));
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

const Declaration* declarationOf(NSString* type) {
    for (const Declaration& declaration : declarations()) {
        if (declaration.folded->isEqual(type))
            return &declaration;
    }
    return nullptr;
}

bool conforms(NSString* type, NSString* conformsTo, std::set<std::u16string>& visited) {
    if (type->isEqual(conformsTo))
        return true;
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
        for (const auto& [declaredClass, declaredTag] : declaration.tags)
            tagged = tagged || (declaredClass->isEqual(wantedClass) && declaredTag->isEqual(wantedTag));
        if (tagged && (!conformingToType || UTTypeConformsTo(declaration.identifier, conformingToType)) &&
            !identifiers->containsObject(declaration.identifier))
            identifiers->addObject(declaration.identifier);
    }
    return identifiers;
}

Ref<NSString> UTTypeCopyDeclaringBundleIdentifier(NSString* type) {
    const Declaration* declaration = type ? declarationOf(type->lowercaseString()) : nullptr;
    return declaration ? declaration->declaringBundle : nullptr;
}

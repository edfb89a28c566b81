/*
 * Finds qualified names by namespace and local name and makes the missing ones. Lookups use views
 * of the caller's text, which is copied only for a new entry. The table holds a reference to its
 * names, while the pointers it hands out are borrowed.
 */
#include "foundation/XML/TQXMLInternedNameTable.h"

#include "platform/Foundation/NSDictionary.h"

namespace {

// Bytes taken as signed, as the stored tables of older releases hashed them.
uint32_t hashBytes(std::string_view bytes) {
    // "ab" gives 97 * 257 + 98 = 25027. A byte such as 0xC3 enters as -61, and the unsigned
    // arithmetic wraps.
    uint32_t hash = 0;
    for (char byte : bytes)
        hash = hash * 257u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(byte)));
    return hash;
}

Ref<NSString> stringFromUTF8(std::string_view bytes) {
    Ref<NSString> string = bytes.empty() ? NSString::string() : NSString::stringWithUTF8String(bytes);
    return string ? string : NSString::string();
}

}  // namespace

size_t TQXMLInternedNameTable::KeyHash::operator()(const KeyView& key) const {
    // The two parts are interchangeable here, so swapped pairs collide; KeyEqual tells them apart.
    return hashBytes(key.name) ^ hashBytes(key.namespaceName);
}

TQXMLQName* TQXMLInternedNameTable::intern(std::string_view namespaceName, std::string_view name) {
    auto found = _names.find(KeyView{namespaceName, name});
    if (found != _names.end())
        return found->second;
    auto qname = make<TQXMLQName>(stringFromUTF8(namespaceName), stringFromUTF8(name));
    // Taken now because the reference is moved into the map on the next line.
    TQXMLQName* result = qname;
    _names.emplace(Key{std::string(namespaceName), std::string(name)}, std::move(qname));
    return result;
}

void TQXMLInternedNameTable::insert(TQXMLQName* qname) {
    // A pair already present gets the new object and the table lets go of the old one, so seed a
    // table before handing out its names.
    _names.insert_or_assign(Key{qname->namespace_()->UTF8String(), qname->name()->UTF8String()}, Ref(qname));
}

TQXMLInternedNameTable* TQXMLQNameTableCreate(NSDictionary* names) {
    auto* table = new TQXMLInternedNameTable;
    if (names) {
        for (const auto& entry : *names) {
            // The dictionary's keys play no part, and values of other classes are passed over.
            if (auto* qname = cast<TQXMLQName>(entry.value))
                table->insert(qname);
        }
    }
    return table;
}

TQXMLInternedNameTable* TQXMLQNameTableCreate(TQXMLInternedNameTable* names) {
    auto* table = new TQXMLInternedNameTable;
    // The tables share the name objects, so names known now stay identical across both; later
    // additions to one do not reach the other.
    if (names)
        table->_names = names->_names;
    return table;
}

TQXMLQName* TQXMLQNameTableIntern(TQXMLInternedNameTable* table, const char* namespaceName, const char* name) {
    return table->intern(namespaceName ? namespaceName : "", name ? name : "");
}

void TQXMLQNameTableFree(TQXMLInternedNameTable* table) { delete table; }

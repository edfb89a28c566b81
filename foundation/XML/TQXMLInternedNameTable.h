#pragma once
// Tables of interned qualified names: within one table each (namespace, local name) pair is one
// TQXMLQName object, so names compare by identity. Tables can be kept across parses and seeded
// with names a caller already holds. A table is not locked: one parser or reader at a time.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/XML/TQXMLQName.h"

class NSDictionary;

class TQXMLInternedNameTable {
public:
    // The pair's name, made on first use.
    TQXMLQName* intern(std::string_view namespaceName, std::string_view name);
    // Enters an existing name object under its own namespace and local name.
    void insert(TQXMLQName* qname);

private:
    struct Key {
        std::string namespaceName;
        std::string name;
    };
    struct KeyView {
        std::string_view namespaceName;
        std::string_view name;
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(const KeyView& key) const;
        size_t operator()(const Key& key) const { return (*this)(KeyView{key.namespaceName, key.name}); }
    };
    struct KeyEqual {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return std::string_view(a.namespaceName) == std::string_view(b.namespaceName) &&
                   std::string_view(a.name) == std::string_view(b.name);
        }
    };

    friend TQXMLInternedNameTable* TQXMLQNameTableCreate(TQXMLInternedNameTable* names);
    std::unordered_map<Key, Ref<TQXMLQName>, KeyHash, KeyEqual> _names;
};

// A new table owned by the caller (release it with TQXMLQNameTableFree), holding the given name
// objects: the values of a dictionary, or every name of another table.
TQXMLInternedNameTable* TQXMLQNameTableCreate(NSDictionary* names = nullptr);
TQXMLInternedNameTable* TQXMLQNameTableCreate(TQXMLInternedNameTable* names);
// The table's name for the pair; null parts count as empty. Not owned by the caller.
TQXMLQName* TQXMLQNameTableIntern(TQXMLInternedNameTable* table, const char* namespaceName, const char* name);
// Null is allowed.
void TQXMLQNameTableFree(TQXMLInternedNameTable* table);

struct TQXMLQNameTableDeleter {
    void operator()(TQXMLInternedNameTable* table) const { TQXMLQNameTableFree(table); }
};
using TQXMLQNameTablePtr = std::unique_ptr<TQXMLInternedNameTable, TQXMLQNameTableDeleter>;

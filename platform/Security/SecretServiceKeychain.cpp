/*
 * Keeps keychain items in the desktop's Secret Service through libsecret. Opening checks the
 * session bus, then the service, then the default collection, and gives null if one of them is
 * missing, so the caller can choose another store. Finding and removing share one search, which
 * reports a locked match as a status instead of asking for an unlock. Adding first looks for an
 * item with the same primary key, then creates the new one in the default collection. Calls to the
 * service block until it answers.
 */
#include "platform/Security/SecretServiceKeychain.h"

#include <libsecret/secret.h>

#include <cstdlib>

#include "platform/Security/SecItem.h"

namespace {

const char* const secretServiceName = "org.freedesktop.secrets";

// libsecret checks attribute names and types against this list, so its names must equal the key
// values in SecItem.h. All are strings because KeychainAttributes holds coded text. The null name
// ends the list.
const SecretSchema* keychainSchema() {
    static const SecretSchema schema = {
        "com.tarvelworks.Vornix.Keychain",
        SECRET_SCHEMA_NONE,
        {
            {"class", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"generic", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"protocol", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"port", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"accessible", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

template <class T>
struct GObjectDeleter {
    void operator()(T* object) const {
        if (object)
            g_object_unref(object);
    }
};
template <class T>
using GObjectPointer = std::unique_ptr<T, GObjectDeleter<T>>;

// Owns the list and a reference to each item in it, so early returns release both. An empty list
// is a null pointer, which g_list_free_full accepts.
struct ItemList {
    GList* items = nullptr;
    ~ItemList() { g_list_free_full(items, g_object_unref); }
};

// The table owns copies of the names and values and frees them with itself; the caller must
// release the table.
GHashTable* newAttributeTable(const KeychainAttributes& attributes) {
    GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    for (const auto& [name, value] : attributes)
        g_hash_table_insert(table, g_strdup(name.c_str()), g_strdup(value.c_str()));
    return table;
}

// Asks the bus daemon whether the service is running, which does not start it. The wait is limited
// to 2000 milliseconds, and a failed call counts as no owner.
bool nameHasOwner(GDBusConnection* connection) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", secretServiceName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    gboolean owned = false;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

}  // namespace

// Members are destroyed in reverse order: the collection and the service go before the bus.
struct SecretServiceKeychain::Connection {
    GObjectPointer<GDBusConnection> bus;
    GObjectPointer<SecretService> service;
    GObjectPointer<SecretCollection> collection;
};

std::unique_ptr<SecretServiceKeychain> SecretServiceKeychain::open() {
    // Without an address GLib could try to find or launch a bus by itself, so an unset or empty
    // variable ends the attempt here.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address)
        return nullptr;
    auto connection = std::make_unique<Connection>();
    GError* error = nullptr;
    // The process's shared connection to the session bus: GLib forgets it once the bus closes, so
    // a later call connects again. A bus that goes away must not end the program.
    connection->bus.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    // The order matters: the name can be asked for only on an open connection. The error may still
    // be null here, which g_clear_error accepts.
    if (!connection->bus || g_dbus_connection_is_closed(connection->bus.get()) ||
        !nameHasOwner(connection->bus.get())) {
        g_clear_error(&error);
        return nullptr;
    }
    g_dbus_connection_set_exit_on_close(connection->bus.get(), false);
    connection->service.reset(
        secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, nullptr, &error));
    if (!connection->service) {
        g_clear_error(&error);
        return nullptr;
    }
    connection->collection.reset(secret_collection_for_alias_sync(
        connection->service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
    // Null without an error means that no default collection exists, so the pointer is tested and
    // not the error.
    if (!connection->collection) {
        g_clear_error(&error);
        return nullptr;
    }
    return std::unique_ptr<SecretServiceKeychain>(new SecretServiceKeychain(std::move(connection)));
}

SecretServiceKeychain::SecretServiceKeychain(std::unique_ptr<Connection> connection)
    : _connection(std::move(connection)) {}

SecretServiceKeychain::~SecretServiceKeychain() = default;

// The list comes as void* because its type is local to this file; callers must pass an ItemList.
// It keeps the items on failure too, and its owner frees them.
OSStatus SecretServiceKeychain::search(const KeychainAttributes& conditions, bool loadSecrets, void* itemsOut) {
    ItemList& list = *static_cast<ItemList*>(itemsOut);
    GHashTable* attributes = newAttributeTable(conditions);
    GError* error = nullptr;
    list.items = secret_service_search_sync(_connection->service.get(), keychainSchema(), attributes,
                                            SECRET_SEARCH_ALL, nullptr, &error);
    g_hash_table_unref(attributes);
    // No match is a null list without an error, so the error alone tells a failed search from an
    // empty one.
    if (error) {
        g_clear_error(&error);
        return errSecNotAvailable;
    }
    // All matches are checked before the caller acts, so one locked item makes the whole search
    // fail and nothing is deleted.
    for (GList* entry = list.items; entry; entry = entry->next) {
        SecretItem* item = static_cast<SecretItem*>(entry->data);
        if (secret_item_get_locked(item))
            return errSecInteractionNotAllowed;
        // Needed before secret_item_get_secret can give a value; remove() passes false, as it has
        // no use for secrets.
        if (loadSecrets && !secret_item_load_secret_sync(item, nullptr, &error)) {
            g_clear_error(&error);
            return errSecInteractionNotAllowed;
        }
    }
    return errSecSuccess;
}

OSStatus SecretServiceKeychain::find(const KeychainAttributes& conditions, std::vector<KeychainItem>* found) {
    found->clear();
    ItemList list;
    if (OSStatus status = search(conditions, true, &list); status != errSecSuccess)
        return status;
    for (GList* entry = list.items; entry; entry = entry->next) {
        SecretItem* item = static_cast<SecretItem*>(entry->data);
        KeychainItem result;
        GHashTable* attributes = secret_item_get_attributes(item);
        GHashTableIter iterator;
        gpointer name;
        gpointer value;
        g_hash_table_iter_init(&iterator, attributes);
        // The strings belong to the table, so they are copied before it is released. Names outside
        // the schema's list come along too.
        while (g_hash_table_iter_next(&iterator, &name, &value))
            result.attributes[static_cast<const char*>(name)] = static_cast<const char*>(value);
        g_hash_table_unref(attributes);
        // An item without a loaded value keeps an empty secret.
        if (SecretValue* secret = secret_item_get_secret(item)) {
            gsize length = 0;
            const gchar* bytes = secret_value_get(secret, &length);
            // The length is passed on, so zero bytes inside the secret survive. The copy is made
            // before the value that owns the bytes is released.
            result.secret.assign(bytes, length);
            secret_value_unref(secret);
        }
        found->push_back(std::move(result));
    }
    return errSecSuccess;
}

OSStatus SecretServiceKeychain::add(const KeychainItem& item) {
    // Tested first because a search without matches would not reveal a locked collection.
    if (secret_collection_get_locked(_connection->collection.get()))
        return errSecInteractionNotAllowed;
    std::vector<KeychainItem> existing;
    KeychainAttributes key = KeychainPrimaryKey(item.attributes);
    KeychainAttributes present;
    // Empty parts are left out of the search, since a missing attribute does not match an empty
    // one. For an item with no account, the search then also finds items of that service with an
    // account, and the comparison of full keys below sorts those out.
    for (const auto& [name, value] : key)
        if (!value.empty())
            present[name] = value;
    if (OSStatus status = find(present, &existing); status != errSecSuccess)
        return status;
    for (const KeychainItem& other : existing)
        if (KeychainPrimaryKey(other.attributes) == key)
            return errSecDuplicateItem;

    GHashTable* attributes = newAttributeTable(item.attributes);
    SecretValue* secret = secret_value_new(item.secret.data(), static_cast<gssize>(item.secret.size()),
                                           "application/octet-stream");
    // The label is the name that keychain tools display; it takes no part in matching.
    auto label = item.attributes.count("service") ? item.attributes.at("service") : std::string("Vornix");
    GError* error = nullptr;
    // Without the replace flag the service does not overwrite an item with equal attributes, and
    // the check above has already refused duplicates.
    SecretItem* created = secret_item_create_sync(_connection->collection.get(), keychainSchema(), attributes,
                                                  label.c_str(), secret, SECRET_ITEM_CREATE_NONE, nullptr, &error);
    secret_value_unref(secret);
    g_hash_table_unref(attributes);
    if (!created) {
        g_clear_error(&error);
        // The collection may have been locked since the first check, so its state is read again to
        // choose the status.
        return secret_collection_get_locked(_connection->collection.get()) ? errSecInteractionNotAllowed
                                                                            : errSecNotAvailable;
    }
    g_object_unref(created);
    return errSecSuccess;
}

OSStatus SecretServiceKeychain::remove(const KeychainAttributes& conditions) {
    ItemList list;
    // Secrets are not loaded, but a locked match still stops the removal before the first
    // deletion.
    if (OSStatus status = search(conditions, false, &list); status != errSecSuccess)
        return status;
    // An empty list passes the search as success, so it needs its own status here.
    if (!list.items)
        return errSecItemNotFound;
    for (GList* entry = list.items; entry; entry = entry->next) {
        GError* error = nullptr;
        if (!secret_item_delete_sync(static_cast<SecretItem*>(entry->data), nullptr, &error)) {
            g_clear_error(&error);
            return errSecNotAvailable;
        }
    }
    return errSecSuccess;
}

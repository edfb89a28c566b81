#pragma once
// The keychain kept by the desktop's Secret Service, in its default collection, reached through
// libsecret on the session bus named by DBUS_SESSION_BUS_ADDRESS. Each call looks again, so a
// service that starts or stops during the process is seen on the next call. Only a service that
// is running counts: the bus is never asked to start one.
#include <memory>

#include "platform/Security/KeychainItem.h"

class SecretServiceKeychain final : public KeychainStore {
public:
    // The store, or null when no session bus or no running Secret Service with a default
    // collection answers.
    static std::unique_ptr<SecretServiceKeychain> open();
    ~SecretServiceKeychain() override;

    OSStatus find(const KeychainAttributes& conditions, std::vector<KeychainItem>* found) override;
    OSStatus add(const KeychainItem& item) override;
    OSStatus remove(const KeychainAttributes& conditions) override;

private:
    struct Connection;
    explicit SecretServiceKeychain(std::unique_ptr<Connection> connection);
    // The matching items with their secrets, or errSecInteractionNotAllowed when one is locked.
    OSStatus search(const KeychainAttributes& conditions, bool loadSecrets, void* itemsOut);

    std::unique_ptr<Connection> _connection;
};

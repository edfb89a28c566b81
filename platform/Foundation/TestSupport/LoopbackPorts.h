#pragma once
// Loopback ports for test servers started privately: one that is free now, and whether something
// already accepts connections on one.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace loopback {

inline int freeLoopbackPort() {
    int socketDescriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0 from the zeroed address, which makes bind pick a free one; getsockname then
    // writes the choice back into the same address.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(socketDescriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(socketDescriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free loopback port");
    close(socketDescriptor);
    return ntohs(address.sin_port);
}

// A port nobody listens on refuses the connection, which gives false; a listening server sees a
// connection that closes at once.
inline bool portAccepts(int port) {
    int socketDescriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool accepted = connect(socketDescriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(socketDescriptor);
    return accepted;
}

}  // namespace loopback

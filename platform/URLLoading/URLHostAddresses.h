#pragma once
// Where to reach hosts that the system's resolver does not know, such as the ".local" names of
// peers found over mDNS. A request to a recorded host and port connects to the recorded
// addresses, while its URL, its Host field and the check of the server's certificate keep the
// host name. As anyone on the network can claim such a name, the server's certificate then
// passes only as the one accepted through a server-trust challenge (its pin), never by its chain
// alone. One table for the process, used from any thread; a host is matched without regard to
// case and without a final ".".
#include <string>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSString.h"

// Records the addresses (NSData holding a sockaddr_in or sockaddr_in6; their ports are not used)
// for the host and port, replacing earlier ones; no usable address removes the record. A
// link-local IPv6 address is left out: it means nothing without its interface.
void URLSetAddressesForHost_port(NSString* host, NSInteger port, NSArray* addresses);
// "host:port:address,..." as curl takes it for the host and port, or empty when none is recorded.
std::string URLConnectEntryForHost_port(const std::string& host, long port);

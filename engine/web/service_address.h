// Where the engine finds the station directory and the catalog service: host
// names built in, each replaced by its environment variable when set
// (TOLVARINE_DIRECTORY_HOST, TOLVARINE_CATALOG_HOST: "host" or "host:port").
// The built-in names lie under the reserved top-level name "invalid", which
// never resolves: without the variables there is no service to ask.
#pragma once

#include <cstdint>
#include <string>

struct ServiceAddress {
  std::string host;
  std::uint16_t port = 80;
};

// "host" gives port 80; "host:port" with a port of 1 to 65535 gives that port;
// any other text is taken whole as the host name (and fails to connect).
ServiceAddress ParseServiceAddress(const std::string& text);

ServiceAddress DirectoryServiceAddress();
ServiceAddress CatalogServiceAddress();

// True for a host name under the reserved top-level name "invalid" (in any
// letter case, with or without the final dot). Such a name can never be
// reached, so nobody, not even a proxy, is asked for it.
bool NeverResolves(const ServiceAddress& address);

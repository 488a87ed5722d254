/*
 * Builds the directory and catalog service addresses from environment variables or built-in names,
 * and tells whether a host can never resolve.
 */
#include "engine/web/service_address.h"

#include "engine/stream/text_scan.h"

#include <cstdlib>
#include <string_view>

namespace {

constexpr char kDirectoryHost[] = "directory.tolvarine.invalid";
constexpr char kCatalogHost[] = "catalog.tolvarine.invalid";

ServiceAddress FromEnvironment(const char* variable, const char* builtIn) {
  const char* value = std::getenv(variable);
  // A variable set to an empty string counts as unset.
  return ParseServiceAddress(value && *value ? value : builtIn);
}

}  // namespace

ServiceAddress ParseServiceAddress(const std::string& text) {
  ServiceAddress address{text, 80};
  std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || text.find(':', colon + 1) != std::string::npos) {
    return address;
  }
  std::string digits = text.substr(colon + 1);
  // At most five digits keeps strtol well inside its range. "host:8080" gives port 8080, while
  // "host:0", "host:" or "::1" fall back to the whole text on port 80.
  if (digits.empty() || digits.size() > 5 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return address;
  }
  long port = std::strtol(digits.c_str(), nullptr, 10);
  if (port < 1 || port > 65535) return address;
  return ServiceAddress{text.substr(0, colon), static_cast<std::uint16_t>(port)};
}

ServiceAddress DirectoryServiceAddress() {
  return FromEnvironment("TOLVARINE_DIRECTORY_HOST", kDirectoryHost);
}

ServiceAddress CatalogServiceAddress() {
  return FromEnvironment("TOLVARINE_CATALOG_HOST", kCatalogHost);
}

bool NeverResolves(const ServiceAddress& address) {
  std::string_view name = address.host;
  // One final dot is dropped. Then "Catalog.Tolvarine.INVALID." passes, because its last seven
  // characters lower-case to "invalid" after a ".", but "notinvalid" fails.
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  constexpr std::string_view kReserved = "invalid";
  if (name.size() < kReserved.size()) return false;
  const std::string ending = ToLowerAscii(name.substr(name.size() - kReserved.size()));
  return ending == kReserved && (name.size() == kReserved.size() || name[name.size() - kReserved.size() - 1] == '.');
}

// Reads the catalog update file once from top to bottom: the Date section,
// then the Menu section, then the Stations section, each between its begin
// and end marker lines ("~::~Begin Date~::~" ... "~::~End Stations~::~",
// recognised with the spaces around them removed). Lines outside the sections
// are skipped; fields are separated by "~::~". A file that does not hold all
// three sections with their end markers (an error page, a cut-off download)
// fails, so an incomplete catalog is never taken for a new one.
#pragma once

#include "store/catalog_import/catalog_update.h"
#include "store/catalog_import/update_file_text.h"

#include <QString>

#include <functional>

namespace catalog_import {

inline constexpr char kFieldSeparator[] = "~::~";

// `lineRead` runs after every line read, marker and skipped lines included.
CatalogUpdate ReadCatalogUpdate(const QString& path, TextEncoding encoding, const std::function<void()>& lineRead);

}  // namespace catalog_import

// The catalog import as one call: survey the downloaded update file (its lines
// and encoding), read it whole into memory, then replace the catalog in one
// short transaction and delete the file. Reading may let window messages run
// (through `lineRead`); writing runs nothing else, so no event handled
// meanwhile can wait on this connection's lock. On failure the old catalog
// stays, the file stays where it is, and a StoreError says what went wrong.
#pragma once

#include "store/database/db_link.h"

#include <QString>

#include <functional>
#include <memory>

namespace catalog_import {

struct ImportHooks {
  // The file's line count, once known, before its lines are read.
  std::function<void(qint64 lineCount)> linesCounted;
  // After every line read. An exception it raises ends the import before
  // anything is written, with the old catalog whole and the file in place.
  std::function<void()> lineRead;
};

void ImportCatalogUpdate(const QString& path, const std::shared_ptr<DBLink>& db, const ImportHooks& hooks = {});

}  // namespace catalog_import

// Writes a gathered catalog update into the database in one transaction: the
// old genres, sub-genres and stations go, the refresh date is set, the new
// rows come in. Sub-genres that no station was placed in are not kept. On any
// failure the transaction is rolled back, so the old catalog stays whole, and
// the failure is raised as a StoreError. Nothing else runs meanwhile: the
// transaction lasts only as long as the writing itself.
#pragma once

#include "store/catalog_import/catalog_update.h"
#include "store/database/db_link.h"

#include <memory>

namespace catalog_import {

void ApplyCatalogUpdate(const std::shared_ptr<DBLink>& db, const CatalogUpdate& update);

}  // namespace catalog_import

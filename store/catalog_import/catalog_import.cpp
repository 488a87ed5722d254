#include "store/catalog_import/catalog_import.h"

#include "store/catalog_import/apply_catalog_update.h"
#include "store/catalog_import/read_catalog_update.h"
#include "store/catalog_import/update_file_text.h"

#include <QFile>

namespace catalog_import {

void ImportCatalogUpdate(const QString& path, const std::shared_ptr<DBLink>& db, const ImportHooks& hooks) {
  const UpdateFileSurvey survey = SurveyUpdateFile(path);
  if (hooks.linesCounted) hooks.linesCounted(survey.lineCount);
  {
    const CatalogUpdate update = ReadCatalogUpdate(path, survey.encoding, hooks.lineRead);
    ApplyCatalogUpdate(db, update);
  }
  // The catalog is in; a file that cannot be removed is simply replaced by the next download.
  QFile::remove(path);
}

}  // namespace catalog_import

/*
 * Walks the file's lines once as a small state machine: for the current section it waits for the
 * begin marker, then hands each line to the CatalogUpdate until the end marker moves it to the
 * next section. Date lines go in raw, and Menu and Stations lines go in split into fields. A
 * missing section or end marker throws StoreError.
 */
#include "store/catalog_import/read_catalog_update.h"

#include "store/database/store_error.h"

#include <QStringView>

#include <array>

namespace catalog_import {

namespace {

struct Section {
  const char* name;
  QString begin;
  QString end;
};

Section MakeSection(const char* name) {
  const QString separator = QString::fromLatin1(kFieldSeparator);
  const QString title = QString::fromLatin1(name);
  return {name, separator + QStringLiteral("Begin ") + title + separator,
          separator + QStringLiteral("End ") + title + separator};
}

// The line without the spaces (only spaces) at its ends.
QStringView WithoutOuterSpaces(QStringView line) {
  while (!line.isEmpty() && line.front() == u' ') line = line.sliced(1);
  while (!line.isEmpty() && line.back() == u' ') line.chop(1);
  return line;
}

QStringList Fields(const QString& line) {
  // An empty line has no fields at all, not one empty field.
  if (line.isEmpty()) return {};
  // Separators that meet give an empty field between them, and that field is kept.
  return line.split(QLatin1String(kFieldSeparator));
}

}  // namespace

CatalogUpdate ReadCatalogUpdate(const QString& path, TextEncoding encoding, const std::function<void()>& lineRead) {
  enum SectionIndex { kDate, kMenu, kStations, kSectionCount };
  // Built on the first call and shared by later ones.
  static const std::array<Section, kSectionCount> sections = {MakeSection("Date"), MakeSection("Menu"),
                                                              MakeSection("Stations")};
  CatalogUpdate update;
  UpdateFileReader reader(path, encoding);
  int current = kDate;
  bool inside = false;
  QString line;
  // Reading stops right after the Stations end marker, so lines after it are neither read nor
  // reported to lineRead.
  while (current < kSectionCount && reader.Next(line)) {
    if (lineRead) lineRead();
    const Section& section = sections[static_cast<size_t>(current)];
    if (!inside) {
      // Only the current section's begin marker counts here, so a later section's marker that
      // comes first is skipped like any other line.
      inside = WithoutOuterSpaces(line) == section.begin;
      continue;
    }
    if (WithoutOuterSpaces(line) == section.end) {
      inside = false;
      ++current;
      continue;
    }
    switch (current) {
      case kDate:
        update.AddDateLine(line);
        break;
      case kMenu:
        update.AddMenuLine(Fields(line));
        break;
      default:
        update.AddStationLine(Fields(line));
        break;
    }
  }
  if (current < kSectionCount) {
    const QString name = QString::fromLatin1(sections[static_cast<size_t>(current)].name);
    throw StoreError(inside ? QStringLiteral("The station update file ends inside its %1 section.").arg(name)
                            : QStringLiteral("The station update file holds no %1 section.").arg(name));
  }
  return update;
}

}  // namespace catalog_import

#include "player/window_helpers.h"

#include <QApplication>
#include <QFileDialog>
#include <QWidget>

namespace player {

std::int32_t ArrayUpperBound(const QVariant& value) {
  if (value.typeId() == QMetaType::QStringList) return ArrayUpperBound(value.toStringList());
  if (value.typeId() == QMetaType::QVariantList) return ArrayUpperBound(value.toList());
  return -1;
}

namespace {

// A window's owner is the window its parent widget belongs to; a child
// widget's owner is the window that holds it.
QWidget* OwnerOf(QWidget* window) {
  QWidget* parent = window->parentWidget();
  return parent ? parent->window() : nullptr;
}

}  // namespace

QWidget* GetTopOwnerWindow(QWidget* form) {
  if (!form) throw ProgramError(std::string(kUnexpectedErrorPrefix) + "no window was given");
  QWidget* last = nullptr;
  for (QWidget* owner = OwnerOf(form->window()); owner; owner = OwnerOf(owner)) last = owner;
  return last;
}

QString BrowseForFolder(const QString& startFolder) {
  try {
    // Owned by whichever of the program's windows is active, and modal to it.
    QFileDialog dialog(QApplication::activeWindow(), QString::fromLatin1(kBrowseForFolderCaption));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::LookIn, QString::fromLatin1(kBrowseForFolderTitle));
    dialog.setDirectory(startFolder.trimmed());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return startFolder;
    return dialog.selectedFiles().first();
  } catch (const std::exception& error) {
    throw ProgramError(error.what());
  }
}

}  // namespace player

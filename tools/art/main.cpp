// tolvarine_art OUTPUT_FOLDER: draws every picture of the player into the
// folder (the repository's resources/), with the resource list skin.qrc and
// the skin's layout skin/layout.json. Every run draws the same pixels.
#include "tools/art/art_set.h"
#include "tools/art/layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

// A rectangle as [x, y, width, height].
QJsonArray RectJson(const QRect& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

QByteArray LayoutJson() {
  QJsonObject buttons;
  // Keyed by control name, so a repeated name keeps only its last rectangle.
  for (const art::ButtonSpec& button : art::MainButtons()) buttons[button.name] = RectJson(button.rect);
  QJsonObject labels;
  for (const art::LabelSpec& label : art::MainLabels()) labels[label.name] = RectJson(label.rect);
  QJsonObject layout;
  layout["size"] = QJsonArray{art::kMainSize.width(), art::kMainSize.height()};
  layout["face"] = RectJson(art::kFaceRect);
  layout["buttons"] = buttons;
  layout["labels"] = labels;
  return QJsonDocument(layout).toJson(QJsonDocument::Indented);
}

// Only files whose compiledIn flag is set are listed. layout.json is written apart from the set,
// so it is appended by hand.
QByteArray ResourceList(const art::ArtSet& set) {
  QByteArray qrc = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
  for (const art::ArtFile& file : set) {
    if (file.compiledIn) qrc += "  <file>" + file.path.toUtf8() + "</file>\n";
  }
  qrc += "  <file>skin/layout.json</file>\n</qresource>\n</RCC>\n";
  return qrc;
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  // Creates any missing folders first. Success needs both a successful open and the whole buffer
  // written.
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool WritePicture(const QString& path, const QImage& image) {
  QDir().mkpath(QFileInfo(path).path());
  // JPEG files are saved at quality 92. Pictures without alpha are stored as 24-bit RGB, and -1
  // lets Qt choose its default for other formats.
  const bool photo = path.endsWith(".jpg");
  const QImage stored = photo || image.hasAlphaChannel() ? image : image.convertToFormat(QImage::Format_RGB888);
  return stored.save(path, nullptr, photo ? 92 : -1);
}

}  // namespace

int main(int argc, char** argv) {
  // Drawing needs no display: the offscreen platform is chosen unless one is already set. This
  // must come before the application object exists.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Checked after QGuiApplication is built, because its constructor strips the Qt options it
  // recognises from argc and argv.
  if (argc != 2) {
    std::fprintf(stderr, "usage: tolvarine_art OUTPUT_FOLDER\n");
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[1]);
  art::ArtSet set;
  // The draw order sets the order of the set, and with it the order of skin.qrc.
  art::DrawSkin(set);
  art::DrawIcons(set);
  art::DrawMenuArt(set);
  art::DrawToolbarArt(set);
  art::DrawBackgrounds(set);
  bool ok = true;
  // `&& ok` comes after the call so that every file is still attempted after a failure.
  for (const art::ArtFile& file : set) ok = WritePicture(output + "/" + file.path, file.image) && ok;
  ok = WriteBytes(output + "/skin/layout.json", LayoutJson()) && ok;
  ok = WriteBytes(output + "/skin.qrc", ResourceList(set)) && ok;
  std::printf("%lld pictures written to %s\n", static_cast<long long>(set.size()), argv[1]);
  // Exit status is 1 if any write failed, otherwise 0.
  return ok ? 0 : 1;
}

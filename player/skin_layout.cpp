/*
 * Reads the skin's layout description once from the compiled-in resources and answers lookups from
 * it. A missing or unparsable file leaves an empty object, so every name gets a null rectangle and
 * no button is listed.
 */
#include "player/skin_layout.h"

#include "player/skin.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace player {

namespace {

QJsonObject LoadLayout() {
  LoadSkinBitmap(QStringLiteral("MAIN"));  // makes sure the compiled-in resources are there
  QFile file(QStringLiteral(":/skin/layout.json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

QRect RectFrom(const QJsonValue& value) {
  const QJsonArray numbers = value.toArray();
  // Anything but an array of exactly four numbers (x, y, width, height) gives a null rectangle; a
  // non-array value and [10, 20, 30] both end here.
  if (numbers.size() != 4) return {};
  return QRect(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt());
}

const QJsonObject& Layout() {
  // Built on the first call, from whichever thread makes it; a function-local static is
  // initialised once.
  static const QJsonObject layout = LoadLayout();
  return layout;
}

}  // namespace

QStringList SkinLayoutButtons() { return Layout().value(QStringLiteral("buttons")).toObject().keys(); }

QRect SkinLayoutRect(const QString& controlName) {
  const QJsonObject& layout = Layout();
  if (controlName == QLatin1String("picFace")) return RectFrom(layout.value(QStringLiteral("face")));
  // Buttons are searched before labels, so a name placed in both groups gets the button's
  // rectangle.
  for (const char* group : {"buttons", "labels"}) {
    const QJsonValue found = layout.value(QLatin1String(group)).toObject().value(controlName);
    if (!found.isUndefined()) return RectFrom(found);
  }
  return {};
}

}  // namespace player

// The property store of a window that holds controls: each control writes its
// saved properties under their keys and reads them back, with a default for a
// key that is not there.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace player {

class PropertyBag {
 public:
  // Writing a key again replaces its value and keeps its place.
  void WriteProperty(const QString& key, const QVariant& value) {
    for (auto& entry : entries_) {
      if (entry.first == key) {
        entry.second = value;
        return;
      }
    }
    entries_.append({key, value});
  }

  QVariant ReadProperty(const QString& key, const QVariant& defaultValue) const {
    for (const auto& entry : entries_) {
      if (entry.first == key) return entry.second;
    }
    return defaultValue;
  }

  // The keys in the order they were first written.
  QStringList keys() const {
    QStringList result;
    for (const auto& entry : entries_) result.append(entry.first);
    return result;
  }

 private:
  QList<QPair<QString, QVariant>> entries_;
};

}  // namespace player

// The one error the store raises: a number and a description, as the player
// shows it ("An unexpected error occurred: " + description).
#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

// The automation object-error base 0x80040000 plus 1001.
inline constexpr std::int32_t kStoreErrorNumber = static_cast<std::int32_t>(0x800403E9u);

class StoreError : public std::runtime_error {
 public:
  explicit StoreError(const QString& description)
      : std::runtime_error(description.toStdString()), description_(description) {}
  std::int32_t Number() const { return kStoreErrorNumber; }
  const QString& Description() const { return description_; }

 private:
  QString description_;
};

// Descriptions of conversion failures, in the words the player's users know.
inline const QString kTypeMismatch = QStringLiteral("Type mismatch");
inline const QString kOverflow = QStringLiteral("Overflow");
inline const QString kSubscriptOutOfRange = QStringLiteral("Subscript out of range");

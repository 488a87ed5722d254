// Helpers several of the player's windows share: the program's error, the
// upper bound of a list that may never have been filled, the top owner of a
// window, and the folder chooser.
#pragma once

#include <QString>
#include <QVariant>

#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>

class QWidget;

namespace player {

// The number the program raises its own errors with: 1001 above the base of
// object errors.
inline constexpr std::int32_t kObjectErrorBase = static_cast<std::int32_t>(0x80040000u);
inline constexpr std::int32_t kProgramErrorNumber = kObjectErrorBase + 1001;

inline constexpr char kUnexpectedErrorPrefix[] = "An unexpected error occurred: ";
// The description of the failure raised when an object a call needs is not there.
inline constexpr char kObjectNotSet[] = "Object variable or With block variable not set";

// An error the program raises to the caller, with its number and description.
class ProgramError : public std::runtime_error {
 public:
  explicit ProgramError(const std::string& description, std::int32_t number = kProgramErrorNumber)
      : std::runtime_error(description), number_(number) {}
  std::int32_t number() const { return number_; }

 private:
  std::int32_t number_;
};

// The upper bound of a list: its last index, or -1 when it holds nothing or
// is no list at all. Lists that the store hands over keep element 0 empty, so
// an empty one-based list gives 0.
template <typename List>
  requires requires(const List& list) { { list.size() } -> std::convertible_to<std::int64_t>; }
std::int32_t ArrayUpperBound(const List& list) {
  return static_cast<std::int32_t>(list.size()) - 1;
}
std::int32_t ArrayUpperBound(const QVariant& value);

// The last window of the window's chain of owners; nullptr when it has no owner.
QWidget* GetTopOwnerWindow(QWidget* form);

// Lets the user choose a folder, starting at `startFolder` (blanks around it
// are ignored). Cancelling returns `startFolder` exactly as it was passed.
QString BrowseForFolder(const QString& startFolder);

// The chooser's texts.
inline constexpr char kBrowseForFolderCaption[] = "Browse for Folder";
inline constexpr char kBrowseForFolderTitle[] = "Select a folder...";

}  // namespace player

/*
 * Shows prefix + description in a plain OK box under the program title.
 */
#include "player/common/failure_report.h"

namespace player {

void ShowFailure(QWidget* owner, const QString& description, const QString& prefix) {
  ShowMessage(owner, prefix + description, kProgramTitle, MessageIcon::None, MessageButtons::Ok);
}

}  // namespace player

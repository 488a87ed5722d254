#include "player/common/message_box.h"

#include "player/common/program_ending.h"
#include "player/common/window_placement.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace player {

namespace {

MessageBoxScript& Script() {
  static MessageBoxScript script;
  return script;
}

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Exclamation: return QMessageBox::Warning;
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQtButtons(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::Ok: break;
  }
  return QMessageBox::Ok;
}

int ToAnswer(int qtButton) {
  switch (qtButton) {
    case QMessageBox::Cancel: return kAnswerCancel;
    case QMessageBox::Yes: return kAnswerYes;
    case QMessageBox::No: return kAnswerNo;
    default: return kAnswerOk;
  }
}

// What Escape answers: the answer that changes nothing.
int EscapeAnswer(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel: return kAnswerCancel;
    case MessageButtons::YesNo: return kAnswerNo;
    case MessageButtons::Ok: break;
  }
  return kAnswerOk;
}

}  // namespace

int ShowMessage(QWidget* owner, const QString& text, const QString& title, MessageIcon icon, MessageButtons buttons) {
  // Once the end is asked for, nobody is there to answer.
  if (ProgramEndRequested()) return EscapeAnswer(buttons);
  if (Script()) return Script()(MessageBoxRequest{owner, text, title, icon, buttons});
  // The owner may be closed by an event handled while the box is open.
  QPointer<QMessageBox> box = new QMessageBox(ToQtIcon(icon), title, text, ToQtButtons(buttons), owner);
  box->setAttribute(Qt::WA_DeleteOnClose, false);
  // Over its owner and whole on the owner's screen, as the dialogs open.
  CentreWhenFirstShown(*box);
  const int answer = ToAnswer(box->exec());
  delete box.data();
  return answer;
}

void SetMessageBoxScript(MessageBoxScript script) { Script() = std::move(script); }

void SystemBeep() { QApplication::beep(); }

}  // namespace player

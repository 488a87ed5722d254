// The program's message boxes: modal (a nested loop that engine events still
// reach), titled "Tolvarine" unless a title is given. Tests replace the user
// with a script that answers each box without showing it.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace player {

inline constexpr char kProgramTitle[] = "Tolvarine";

enum class MessageIcon { None, Information, Exclamation, Critical, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
// The answers, numbered as the platform's message boxes number them.
enum MessageAnswer : int { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

struct MessageBoxRequest {
  QWidget* owner = nullptr;
  QString text;
  QString title;
  MessageIcon icon = MessageIcon::None;
  MessageButtons buttons = MessageButtons::Ok;
};

// Shows the box and returns the answer (Escape answers Cancel, or No, or OK).
// Once the program's end has been asked for, no box is shown: the answer is
// Escape's.
int ShowMessage(QWidget* owner, const QString& text, const QString& title = kProgramTitle,
                MessageIcon icon = MessageIcon::None, MessageButtons buttons = MessageButtons::Ok);

// While set, every box goes to the script instead of the screen; nullptr restores the screen.
using MessageBoxScript = std::function<int(const MessageBoxRequest&)>;
void SetMessageBoxScript(MessageBoxScript script);

// The system beep.
void SystemBeep();

}  // namespace player

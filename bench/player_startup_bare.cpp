// The start-up benchmark's reference: a program that shows one bare Qt window
// of the main window's size, titled so that the benchmark finds it, and runs
// until it is stopped.
#include "bench/player_startup_titles.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QString::fromLatin1(player_bench::kBareWindowTitle));
  window.resize(491, 300);
  window.show();
  return app.exec();
}

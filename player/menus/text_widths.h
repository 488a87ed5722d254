// Widths of texts in one font, for lists of thousands of names: a quick
// estimate (the sum of the characters' widths, each measured once) and the
// exact width of the laid-out text.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <array>

namespace player {

class TextWidths {
 public:
  explicit TextWidths(const QFont& font);

  qreal Estimate(const QString& text);
  qreal Measure(const QString& text) const { return m_Metrics.horizontalAdvance(text); }

 private:
  qreal CharacterWidth(QChar character);

  QFontMetricsF m_Metrics;
  std::array<qreal, 256> m_Latin1{};  // negative until measured
  QHash<char16_t, qreal> m_Others;
};

}  // namespace player

#include "player/menus/text_widths.h"

namespace player {

// Caches the advance of each character: codes below 256 in an array marked -1 until measured, and
// all others in a hash. Estimate adds up the cached widths, so kerning and shaping may make it
// differ from Measure.
TextWidths::TextWidths(const QFont& font) : m_Metrics(font) { m_Latin1.fill(-1); }

qreal TextWidths::CharacterWidth(QChar character) {
  const char16_t code = character.unicode();
  if (code < m_Latin1.size()) {
    qreal& width = m_Latin1[code];
    if (width < 0) width = m_Metrics.horizontalAdvance(character);
    return width;
  }
  auto found = m_Others.constFind(code);
  if (found != m_Others.constEnd()) return *found;
  const qreal width = m_Metrics.horizontalAdvance(character);
  m_Others.insert(code, width);
  return width;
}

qreal TextWidths::Estimate(const QString& text) {
  qreal width = 0;
  for (QChar character : text) width += CharacterWidth(character);
  return width;
}

}  // namespace player

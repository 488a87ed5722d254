/*
 * Each drawing call records one DrawOperation that snapshots the canvas's current pen, brush and,
 * for text, alignment. Later changes to the canvas therefore do not alter what was already
 * recorded.
 */
#include "platform/com/canvas.h"

namespace com {

bool Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  if (!hdc) return false;
  DrawOperation operation;
  operation.kind = DrawOperation::Kind::Rectangle;
  operation.rect = RECT{left, top, right, bottom};
  operation.pen = hdc->pen;
  operation.brush = hdc->brush;
  hdc->Record(std::move(operation));
  return true;
}

UINT SetTextAlign(HDC hdc, UINT align) {
  if (!hdc) return 0;
  const UINT previous = hdc->textAlign;
  hdc->textAlign = align;
  return previous;
}

bool TextOut(HDC hdc, int x, int y, const char* text, int length) {
  // A negative length, or missing text with a nonzero length, is refused; null text with length 0
  // records empty text.
  if (!hdc || length < 0 || (length > 0 && !text)) return false;
  DrawOperation operation;
  operation.kind = DrawOperation::Kind::Text;
  operation.point = POINT{x, y};
  operation.text.assign(text ? text : "", static_cast<std::size_t>(length));
  operation.textAlign = hdc->textAlign;
  operation.pen = hdc->pen;
  operation.brush = hdc->brush;
  hdc->Record(std::move(operation));
  return true;
}

}  // namespace com

// A small drawing surface that stands in for a device context: it keeps the
// current pen, brush and text alignment, and records what is drawn on it so
// that a container (or a test) can read it back.
#pragma once

#include "platform/com/types.h"

#include <string>
#include <utility>
#include <vector>

namespace com {

using COLORREF = DWORD;
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}

// Text alignment flags (horizontal | vertical).
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

struct Pen {
  COLORREF color = RGB(0, 0, 0);
  int width = 1;
  bool operator==(const Pen&) const = default;
};

struct Brush {
  COLORREF color = RGB(255, 255, 255);
  bool operator==(const Brush&) const = default;
};

struct DrawOperation {
  enum class Kind { Rectangle, Text };
  Kind kind = Kind::Rectangle;
  RECT rect;         // Rectangle: its bounds
  POINT point;       // Text: the reference point
  std::string text;  // Text: UTF-8
  UINT textAlign = TA_LEFT;
  Pen pen;
  Brush brush;
};

class Canvas {
 public:
  Pen pen;
  Brush brush;
  UINT textAlign = TA_LEFT | TA_TOP;

  const std::vector<DrawOperation>& operations() const { return operations_; }
  void Record(DrawOperation operation) { operations_.push_back(std::move(operation)); }
  void Clear() { operations_.clear(); }

 private:
  std::vector<DrawOperation> operations_;
};

using HDC = Canvas*;

// Outlines with the current pen and fills with the current brush.
bool Rectangle(HDC hdc, int left, int top, int right, int bottom);
// Returns the previous alignment.
UINT SetTextAlign(HDC hdc, UINT align);
// `text` is UTF-8, `length` in bytes; the current alignment places it at (x, y).
bool TextOut(HDC hdc, int x, int y, const char* text, int length);

}  // namespace com

/*
 * Paints the control's face onto the container's device context with plain drawing calls, then
 * reports success.
 */
#include "engine/library/draw_control.h"

#include "engine/application/application_interface.h"

#include <cstring>

com::HRESULT DrawControl(com::HDC hdc, const com::RECTL& bounds) {
  com::Rectangle(hdc, bounds.left, bounds.top, bounds.right, bounds.bottom);
  com::SetTextAlign(hdc, com::TA_CENTER | com::TA_BASELINE);
  const char* text = tolvarine_stream::kVersionIndependentProgId;
  // Integer midpoints are used: for example, bounds 10..110 by 0..41 give the point (60, 20).
  com::TextOut(hdc, (bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2, text,
               static_cast<int>(std::strlen(text)));
  return com::S_OK;
}

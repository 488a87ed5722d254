#pragma once

#include "platform/com/canvas.h"
#include "platform/com/hresult.h"

// What the control shows when its container asks it to paint: a rectangle
// over the bounds (current pen and brush) and the class's ProgID centred on
// the middle point, on its baseline.
com::HRESULT DrawControl(com::HDC hdc, const com::RECTL& bounds);

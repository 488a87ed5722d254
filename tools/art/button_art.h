// One picture of one image button, drawn over the piece of the main skin it
// covers so that its soft edge blends into the body; outside its outline the
// picture is key colour.
#pragma once

#include "tools/art/layout.h"

#include <QImage>

namespace art {

enum class ButtonLook { Up, Down, Disabled, Checked };

QImage DrawButtonPicture(const ButtonSpec& button, ButtonLook look, const QImage& backdrop);

}  // namespace art

#pragma once
// What the private-lesson screens share in building their widget trees.

#include "core/lists/ScreenKit.h"

#include <QString>

namespace lessons {

using screen::named;

} // namespace lessons

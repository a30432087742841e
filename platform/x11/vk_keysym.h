// The VK <-> keysym table is shared by every backend; X keysyms have the same values.
#pragma once

#include <X11/X.h>

#include "platform/keys/vk_keysym.h"

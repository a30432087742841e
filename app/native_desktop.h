// The system's own desktop backend, for the program's keys and typed text.
#pragma once

#include <memory>

#include "platform/desktop.h"

// Throws std::runtime_error with a one-line reason when the desktop cannot be reached.
std::unique_ptr<Tsumiki::Desktop> createSystemDesktop();

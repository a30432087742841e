// Not built: what system_headers_check.sh must refuse (layers.system_headers_refused).
// clang-format off
#include <string>
#include <windows.h>
#  include <sys/stat.h>
#include "windows.h"
#include "text/cp932.h"
#include <boost/shared_ptr.hpp>

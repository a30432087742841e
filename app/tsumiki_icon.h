// The icon resource "TsumikiIcon", shared by every window and the tray icon.
#pragma once

#include <wx/icon.h>

const wxIcon& tsumikiIcon();

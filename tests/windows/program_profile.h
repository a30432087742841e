// Where program_wine_test keeps the user's files: a folder of this name in %USERPROFILE%, which
// it makes the program's %USERPROFILE%.
#pragma once

namespace Tsumiki::WineTesting {

constexpr wchar_t kProfileName[] = L"ユーザー";

}  // namespace Tsumiki::WineTesting

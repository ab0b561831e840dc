// Where the system keeps the user's and the program's folders, asked of the shell on every call
// (a user may move Documents or Downloads while the launcher runs).
//
// | folder                  | where                                   |
// |-------------------------|-----------------------------------------|
// | Home                    | the Profile known folder                |
// | Audio … Templates       | Music, Documents, Downloads, Pictures,  |
// |                         | Public, Videos, Desktop, Templates      |
// | Cache, LocalData        | LocalAppData                            |
// | Config, Data            | RoamingAppData                          |
// | Temp                    | the user's temporary folder             |
// | Resources               | the folder of the program's executable  |
// | Runtime, Executables,   | none: Windows has no such folder        |
// | Fonts                   |                                         |
#pragma once

#include <string>

#include "platform/platform.h"

namespace quillmar::platform::win32 {

Result<std::string> known_folder_path(KnownFolder folder);

}  // namespace quillmar::platform::win32

// The menu commands that put a menu on screen: a context menu, the application's menu, a
// window's menu bar.
#pragma once

#include "commands/command.h"

namespace quillmar {

bool popup(Invocation& call);
bool set_as_app_menu(Invocation& call);
bool set_as_window_menu(Invocation& call);

}  // namespace quillmar

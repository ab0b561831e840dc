// The picture of a menu item: RGBA pixels as a 32-bit premultiplied top-down DIB section, the
// form menus draw with its transparency, scaled down to the menu's icon size when larger.
// Named icons: Windows has no icon theme; the names of the window buttons ("window-close",
// "window-minimize", "window-maximize", "window-restore", and "view-restore") show the system's
// own menu pictures of them, and every other name shows no picture.
#pragma once

#include <windows.h>

#include "platform/menu.h"

namespace quillmar::platform::win32 {

class MenuBitmap {
 public:
  MenuBitmap() = default;
  // The picture of `icon`, at most `size` pixels wide and high; empty when it cannot be shown.
  static MenuBitmap of(const MenuIcon& icon, int size);
  ~MenuBitmap();
  MenuBitmap(MenuBitmap&& other) noexcept;
  MenuBitmap& operator=(MenuBitmap&& other) noexcept;
  MenuBitmap(const MenuBitmap&) = delete;
  MenuBitmap& operator=(const MenuBitmap&) = delete;

  HBITMAP get() const { return handle_; }

 private:
  MenuBitmap(HBITMAP handle, bool owned) : handle_(handle), owned_(owned) {}
  HBITMAP handle_ = nullptr;
  bool owned_ = false;  // the system's own pictures (HBMMENU_*) are not deleted
};

}  // namespace quillmar::platform::win32

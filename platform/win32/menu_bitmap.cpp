/*
 * Makes the bitmap a menu item shows, either one of the system's predefined pictures or a new DIB
 * section filled from RGBA pixels. MenuBitmap::of chooses between them, works out the scaled size
 * and lets fill() average and premultiply the pixels. The owned_ flag travels with the handle
 * through moves, so a created bitmap is deleted once and a system picture is left alone.
 */
#include "platform/win32/menu_bitmap.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace quillmar::platform::win32 {
namespace {

struct SystemPicture {
  std::string_view name;
  HBITMAP picture;
};

const std::array kSystemPictures = {
    SystemPicture{"window-close", HBMMENU_POPUP_CLOSE},
    SystemPicture{"window-minimize", HBMMENU_POPUP_MINIMIZE},
    SystemPicture{"window-maximize", HBMMENU_POPUP_MAXIMIZE},
    SystemPicture{"window-restore", HBMMENU_POPUP_RESTORE},
    SystemPicture{"view-restore", HBMMENU_POPUP_RESTORE},
};

// Premultiplied BGRA of `icon`, `width` by `height`, each pixel the average of the source
// pixels its area covers (the whole picture when it is not scaled).
void fill(uint8_t* out, const MenuIcon& icon, uint32_t width, uint32_t height) {
  const auto* in = reinterpret_cast<const uint8_t*>(icon.rgba.data());
  for (uint32_t y = 0; y < height; ++y) {
    // Each output row covers a band of source rows: going from 32 rows to 16, row 3 covers rows 6
    // and 7. The max keeps a band at least one row high, so the average below does not divide by
    // zero.
    const uint32_t y0 = y * icon.height / height;
    const uint32_t y1 = std::max(y0 + 1, (y + 1) * icon.height / height);
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t x0 = x * icon.width / width;
      const uint32_t x1 = std::max(x0 + 1, (x + 1) * icon.width / width);
      uint64_t r = 0, g = 0, b = 0, a = 0;
      for (uint32_t sy = y0; sy < y1; ++sy) {
        for (uint32_t sx = x0; sx < x1; ++sx) {
          const uint8_t* p = in + (size_t{sy} * icon.width + sx) * 4;
          // Colours are weighted by their alpha, so fully transparent pixels do not tint the edges
          // of the picture.
          r += uint64_t{p[0]} * p[3];
          g += uint64_t{p[1]} * p[3];
          b += uint64_t{p[2]} * p[3];
          a += p[3];
        }
      }
      const uint64_t n = uint64_t{y1 - y0} * (x1 - x0);
      uint8_t* q = out + (size_t{y} * width + x) * 4;
      // The sums already hold colour times alpha, so dividing by 255 and the pixel count gives the
      // premultiplied average: one pixel with red 200 and alpha 128 yields 100. The order changes
      // from RGBA to BGRA.
      q[0] = static_cast<uint8_t>(b / (n * 255));
      q[1] = static_cast<uint8_t>(g / (n * 255));
      q[2] = static_cast<uint8_t>(r / (n * 255));
      q[3] = static_cast<uint8_t>(a / n);
    }
  }
}

}  // namespace

MenuBitmap MenuBitmap::of(const MenuIcon& icon, int size) {
  if (!icon.theme_name.empty()) {
    for (const auto& known : kSystemPictures) {
      if (known.name == icon.theme_name) return MenuBitmap(known.picture, false);
    }
    // A theme name decides alone; pixels given beside an unknown name are not used.
    return {};
  }
  // Descriptions carry exactly width * height * 4 bytes; absurd sizes are not drawn.
  if (icon.width == 0 || icon.height == 0 || icon.width > 65535 || icon.height > 65535 ||
      icon.rgba.size() != size_t{icon.width} * icon.height * 4 || size <= 0) {
    return {};
  }
  // With sides of at most 65535, the 32-bit products here and in fill() cannot overflow.
  const uint32_t longest = std::max(icon.width, icon.height);
  const auto fit = static_cast<uint32_t>(size);
  // The longer side is brought to `size` and the other follows: 64 by 32 at size 16 becomes 16 by
  // 8. A very thin picture, such as 100 by 1, keeps one pixel.
  const uint32_t width = longest <= fit ? icon.width : std::max(1u, icon.width * fit / longest);
  const uint32_t height = longest <= fit ? icon.height : std::max(1u, icon.height * fit / longest);

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // The pixel memory belongs to the bitmap and goes with it, so it is not freed separately.
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return {};
  fill(static_cast<uint8_t*>(bits), icon, width, height);
  return MenuBitmap(bitmap, true);
}

MenuBitmap::~MenuBitmap() {
  if (owned_ && handle_) DeleteObject(handle_);
}

MenuBitmap::MenuBitmap(MenuBitmap&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), owned_(std::exchange(other.owned_, false)) {}

MenuBitmap& MenuBitmap::operator=(MenuBitmap&& other) noexcept {
  if (this != &other) {
    // The bitmap held so far is deleted first, as its handle is about to be overwritten.
    if (owned_ && handle_) DeleteObject(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

}  // namespace quillmar::platform::win32

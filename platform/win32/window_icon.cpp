/*
 * Copies RGBA pixels into a colour bitmap, pairs it with a blank mask and has Windows build an
 * icon from the two, giving null if a checked step fails.
 */
#include "platform/win32/window_icon.h"

#include <vector>

namespace quillmar::platform::win32 {

HICON icon_from_rgba(std::string_view rgba, uint32_t width, uint32_t height) {
  // The 1024 limit keeps the signed casts and sizes below in range; a 32 by 32 icon needs exactly
  // 4096 bytes.
  if (width == 0 || height == 0 || width > 1024 || height > 1024 ||
      rgba.size() != size_t{width} * height * 4) {
    return nullptr;
  }
  // A top-down 32-bit colour bitmap (BGRA) whose alpha the icon uses, and an all-zero mask.
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = static_cast<LONG>(width);
  header.bV5Height = -static_cast<LONG>(height);
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!color) return nullptr;
  auto* out = static_cast<uint8_t*>(bits);
  for (size_t i = 0; i < size_t{width} * height; ++i) {
    out[i * 4 + 0] = static_cast<uint8_t>(rgba[i * 4 + 2]);
    out[i * 4 + 1] = static_cast<uint8_t>(rgba[i * 4 + 1]);
    out[i * 4 + 2] = static_cast<uint8_t>(rgba[i * 4 + 0]);
    out[i * 4 + 3] = static_cast<uint8_t>(rgba[i * 4 + 3]);
  }
  // Rows of a 1-bit bitmap are padded to 16-bit words: a width of 17 gives (32 / 16) * 2 = 4 bytes
  // a row.
  std::vector<uint8_t> mask_bits(((width + 15) / 16) * 2 * height, 0);
  HBITMAP mask =
      CreateBitmap(static_cast<int>(width), static_cast<int>(height), 1, 1, mask_bits.data());
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color;
  info.hbmMask = mask;
  HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
  // CreateIconIndirect copies both bitmaps, so they are freed here whether or not it succeeded.
  DeleteObject(color);
  if (mask) DeleteObject(mask);
  return icon;
}

}  // namespace quillmar::platform::win32

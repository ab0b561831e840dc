// The `image` command group: RGBA images that pages create and menus use as icons.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "commands/binding.h"
#include "commands/command.h"
#include "commands/resource_table.h"

namespace quillmar {

// An image as a page gave it: bytes, width and height, unchecked against each other.
class ImageResource final : public Resource {
 public:
  ImageResource(std::vector<uint8_t> rgba, uint32_t width, uint32_t height)
      : rgba(std::move(rgba)), width(width), height(height) {}
  const std::vector<uint8_t> rgba;
  const uint32_t width;
  const uint32_t height;
};

// This program decodes no image files.
inline constexpr std::string_view kFromBytesRefused =
    "reading an image from bytes is supported only when ICO or PNG decoding is built in";
inline constexpr std::string_view kFromPathRefused =
    "reading an image from a file is supported only when ICO or PNG decoding is built in";

// A JSON array of integers 0 to 255, read straight into bytes. The error is a binding detail.
Result<std::vector<uint8_t>> bind_bytes(const Json& value);

std::unique_ptr<CommandGroup> make_image_group();

}  // namespace quillmar

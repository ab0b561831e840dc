// Images are immutable once made, so every command runs at once in the dispatch of its call.
#include "operations/image.h"

#include "bridge/channel.h"
#include "operations/resource_lookup.h"

namespace quillmar {

Result<std::vector<uint8_t>> bind_bytes(const Json& value) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  // One pass from the parsed array into the bytes: no array of numbers in between.
  std::vector<uint8_t> bytes;
  bytes.reserve(value.size());
  for (const Json& item : value) {
    if (item.is_number_unsigned()) {
      const auto v = item.get_ref<const Json::number_unsigned_t&>();
      if (v > 255) return invalid_value(item, "u8");
      bytes.push_back(static_cast<uint8_t>(v));
    } else if (item.is_number_integer()) {
      const auto v = item.get_ref<const Json::number_integer_t&>();
      if (v < 0 || v > 255) return invalid_value(item, "u8");
      bytes.push_back(static_cast<uint8_t>(v));
    } else {
      return invalid_type(item, "u8");
    }
  }
  return bytes;
}

namespace {

// {"width": w, "height": h}, keys in this order.
std::string size_record(const ImageResource& image) {
  return "{\"width\":" + std::to_string(image.width) +
         ",\"height\":" + std::to_string(image.height) + "}";
}

class ImageGroup final : public CommandGroup {
 public:
  std::string_view name() const override { return "image"; }

  bool handle(Invocation& call) override {
    const std::string_view command = call.command;
    if (command == "new") return create(call);
    if (command == "rgba" || command == "size") return read(call);
    // Whatever the arguments: there is no decoder to hand them to.
    if (command == "from_bytes") return refuse(call, kFromBytesRefused);
    if (command == "from_path") return refuse(call, kFromPathRefused);
    return false;
  }

 private:
  static bool create(Invocation& call) {
    Args args(call);
    auto rgba = args.required("rgba", bind_bytes);
    auto width = args.required<uint32_t>("width");
    auto height = args.required<uint32_t>("height");
    if (!args.ok()) return args.fail(call);
    auto rid = add_resource(call, std::make_shared<ImageResource>(std::move(rgba), width, height));
    if (!rid) {
      call.responder.fail(rid.message());
    } else {
      call.responder.ok(*rid);
    }
    return true;
  }

  static bool read(Invocation& call) {
    Args args(call);
    auto rid = args.required<uint32_t>("rid");
    if (!args.ok()) return args.fail(call);
    auto image = find_resource<ImageResource>(call, rid);
    if (!image) {
      call.responder.fail(invalid_resource(rid));
    } else if (call.command == "size") {
      call.responder.resolve(CallOutcome::ok_json(size_record(*image)));
    } else {
      // Written straight from the bytes: the same JSON array of numbers, without a JSON value
      // per byte on the way.
      const std::string_view bytes(reinterpret_cast<const char*>(image->rgba.data()),
                                   image->rgba.size());
      call.responder.resolve(CallOutcome::ok_json(bytes_as_json_array(bytes)));
    }
    return true;
  }

  static bool refuse(Invocation& call, std::string_view why) {
    call.responder.fail(why);
    return true;
  }
};

}  // namespace

std::unique_ptr<CommandGroup> make_image_group() {
  return std::make_unique<ImageGroup>();
}

}  // namespace quillmar

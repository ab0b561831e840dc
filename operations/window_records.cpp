/*
 * Converts between window values and JSON in both directions. The to_record overloads build on one
 * another, so a monitor's record is assembled from those for positions, sizes and numbers. The two
 * argument parsers check the outer object and its unit key, then hand the inner value to
 * parse_pair, and the caller gets either a typed variant or the reason for the refusal.
 */
#include "operations/window_records.h"

#include <cmath>

#include <fmt/format.h>

#include "commands/binding.h"

namespace quillmar {

OrderedJson to_record(double value) {
  return std::isfinite(value) ? OrderedJson(value) : OrderedJson();
}
// A string literal passed to to_record lands here, because pointer to bool is a standard
// conversion and wins over constructing a std::string; wrap literals in std::string first.
OrderedJson to_record(bool value) {
  return value;
}
OrderedJson to_record(const std::string& value) {
  return value;
}
OrderedJson to_record(platform::Theme theme) {
  return theme == platform::Theme::Dark ? "dark" : "light";
}

OrderedJson to_record(const platform::PhysicalPosition& position) {
  // Ordered JSON keeps insertion order, so the order of these assignments is the order of the keys
  // a page receives.
  OrderedJson record;
  record["x"] = position.x;
  record["y"] = position.y;
  return record;
}

OrderedJson to_record(const platform::PhysicalSize& size) {
  OrderedJson record;
  record["width"] = size.width;
  record["height"] = size.height;
  return record;
}

OrderedJson to_record(const platform::CursorPosition& cursor) {
  OrderedJson record;
  record["x"] = to_record(cursor.x);
  record["y"] = to_record(cursor.y);
  return record;
}

OrderedJson to_record(const platform::MonitorInfo& monitor) {
  OrderedJson work_area;
  work_area["position"] = to_record(monitor.work_area.position);
  work_area["size"] = to_record(monitor.work_area.size);
  OrderedJson record;
  record["name"] = monitor.name ? OrderedJson(*monitor.name) : OrderedJson();
  record["size"] = to_record(monitor.bounds.size);
  record["position"] = to_record(monitor.bounds.position);
  record["workArea"] = std::move(work_area);
  record["scaleFactor"] = to_record(monitor.scale_factor);
  return record;
}

OrderedJson to_record(const std::optional<platform::MonitorInfo>& monitor) {
  return monitor ? to_record(*monitor) : OrderedJson();
}

OrderedJson to_record(const std::vector<platform::MonitorInfo>& monitors) {
  // Starts as an explicit array so that an empty list is written as [] and not as null.
  OrderedJson list = OrderedJson::array();
  for (const auto& monitor : monitors) list.push_back(to_record(monitor));
  return list;
}

OrderedJson to_record(const std::vector<std::string>& texts) {
  return texts;
}

namespace {

// The two fields of one unit's record, given as an object or as a two-element array.
template <class T, class Record>
Result<Record> parse_pair(const nlohmann::json& value, std::string_view expected,
                          std::string_view first, std::string_view second) {
  // Length is checked here so that a wrong array gets its own message: [800] for a physical size
  // gives "invalid length 1, expected struct PhysicalSize with 2 elements".
  if (value.is_array() && value.size() != 2) {
    return make_error(
        fmt::format("invalid length {}, expected {} with 2 elements", value.size(), expected));
  }
  Fields fields(value, std::string(expected));
  auto a = fields.required<T>(first);
  auto b = fields.required<T>(second);
  // The values a and b are used only once ok() holds. They fill Record in declaration order, so
  // first and second must name its members in that same order.
  if (!fields.ok()) return fields.error();
  return Record{a, b};
}

template <class T, class Size>
Result<Size> parse_dimensions(const nlohmann::json& value, std::string_view expected) {
  return parse_pair<T, Size>(value, expected, "width", "height");
}

}  // namespace

Result<SizeArgument> parse_size_argument(const nlohmann::json& value) {
  if (!value.is_object()) return invalid_type(value, "enum Size");
  // Exactly one key is required, which also makes begin() valid to dereference below; {} and an
  // object with both units are refused.
  if (value.size() != 1) return invalid_type(value, "map with a single key");
  const auto entry = value.begin();
  const std::string& unit = entry.key();
  const nlohmann::json& inner = entry.value();
  // Unit names match exactly, case included. {"Physical": [800, 600]} becomes a PhysicalSize of
  // 800 by 600, while "physical" falls through to the unknown variant error.
  if (unit == "Physical") {
    auto size = parse_dimensions<uint32_t, platform::PhysicalSize>(inner, "struct PhysicalSize");
    if (!size) return size.error();
    return SizeArgument(*size);
  }
  if (unit == "Logical") {
    auto size = parse_dimensions<double, LogicalSize>(inner, "struct LogicalSize");
    if (!size) return size.error();
    return SizeArgument(*size);
  }
  return make_error(fmt::format("unknown variant `{}`, expected `Physical` or `Logical`", unit));
}

Result<PositionArgument> parse_position_argument(const nlohmann::json& value) {
  if (!value.is_object()) return invalid_type(value, "enum Position");
  if (value.size() != 1) return invalid_type(value, "map with a single key");
  const auto entry = value.begin();
  const std::string& unit = entry.key();
  if (unit == "Physical") {
    auto position = parse_pair<int32_t, platform::PhysicalPosition>(
        entry.value(), "struct PhysicalPosition", "x", "y");
    if (!position) return position.error();
    return PositionArgument(*position);
  }
  if (unit == "Logical") {
    auto position =
        parse_pair<double, LogicalPosition>(entry.value(), "struct LogicalPosition", "x", "y");
    if (!position) return position.error();
    return PositionArgument(*position);
  }
  return make_error(fmt::format("unknown variant `{}`, expected `Physical` or `Logical`", unit));
}

}  // namespace quillmar

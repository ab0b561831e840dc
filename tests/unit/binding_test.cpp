// Argument binding: typed, optional and nested parameters, and the exact error texts.
#include <gtest/gtest.h>

#include "commands/binding.h"

namespace quillmar {
namespace {

using nlohmann::json;

TEST(DescribeJsonTest, Values) {
  // A whole floating point number keeps its `.0`, so 2.0 cannot be mistaken for the integer 2 in
  // an error, and quotes inside a string are escaped as in JSON.
  const std::pair<json, std::string> cases[] = {
      {json(nullptr), "null"},
      {json(true), "boolean `true`"},
      {json(5), "integer `5`"},
      {json(-5), "integer `-5`"},
      {json(1.5), "floating point `1.5`"},
      {json(2.0), "floating point `2.0`"},
      {json("x"), "string \"x\""},
      {json("a\"b"), "string \"a\\\"b\""},
      {json::array({1}), "sequence"},
      {json::object(), "map"},
      {json::binary({1, 2}), "byte array"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(describe_json(value), text) << value.dump();
}

// Binds one required parameter of type T under "v" from `body`; the error text, or "".
template <class T>
std::string bind_error(const json& body) {
  // Kept in a named variable so that the body outlives the `Args` reading from it.
  const CallBody call_body(body);
  Args args("cmd", call_body);
  (void)args.required<T>("v");
  // An empty text can stand for success because every failure message starts with the `invalid
  // args` prefix.
  return args.ok() ? "" : args.error();
}

TEST(ArgsTest, TypeDetails) {
  const std::string prefix = "invalid args `v` for command `cmd`: ";
  struct Case {
    std::string error;
    std::string expected_detail;  // empty: binds
  };
  // The wording separates two kinds of refusal. An integer outside the range is an invalid value:
  // u32 takes 4294967295 but not 4294967296 or -1. Anything else is an invalid type, even 1.0, as
  // floating point is not narrowed to an integer; the other way round, f64 does accept the integer
  // 3. A bad list element is reported by its own type, without its position. Null binds to a raw
  // `json` parameter but not to i32.
  const Case cases[] = {
      {bind_error<std::string>({{"v", "x"}}), ""},
      {bind_error<std::string>({{"v", 5}}),
       "invalid type: integer `5`, expected a borrowed string"},
      {bind_error<std::string>({{"v", json::array()}}),
       "invalid type: sequence, expected a borrowed string"},
      {bind_error<bool>({{"v", false}}), ""},
      {bind_error<bool>({{"v", "true"}}), "invalid type: string \"true\", expected a boolean"},
      {bind_error<bool>({{"v", 1}}), "invalid type: integer `1`, expected a boolean"},
      {bind_error<uint32_t>({{"v", 4294967295u}}), ""},
      {bind_error<uint32_t>({{"v", 4294967296u}}),
       "invalid value: integer `4294967296`, expected u32"},
      {bind_error<uint32_t>({{"v", -1}}), "invalid value: integer `-1`, expected u32"},
      {bind_error<uint32_t>({{"v", 1.5}}), "invalid type: floating point `1.5`, expected u32"},
      {bind_error<uint32_t>({{"v", 1.0}}), "invalid type: floating point `1.0`, expected u32"},
      {bind_error<uint32_t>({{"v", json::object()}}), "invalid type: map, expected u32"},
      {bind_error<int32_t>({{"v", -2147483648}}), ""},
      {bind_error<int32_t>({{"v", 2147483648u}}),
       "invalid value: integer `2147483648`, expected i32"},
      {bind_error<int32_t>({{"v", nullptr}}), "invalid type: null, expected i32"},
      {bind_error<double>({{"v", 1.5}}), ""},
      {bind_error<double>({{"v", 3}}), ""},
      {bind_error<double>({{"v", "1.5"}}), "invalid type: string \"1.5\", expected f64"},
      {bind_error<std::vector<uint32_t>>({{"v", {1, 2}}}), ""},
      {bind_error<std::vector<uint32_t>>({{"v", {1, "2"}}}),
       "invalid type: string \"2\", expected u32"},
      {bind_error<std::vector<uint32_t>>({{"v", 1}}),
       "invalid type: integer `1`, expected a sequence"},
      {bind_error<json>({{"v", nullptr}}), ""},
  };
  for (const Case& c : cases) {
    // The command and parameter are the same in all cases, so the table holds just the part after
    // the prefix.
    EXPECT_EQ(c.error, c.expected_detail.empty() ? "" : prefix + c.expected_detail);
  }
}

TEST(ArgsTest, BoundValues) {
  // The `ignored` key is not asked for by any call below, and `ok()` still holds at the end:
  // surplus keys are not an error.
  const json body = {{"text", "hé"}, {"flag", true},  {"count", 7},
                     {"delta", -3},  {"scale", 1.25}, {"ignored", "x"}};
  const CallBody call_body(body);
  Args args("cmd", call_body);
  EXPECT_EQ(args.required<std::string>("text"), "hé");
  EXPECT_TRUE(args.required<bool>("flag"));
  EXPECT_EQ(args.required<uint32_t>("count"), 7u);
  EXPECT_EQ(args.required<int32_t>("delta"), -3);
  EXPECT_EQ(args.required<double>("scale"), 1.25);
  EXPECT_TRUE(args.ok());
}

TEST(ArgsTest, OptionalParameters) {
  const CallBody body(json{{"label", nullptr}, {"value", "main"}, {"bad", 1}});
  Args args("cmd", body);
  EXPECT_EQ(args.optional<std::string>("label"), std::nullopt);  // null is absent
  EXPECT_EQ(args.optional<std::string>("missing"), std::nullopt);
  EXPECT_EQ(args.optional<std::string>("value"), "main");
  // Asked before `bad` is read, because a recorded failure stays: up to here null and missing keys
  // must not have counted as one.
  EXPECT_TRUE(args.ok());
  // A value of the wrong type also comes back as `nullopt`, so the result alone cannot tell it
  // from an absent one; `ok()` or `error()` can.
  EXPECT_EQ(args.optional<std::string>("bad"), std::nullopt);
  EXPECT_EQ(args.error(),
            "invalid args `bad` for command `cmd`: invalid type: integer `1`, expected a borrowed "
            "string");

  // Any body that is not an object supplies no key: optional ones are absent.
  const CallBody list_body(json::array({1, 2}));
  Args list("cmd", list_body);
  EXPECT_EQ(list.optional<uint32_t>("v"), std::nullopt);
  EXPECT_TRUE(list.ok());
}

TEST(ArgsTest, MissingKeyAndBytesPayload) {
  // The body has `Value` and the command asks for `value`: keys are matched case-sensitively, so
  // this counts as missing.
  const CallBody body(json{{"Value", 1}});
  Args missing("set_size", body);
  (void)missing.required<uint32_t>("value");
  EXPECT_EQ(
      missing.error(),
      "invalid args `value` for command `set_size`: command set_size missing required key value");

  // A bytes body supplies no keyed parameter, optional ones included.
  for (bool required : {true, false}) {
    // The body is raw bytes rather than JSON. Optional parameters fail here as well, unlike with a
    // list body, where they are merely absent.
    const CallBody payload(Bytes(std::string("\x89PNG")));
    Args bytes("from_bytes", payload);
    if (required) {
      (void)bytes.required<std::string>("bytes");
    } else {
      (void)bytes.optional<std::string>("bytes");
    }
    EXPECT_EQ(bytes.error(),
              "invalid args `bytes` for command `from_bytes`: command from_bytes expected a value "
              "for key bytes but the IPC call used a bytes payload");
  }
}

TEST(ArgsTest, FirstFailureDecides) {
  // Both reads fail, `a` for being missing and `b` for being a string. The error text must stay
  // that of `a`, so a command can bind all its parameters first and check once.
  const CallBody body(json{{"b", "x"}});
  Args args("cmd", body);
  (void)args.required<uint32_t>("a");
  (void)args.required<uint32_t>("b");
  EXPECT_EQ(args.error(), "invalid args `a` for command `cmd`: command cmd missing required key a");
}

// A size argument in the form window commands take: {"Physical": {...}} or {"Logical": [w, h]}.
struct Size {
  bool physical = false;
  double width = 0, height = 0;
};

// Returns the bare detail on failure; `Args` puts the parameter and command names in front, so
// this function needs to know neither.
Result<Size> parse_size(const Json& value) {
  // The size check also guarantees that `begin()` below points at an entry, and it refuses an
  // object naming both units.
  if (!value.is_object() || value.size() != 1) return invalid_type(value, "enum Size");
  const std::string& unit = value.begin().key();
  const Json& dims = value.begin().value();
  // Checked before the dimensions are looked at, so `{"Bogus": 800}` is reported as an unknown
  // variant and not for its integer.
  if (unit != "Physical" && unit != "Logical") {
    return make_error("unknown variant `" + unit + "`, expected `Physical` or `Logical`");
  }
  // `Fields` reads an object by name and an array by position, so the order of the two reads below
  // matters: `[800, 600.0]` gives width 800 and height 600. The struct name is built from the
  // unit, as in `struct LogicalSize`.
  Fields fields(dims, "struct " + unit + "Size");
  auto width = fields.required<double>("width");
  auto height = fields.required<double>("height");
  // One check covers both reads, as `Fields` remembers a failure the way `Args` does.
  if (!fields.ok()) return fields.error();
  return Size{unit == "Physical", width, height};
}

TEST(ArgsTest, NestedArgumentsWithAFromJsonFunction) {
  struct Case {
    json value;
    std::string detail;  // empty: binds to 800 x 600
  };
  // In nlohmann's brace syntax a list becomes an object if every element is a pair starting with a
  // string, otherwise an array. So `{800, 600.0}` is an array, while `{{"width", 800}}` is an
  // object.
  const Case cases[] = {
      {{{"Physical", {{"width", 800}, {"height", 600}}}}, ""},
      {{{"Logical", {800, 600.0}}}, ""},
      {{{"Logical", {{"width", 800}}}}, "missing field `height`"},
      {{{"Logical", {800}}}, "invalid length 1, expected struct LogicalSize"},
      {{{"Logical", {{"width", "800"}, {"height", 600}}}},
       "invalid type: string \"800\", expected f64"},
      {{{"Logical", 800}}, "invalid type: integer `800`, expected struct LogicalSize"},
      {{{"Bogus", 800}}, "unknown variant `Bogus`, expected `Physical` or `Logical`"},
      {"800x600", "invalid type: string \"800x600\", expected enum Size"},
  };
  for (const Case& c : cases) {
    const CallBody body(json{{"value", c.value}});
    Args args("set_size", body);
    Size size = args.required("value", parse_size);
    if (c.detail.empty()) {
      EXPECT_TRUE(args.ok()) << c.value.dump() << ": " << args.error();
      EXPECT_EQ(size.width, 800);
      EXPECT_EQ(size.height, 600);
    } else {
      EXPECT_EQ(args.error(), "invalid args `value` for command `set_size`: " + c.detail)
          << c.value.dump();
    }
  }
  const CallBody null_body(json{{"value", nullptr}});
  Args optional("set_size", null_body);
  // Null counts as absent before `parse_size` gets a say; given the null, it would have returned
  // an `enum Size` type error and `ok()` would be false.
  EXPECT_FALSE(optional.optional("value", parse_size).has_value());
  EXPECT_TRUE(optional.ok());
}

TEST(ArgsTest, FailAnswersTheCallOnce) {
  // Declared before `call` because the responder's callback captures it by reference and must not
  // outlive it.
  std::vector<std::string> answers;
  Invocation call;
  call.command = "greet";
  call.body = json::object();
  call.responder = Responder([&](CallOutcome outcome) { answers.push_back(outcome.json); });
  Args args(call);
  (void)args.required<std::string>("name");
  // Returns true when binding has failed, having already sent the error through the responder, so
  // a command can simply return at that point.
  EXPECT_TRUE(args.fail(call));
  EXPECT_FALSE(call.responder.pending());
  // The error travels as JSON, so the expected text is a dumped string, with its surrounding
  // quotes. Comparing the whole vector also shows that there was one answer and no second.
  EXPECT_EQ(answers, std::vector<std::string>{
                         json("invalid args `name` for command `greet`: command greet missing "
                              "required key name")
                             .dump()});
}

}  // namespace
}  // namespace quillmar

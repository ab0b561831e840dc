/*
 * Builds the script that passes a JSON value to a page callback, as a literal or as a quoted
 * `JSON.parse` argument.
 */
#include "bridge/callback_script.h"

#include "bridge/script_text.h"

namespace quillmar {

std::string callback_script(uint32_t id, std::string_view json, size_t max_quoted_length) {
  bool object_or_array = !json.empty() && (json.front() == '{' || json.front() == '[');
  std::string script;
  // Text of exactly 10240 bytes is still a literal, as is a string or number of any length.
  if (json.size() > kPlainJsonLimit && object_or_array) {
    size_t quoted = quoted_length(json);
    if (quoted < max_quoted_length) {
      script = run_callback_prefix(id, quoted + 12);
      append_json_parse_expression(script, json);
      script += ')';
      return script;
    }
  }
  script = run_callback_prefix(id, json.size());
  script += json;
  script += ')';
  return script;
}

}  // namespace quillmar

/*
 * Fills the page-script templates and lines the results up in the order they run. Texts are turned
 * into script expressions or literals before fill_template pastes them in, because fill_template
 * escapes nothing itself. The invoke script is rendered separately and reaches
 * assemble_page_scripts as finished text.
 */
#include "bridge/page_scripts.h"

#include <nlohmann/json.hpp>

#include "bridge/channel.h"
#include "bridge/ipc_scheme.h"
#include "bridge/script_text.h"
#include "support/json_reader.h"

namespace quillmar {
namespace {

// Data goes in as JSON.parse('…') so that no value can end the string it sits in.
std::string data_expression(const nlohmann::json& value) {
  return json_parse_expression(write_json(value));
}

// Labels go in as JSON string literals.
std::string string_literal(std::string_view text) {
  return write_json(nlohmann::json(text));
}

// Declarations in the text stay local to the function. The line break before the closing brace
// ends a trailing line comment.
std::string in_function_scope(std::string_view text) {
  std::string out = "(function () {\n";
  out += text;
  out += "\n})()";
  return out;
}

}  // namespace

std::string fill_template(
    std::string_view text,
    std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  // Pairs are applied one after another to the whole text, so a later pair also replaces its
  // placeholder inside a value inserted earlier. A placeholder without a pair stays as it is.
  std::string out(text);
  for (const auto& [name, value] : values) {
    std::string placeholder = "__TEMPLATE_" + std::string(name) + "__";
    // The search resumes behind the inserted value, so a value that contains its own placeholder
    // cannot loop forever.
    for (size_t at = out.find(placeholder); at != std::string::npos;
         at = out.find(placeholder, at + value.size())) {
      out.replace(at, placeholder.size(), value);
    }
  }
  return out;
}

std::string render_invoke_script(std::string_view invoke_key, std::string_view os_name) {
  // The limit goes in as a bare number, 65536, the same size above which the scheme parses JSON on
  // a worker.
  return fill_template(page_script::invoke,
                       {{"invoke_key", data_expression(invoke_key)},
                        {"os_name", data_expression(os_name)},
                        {"fetch_channel_data_command", data_expression(kChannelFetchCommand)},
                        {"posted_call_limit", std::to_string(kJsonParsedOnWorkersAbove)}});
}

std::vector<std::string> assemble_page_scripts(const PageScriptInputs& in) {
  std::vector<std::string> scripts;
  // Five covers the ipc, base, invoke and metadata scripts plus the bundle.
  scripts.reserve(5 + in.group_scripts.size() + in.api_scripts.size() + in.webview_scripts.size());
  scripts.emplace_back(page_script::ipc_global);
  scripts.emplace_back(page_script::base);
  scripts.emplace_back(in.invoke_script);
  scripts.push_back(
      fill_template(page_script::metadata, {{"window_label", string_literal(in.window_label)},
                                            {"webview_label", string_literal(in.webview_label)}}));

  // These parts share one function scope, so they must be joined before wrapping; freezing, when
  // asked for, comes first.
  std::string bundle;
  if (in.freeze_prototype) {
    bundle += page_script::freeze_prototype;
    bundle += '\n';
  }
  bundle += fill_template(page_script::pattern,
                          {{"pattern", data_expression(nlohmann::json{{"pattern", in.pattern}})}});
  bundle += '\n';
  bundle += page_script::ipc_dispatcher;
  bundle += '\n';
  bundle +=
      fill_template(page_script::core, {{"os_name", data_expression(in.os_name)},
                                        {"protocol_scheme", data_expression(in.protocol_scheme)}});
  bundle += '\n';
  bundle += page_script::listeners;
  scripts.push_back(in_function_scope(bundle));

  for (const auto& script : in.group_scripts) scripts.push_back(in_function_scope(script));
  for (auto script : in.api_scripts) scripts.emplace_back(script);
  for (const auto& script : in.webview_scripts) scripts.push_back(script);
  return scripts;
}

}  // namespace quillmar

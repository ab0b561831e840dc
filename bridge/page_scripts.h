// The start-up scripts of a web view: what every document runs before its own scripts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/target_system.h"

namespace quillmar {

// The bridge's page scripts, compiled in from bridge/scripts/.
namespace page_script {
extern const std::string_view api_global;
extern const std::string_view base;
extern const std::string_view core;
extern const std::string_view drag_region;
extern const std::string_view event_delivery;
extern const std::string_view event_internals;
extern const std::string_view event_listen;
extern const std::string_view freeze_prototype;
extern const std::string_view invoke;
extern const std::string_view ipc_dispatcher;
extern const std::string_view ipc_global;
extern const std::string_view link_click;
extern const std::string_view listeners;
extern const std::string_view metadata;
extern const std::string_view opener_api;
extern const std::string_view path_constants;
extern const std::string_view pattern;
}  // namespace page_script

// The operating-system name the page scripts are told; it picks their URL forms.
inline constexpr std::string_view kPageOsName = platform::kTargetIsWindows ? "windows" : "linux";

// The invoke script, with the invoke key: rendered once per process. The key appears in no
// other script.
std::string render_invoke_script(std::string_view invoke_key,
                                 std::string_view os_name = kPageOsName);

struct PageScriptInputs {
  std::string_view invoke_script;  // from render_invoke_script
  std::string_view window_label;
  std::string_view webview_label;
  std::string_view os_name = kPageOsName;
  std::string_view protocol_scheme = "http";  // "https" for web views that use that form
  bool freeze_prototype = false;
  std::string_view pattern = "brownfield";
  std::vector<std::string> group_scripts;     // in group registration order
  std::vector<std::string_view> api_scripts;  // the public API, in order
  std::vector<std::string> webview_scripts;   // the web view's own
};

// In execution order: the web view's `ipc` message channel, then the base, invoke and metadata
// scripts, the core bundle in one function scope, each group script in its own function scope,
// the public API scripts and the web view's own scripts.
std::vector<std::string> assemble_page_scripts(const PageScriptInputs& inputs);

// Replaces every `__TEMPLATE_<name>__` of `text` with its value.
std::string fill_template(
    std::string_view text,
    std::initializer_list<std::pair<std::string_view, std::string_view>> values);

}  // namespace quillmar

/*
 * Carries one call from the access check to its handler. dispatch classifies the page, asks the
 * authority, then moves the request and the responder into an Invocation for either a command
 * group or the application's handler. Refusals and unknown names are answered here; a handler that
 * takes the call answers it itself, and guarded turns a thrown std::exception into a failure.
 */
#include "commands/dispatch.h"

#include <exception>

#include <fmt/format.h>

#include "commands/access.h"
#include "commands/command_host.h"
#include "commands/plugin_store.h"

namespace quillmar {

// For "plugin:a|b|c" the first bar ends group a and the second ends command b; "plugin:a" has an
// empty command. The results are views into `name`, which must outlive them.
CommandName split_command_name(std::string_view name) {
  if (!name.starts_with(kGroupCommandPrefix)) return {false, {}, name};
  std::string_view rest = name.substr(kGroupCommandPrefix.size());
  const size_t bar = rest.find('|');
  if (bar == std::string_view::npos) return {true, rest, {}};
  std::string_view command = rest.substr(bar + 1);
  command = command.substr(0, command.find('|'));
  return {true, rest.substr(0, bar), command};
}

namespace {

// Runs a handler; a handler that throws has failed its call, not the launcher.
template <class Deliver>
void guarded(Invocation& call, Deliver&& deliver) {
  try {
    deliver();
  } catch (const std::exception& e) {
    // Not pending means that the handler answered, or moved the responder away, before it threw.
    if (call.responder.pending()) call.responder.fail(std::string("runtime error: ") + e.what());
  }
}

}  // namespace

void dispatch(CommandHost& host, const std::shared_ptr<WindowEntry>& window, InvokeRequest request,
              Responder responder) {
  const Authority& authority = host.authority();
  const std::string_view window_label = window ? std::string_view(window->label) : "";
  const std::string_view webview_label = window ? std::string_view(window->webview_label) : "";
  const Origin origin = authority.classify(request.url);

  AccessMatches admitted;
  // The check needs the whole command name and runs before `request` is moved from; a remote
  // `origin` points at request.url.
  if (!authority.permits(request.cmd, window_label, webview_label, origin, admitted)) {
    responder.fail(Authority::refusal(request.cmd));
    return;
  }

  const CommandName name = split_command_name(request.cmd);
  Invocation call;
  call.host = &host;
  call.window = window;
  call.window_label = window_label;
  call.webview_label = webview_label;
  call.command = name.command;
  call.body = std::move(request.body);
  call.headers = std::move(request.headers);
  call.access = admitted.to_vector();
  call.responder = std::move(responder);

  if (name.is_group) {
    // Starts as Handled because a throwing handler skips the assignment; its call has already been
    // failed and must not also be reported as not found.
    PluginStore::Delivery delivery = PluginStore::Delivery::Handled;
    guarded(call, [&] { delivery = host.plugins().deliver_group_command(name.group, call); });
    if (delivery == PluginStore::Delivery::GroupNotFound) {
      call.responder.fail(fmt::format("plugin {} not found", name.group));
    } else if (delivery == PluginStore::Delivery::CommandNotFound) {
      call.responder.fail(fmt::format("Command {} not found", call.command));
    }
    return;
  }

  bool handled = true;
  guarded(call, [&] { handled = host.plugins().deliver_app_command(call); });
  if (!handled) call.responder.fail(fmt::format("Command {} not found", call.command));
}

}  // namespace quillmar

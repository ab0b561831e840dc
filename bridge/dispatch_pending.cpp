// Stands in for the access check and dispatch while they are not part of the tree: it delivers
// only the channel fetch (which no access rule ever guards) and refuses every other call, so
// that nothing a page asks for runs unchecked. The build leaves this file out as soon as
// app/dispatch.cpp exists.
#include <fmt/format.h>

#include "app/application.h"
#include "app/dispatch.h"
#include "bridge/channel.h"

namespace quillmar {

void dispatch(Application& app, const std::shared_ptr<WindowEntry>& window, InvokeRequest request,
              Responder responder) {
  if (request.cmd != kChannelFetchCommand) {
    responder.fail(fmt::format("Command {} not allowed by ACL", request.cmd));
    return;
  }
  for (const auto& group : app.groups()) {
    if (group->name() != kChannelGroupName) continue;
    Invocation call;
    call.app = &app;
    call.window = window;
    call.window_label = window->label;
    call.webview_label = window->webview_label;
    call.command = "fetch";
    call.body = std::move(request.body);
    call.headers = std::move(request.headers);
    call.responder = std::move(responder);
    if (group->handle(call)) return;
    responder = std::move(call.responder);
  }
  responder.fail(fmt::format("Command {} not found", request.cmd));
}

}  // namespace quillmar

// Scripts the gtk backend runs in pages itself, compiled in from platform/gtk/scripts/.
#pragma once

#include <string_view>

namespace quillmar::platform::gtk::script {

// Passes the page's posted messages to the message handler, from the bridge's script world.
extern const std::string_view message_relay;
// Tells the downloads guard whether the player last acted in the top document.
extern const std::string_view top_activation;

}  // namespace quillmar::platform::gtk::script

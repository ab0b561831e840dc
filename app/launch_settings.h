// What one start of the launcher opens and trusts: the game's address, the host the access
// tables judge as the game's, and a certificate trusted for that host alone. The shipped
// launcher takes them from its build; the development launcher from its command line.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "support/result.h"

namespace quillmar {

struct LaunchSettings {
  std::string game_url;          // what the main window opens
  std::string game_host;         // "host" or "host:port", always served over https
  std::string trusted_cert_pem;  // empty: nothing beyond the system's authorities
  bool devtools_key = false;     // F12 opens the web engine's developer tools
};

// The shipped launcher's settings: its build's game host and certificate, no developer tools.
LaunchSettings shipped_launch_settings();

// The host the certificate is trusted for: the game host without its port.
std::string trusted_cert_host(std::string_view game_host);

// The development launcher's settings from its arguments (without the program name):
//   --url <address> [--cert <PEM file>]
// The address must be https (localhost included), with a host made of letters, digits, dots and
// hyphens and an optional port, and no user name or password. Fails with a message for the
// player of the terminal, never for a page.
Result<LaunchSettings> dev_launch_settings(std::span<const std::string_view> args);

}  // namespace quillmar

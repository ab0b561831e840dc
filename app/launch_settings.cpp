/*
 * Produces a LaunchSettings by one of two routes: from the constants of the build, or from
 * command-line arguments. The argument route scans the flags first, then checks the address, and
 * reads the certificate file last; the first failure ends it with a message. The address and host
 * are stored as the URL parser gives them back, not as typed, and both come from the same parse.
 */
#include "app/launch_settings.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/build_settings.h"
#include "app/compiled_context.h"
#include "support/url.h"

namespace quillmar {

LaunchSettings shipped_launch_settings() {
  LaunchSettings settings;
  settings.game_url = game_url(build_settings::game_host);
  settings.game_host = std::string(build_settings::game_host);
  settings.trusted_cert_pem = std::string(build_settings::trusted_cert_pem);
  return settings;
}

// For "localhost:8443" the colon is at index 9 and the result is "localhost". Without a colon
// rfind() gives npos, and substr() then keeps the whole text.
std::string trusted_cert_host(std::string_view game_host) {
  // Host names and IPv4 addresses only (dev_launch_settings and the build refuse the rest), so
  // the last colon, if any, starts the port.
  return std::string(game_host.substr(0, game_host.rfind(':')));
}

namespace {

// The characters the build accepts in QUILLMAR_GAME_HOST: the access patterns are made from the
// host's text, so nothing in it may read as pattern syntax.
bool plain_host(std::string_view host) {
  if (host.empty()) return false;
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

Result<LaunchSettings> settings_for_url(std::string_view text) {
  auto url = parse_url(text);
  if (!url) return make_error("`" + std::string(text) + "` is not a URL: " + url.message());
  if (url->protocol() != "https:") {
    return make_error("`" + std::string(text) +
                      "` is not an https address; the launcher grants the game's commands to "
                      "https pages only (serve your local server over https and pass its "
                      "certificate with --cert)");
  }
  if (!url->username.empty() || !url->password.empty()) {
    return make_error("`" + std::string(text) + "` carries a user name or password");
  }
  if (!plain_host(url->hostname())) {
    return make_error("`" + std::string(text) +
                      "` has a host other than a name or IPv4 address (letters, digits, dots "
                      "and hyphens)");
  }
  LaunchSettings settings;
  settings.game_url = url->href();
  settings.game_host = url->host_port();  // with the port unless it is the default 443
  settings.devtools_key = true;
  return settings;
}

Result<std::string> read_certificate(const std::string& path) {
  // A folder opens as a file here, and reads as nothing.
  std::error_code ec;
  // With an error code this call reports trouble without throwing; a missing path gives false and
  // goes on to the open below, which words the failure.
  if (std::filesystem::is_directory(path, ec)) {
    return make_error("cannot read the certificate `" + path + "`: it is a folder");
  }
  // Cleared so that a value left by an earlier call is not taken for the reason of this open; if
  // it stays 0, the fixed text is used.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const int err = errno;
    return make_error("cannot read the certificate `" + path +
                      "`: " + (err ? std::strerror(err) : "cannot open it"));
  }
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file sets the fail bit on `text`, not the bad bit on `in`, so it gets past this test
  // and is refused below for want of the marker.
  if (in.bad()) return make_error("cannot read the certificate `" + path + "`");
  std::string pem = std::move(text).str();
  if (pem.find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
    return make_error("`" + path + "` holds no PEM certificate (-----BEGIN CERTIFICATE-----)");
  }
  return pem;
}

}  // namespace

Result<LaunchSettings> dev_launch_settings(std::span<const std::string_view> args) {
  std::string_view url;
  std::string cert;
  bool has_url = false, has_cert = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const bool is_url = arg == "--url", is_cert = arg == "--cert";
    if (!is_url && !is_cert) return make_error("unknown argument `" + std::string(arg) + "`");
    // Keeps args[++i] below in range. The next argument is taken as the value whatever it looks
    // like: in `--url --cert`, "--cert" becomes the address and fails to parse.
    if (i + 1 == args.size()) return make_error(std::string(arg) + " needs a value");
    if ((is_url && has_url) || (is_cert && has_cert)) {
      return make_error(std::string(arg) + " is given twice");
    }
    if (is_url) {
      url = args[++i];
      has_url = true;
    } else {
      cert = std::string(args[++i]);
      has_cert = true;
    }
  }
  if (!has_url) return make_error("--url <address> is required");
  auto settings = settings_for_url(url);
  if (!settings) return settings.error();
  // Reached only with an accepted address, so a bad one is reported before the certificate's path
  // is touched.
  if (has_cert) {
    auto pem = read_certificate(cert);
    if (!pem) return pem.error();
    settings->trusted_cert_pem = std::move(*pem);
  }
  return settings;
}

}  // namespace quillmar

// Prints, as JSON, every command the compiled-in access tables hold and which pages of the main
// window the access check admits for it: the local front end, and the game page (the window's
// own address on the build's game host).
//   {"gamePage": "...", "localPage": "...",
//    "commands": [{"key": "plugin:window|center", "local": true, "game": true}, ...]}
// The game page's declarations and mocks are checked against it (tests/js/game_page.test.js),
// so that what they promise is what the launcher grants.
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/compiled_context.h"
#include "commands/access.h"
#include "commands/platform_traits.h"
#include "support/url.h"

int main() {
  using namespace quillmar;
  auto context = build_context();
  if (!context) {
    std::cerr << "access_tables_dump: " << context.message() << "\n";
    return 1;
  }
  const Authority& authority = *context->authority;
  const std::string game_page = context->config.windows.at(0).url;
  const std::string local_page = platform_traits().local_origin() + "/";
  auto game = parse_url(game_page);
  auto local = parse_url(local_page);
  if (!game || !local) {
    std::cerr << "access_tables_dump: a page address does not parse\n";
    return 1;
  }
  const Origin game_origin = authority.classify(*game);
  const Origin local_origin = authority.classify(*local);

  nlohmann::json out{
      {"gamePage", game_page}, {"localPage", local_page}, {"commands", nlohmann::json::array()}};
  for (std::string_view key : authority.allowed_keys()) {
    AccessMatches admitted;
    const bool for_game = authority.permits(key, "main", "main", game_origin, admitted);
    const bool for_local = authority.permits(key, "main", "main", local_origin, admitted);
    out["commands"].push_back({{"key", key}, {"local", for_local}, {"game", for_game}});
  }
  std::cout << out.dump(1) << "\n";
  return 0;
}

// Prints a script the core runs in a page for events, so that the page-script tests run exactly
// what pages receive:
//   event_script listen EVENT EVENT_ID SCOPE_JSON HANDLER_ID
//   event_script deliver EVENT PAYLOAD_JSON IDS_JSON
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/event_scripts.h"

namespace {

int usage() {
  std::cerr << "usage: event_script listen EVENT EVENT_ID SCOPE_JSON HANDLER_ID\n"
               "       event_script deliver EVENT PAYLOAD_JSON IDS_JSON\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillmar;
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 5 && args[0] == "listen") {
      auto scope = parse_event_scope(nlohmann::json::parse(args[3]));
      if (!scope) {
        std::cerr << scope.message() << "\n";
        return 1;
      }
      std::cout << listen_script(args[1], static_cast<uint32_t>(std::stoul(args[2])), *scope,
                                 static_cast<uint32_t>(std::stoul(args[4])));
      return 0;
    }
    if (args.size() == 4 && args[0] == "deliver") {
      const auto ids = nlohmann::json::parse(args[3]).get<std::vector<uint32_t>>();
      std::cout << delivery_script(args[1], nlohmann::json::parse(args[2]).dump(), ids);
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return usage();
}

// The launcher's access-control tables: local pages of the window `main` may call the default
// command set of the built-in groups and of `opener`; the game site may call five window
// commands and nothing else.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/access.h"
#include "commands/platform_traits.h"

namespace quillmar {

// The two remote pattern sources of the game site: its pages, and its bare origin.
std::string game_site_pages_pattern(std::string_view game_host);
std::string game_site_origin_pattern(std::string_view game_host);

// The tables for a game host ("host" or "host:port"). Fails when a pattern does not compile.
Result<AccessTables> build_access_tables(std::string_view game_host);

// The authority: the tables plus the origin test of the given platform flavour.
Result<std::shared_ptr<const Authority>> build_authority(
    std::string_view game_host, const PlatformTraits& traits,
    const std::optional<std::string>& dev_server_url);

}  // namespace quillmar

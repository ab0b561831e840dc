// Host parsing for URLs: domains (through IDNA), IPv4 in all its legacy spellings, IPv6 and the
// opaque hosts of non-special schemes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmar {

using Ipv6Address = std::array<uint16_t, 8>;

// Parses `input` (UTF-8) as a host and returns its serialisation (IPv6 in brackets), or nothing
// when it is not a valid host. `is_opaque` selects the rules of non-special schemes.
std::optional<std::string> parse_host(std::string_view input, bool is_opaque);

// UTS #46 ToASCII with the URL parser's options, then the checks for code points no domain may
// hold. `be_strict` turns on the STD3 and DNS length rules.
std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict);

// True when the last label (ignoring one trailing dot) is a number, so the host must be IPv4.
bool ends_in_a_number(std::string_view ascii_domain);

std::optional<uint32_t> parse_ipv4(std::string_view input);
std::string serialize_ipv4(uint32_t address);
std::optional<Ipv6Address> parse_ipv6(std::string_view input);
std::string serialize_ipv6(const Ipv6Address& address);  // without brackets

bool is_forbidden_host_code_point(char c);
bool is_forbidden_domain_code_point(char c);

}  // namespace quillmar

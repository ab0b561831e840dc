/*
 * Checks the Z85 codec, which turns each 4 bytes into 5 characters, by a round trip and by input
 * it must refuse.
 */
#include "support/z85.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmar {
namespace {

using namespace std::string_literals;

// The group 0x0000ABCD is 43981, below 85^3 = 614125, so its first two characters must be written
// as zero digits.
TEST(Z85, SixteenBytesRoundTripAsTwentyCharacters) {
  // The shape of the per-process invoke key.
  const std::string key = "\x00\xFF\x10\x80\x7F\x01\xFE\x20\x00\x00\xAB\xCD\xEF\x12\x34\x56"s;
  auto text = z85_encode(key);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text->size(), 20u);
  auto bytes = z85_decode(*text);
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(*bytes, key);
}

TEST(Z85, RefusesLengthsOutsideWholeGroups) {
  for (std::size_t n : {1u, 2u, 3u, 5u, 17u})
    EXPECT_FALSE(z85_encode(std::string(n, 'x')).ok()) << n;
  // '0' is a valid digit, so only the length can be at fault.
  for (std::size_t n : {1u, 4u, 6u, 21u}) EXPECT_FALSE(z85_decode(std::string(n, '0')).ok()) << n;
}

TEST(Z85, RefusesCharactersOutsideTheAlphabet) {
  // Each string has five characters, so length is not the reason. The \x80 literal is split
  // because a hex escape would swallow the zeros after it.
  for (const std::string& bad : {"0000\""s, "000 0"s, "~0000"s, "0000\0"s,
                                 "00\x80"
                                 "00"s,
                                 "0000,"s, "0000_"s, "0000;"s, "0000'"s}) {
    auto r = z85_decode(bad);
    EXPECT_FALSE(r.ok()) << bad;
  }
}

TEST(Z85, RefusesGroupsBeyond32Bits) {
  EXPECT_EQ(z85_decode("%nSc0").value(), "\xFF\xFF\xFF\xFF"s);  // the largest group
  EXPECT_FALSE(z85_decode("%nSc1").ok());                       // one more
  // In 32 bits this would wrap to 142085828 and pass.
  EXPECT_FALSE(z85_decode("#####").ok());                       // 85^5 - 1
  EXPECT_FALSE(z85_decode("00000#####").ok());                  // in a later group
}

}  // namespace
}  // namespace quillmar

/*
 * Checks decompression against fixtures compressed by a separate tool, so the decoder is not
 * measured against its own idea of the format. The plain and compressed texts are linked in from
 * elsewhere and compared whole. Further tests pin the output limit to the exact byte and feed in
 * damaged streams, which must give an error rather than partial output.
 */
#include "support/brotli.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

// Written at build time: the fixtures and their compression by the `brotli` tool.
namespace quillmar::fixture {
// `extern` is needed because a namespace-scope `const` otherwise has internal linkage and would
// not refer to the generated definition.
extern const std::string_view kBrotliSample;
extern const std::string_view kBrotliSampleBr;
extern const std::string_view kBrotliLarge;
extern const std::string_view kBrotliLargeBr;
extern const std::string_view kBrotliEmptyBr;
}  // namespace quillmar::fixture

namespace quillmar {
namespace {

using namespace fixture;

TEST(Brotli, DecompressesWhatTheToolCompressed) {
  for (const auto& [compressed, plain] :
       {std::pair{kBrotliSampleBr, kBrotliSample}, std::pair{kBrotliLargeBr, kBrotliLarge}}) {
    // Guards the fixtures themselves: a compressed text no shorter than the plain one would prove
    // little.
    ASSERT_LT(compressed.size(), plain.size());
    auto out = brotli_decompress(compressed);
    ASSERT_TRUE(out.ok()) << out.message();
    EXPECT_EQ(*out, plain);
  }
  auto empty = brotli_decompress(kBrotliEmptyBr);
  ASSERT_TRUE(empty.ok()) << empty.message();
  EXPECT_EQ(*empty, "");
}

TEST(Brotli, OutputIsBoundedByTheLimit) {
  // The large fixture spans several output steps.
  ASSERT_GT(kBrotliLarge.size(), std::size_t{3} << 16);
  // The limit is inclusive: the full size passes, one byte less fails.
  EXPECT_TRUE(brotli_decompress(kBrotliLargeBr, kBrotliLarge.size()).ok());  // exactly at it
  auto over = brotli_decompress(kBrotliLargeBr, kBrotliLarge.size() - 1);
  ASSERT_FALSE(over.ok());
  EXPECT_NE(over.message().find("exceeds"), std::string::npos) << over.message();
  EXPECT_FALSE(brotli_decompress(kBrotliLargeBr, 0).ok());
}

TEST(Brotli, RefusesBadStreams) {
  const std::string sample(kBrotliSampleBr);
  std::string corrupt = sample;
  // Inverts all bits of the bytes at offsets 2, 9, 16 and so on, leaving the length unchanged.
  for (std::size_t i = 2; i < corrupt.size(); i += 7) corrupt[i] = static_cast<char>(~corrupt[i]);
  const std::string cases[] = {
      "",                                   // no stream at all
      corrupt,                              // damaged
      sample.substr(0, sample.size() / 2),  // truncated
      sample + "x",                         // bytes after the end
      std::string("\xFF\xFF\xFF\xFF", 4),   // garbage
  };
  for (const auto& bad : cases) {
    auto out = brotli_decompress(bad);
    // The streamed text, including `out->size()`, is evaluated only if the expectation fails, that
    // is, when there is an output to measure.
    EXPECT_FALSE(out.ok()) << bad.size() << " bytes decoded to " << out->size();
  }
}

}  // namespace
}  // namespace quillmar

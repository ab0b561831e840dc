/*
 * Decompresses a Brotli stream held whole in memory, taking output from the library's streaming
 * decoder in steps of at most kChunk bytes. Each pass grows the string, lets the decoder fill the
 * new part, cuts the string back to what was written, checks the limit and only then acts on the
 * decoder's answer.
 */
#include "support/brotli.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace quillmar {

namespace {

// Lets unique_ptr free the decoder on each return path, errors included.
struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// Output grows by at most this much per step, so the limit is checked before memory is taken.
constexpr std::size_t kChunk = std::size_t{64} << 10;

}  // namespace

Result<std::string> brotli_decompress(std::string_view compressed, std::size_t max_output) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return make_error("brotli: cannot create a decoder");

  // One byte past the limit tells "exactly at the limit" from "over it".
  const std::size_t limit = max_output == SIZE_MAX ? max_output : max_output + 1;
  std::string out;
  std::size_t available_in = compressed.size();
  const auto* next_in = reinterpret_cast<const uint8_t*>(compressed.data());
  while (true) {
    // Never zero: with a max_output of 10 the limit is 11, and an output of 11 bytes has already
    // been refused below.
    const std::size_t room = std::min(kChunk, limit - out.size());
    const std::size_t used = out.size();
    out.resize(used + room);
    std::size_t available_out = room;
    // Taken anew in each pass, because resize may have moved the buffer.
    auto* next_out = reinterpret_cast<uint8_t*>(out.data() + used);
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    out.resize(used + (room - available_out));
    if (out.size() > max_output) {
      return make_error("brotli: output exceeds " + std::to_string(max_output) + " bytes");
    }

    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (available_in != 0) return make_error("brotli: data after the end of the stream");
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        // The decoder was offered all the input from the start, so asking for more means the
        // stream is cut short.
        return make_error("brotli: truncated stream");
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return make_error(std::string("brotli: corrupt stream (") +
                          BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get())) + ")");
    }
  }
}

}  // namespace quillmar

/*
 * Decompresses a whole Brotli stream held in memory into a string. All the input goes to the
 * decoder at once, and output is drained through a 64 KiB stack buffer. This repeats until the
 * decoder reports success, truncation or corruption.
 */
#include "core/brotli_decode.h"

#include <brotli/decode.h>

#include <memory>

namespace qw {

Result<std::string> brotli_decompress(std::span<const std::uint8_t> stream) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  // The unique_ptr destroys the decoder on every return path.
  if (!decoder) return Result<std::string>::failure("Brotli decoder could not be created");

  std::string out;
  std::size_t available_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  char buffer[64 * 1024];
  for (;;) {
    std::size_t available_out = sizeof buffer;
    auto* next_out = reinterpret_cast<std::uint8_t*>(buffer);
    BrotliDecoderResult result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                               &available_out, &next_out, nullptr);
    // Output is appended before the result is checked, so every chunk is kept, the last one
    // included.
    out.append(buffer, sizeof buffer - available_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (available_in != 0) return Result<std::string>::failure("Brotli stream has trailing bytes");
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      // All the input was handed over at once, so a request for more means the stream ended early.
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        return Result<std::string>::failure("Brotli stream is truncated");
      case BROTLI_DECODER_RESULT_ERROR:
        return Result<std::string>::failure(std::string("Brotli stream is corrupt: ") +
                                            BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get())));
    }
  }
}

}  // namespace qw

#include "core/brotli.h"

#include <brotli/decode.h>

#include <memory>

namespace quorvel::host {

Result<std::string> brotli_decompress(std::span<const std::uint8_t> compressed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!state) return Result<std::string>::fail("cannot allocate a Brotli decoder");

  std::string out;
  const std::uint8_t* next_in = compressed.data();
  std::size_t available_in = compressed.size();
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    std::uint8_t* next_out = buffer;
    std::size_t available_out = sizeof buffer;
    const auto status = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in,
                                                      &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - available_out);
    switch (status) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        return Result<std::string>::ok(std::move(out));
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        return Result<std::string>::fail("truncated Brotli stream");
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return Result<std::string>::fail(
            std::string("corrupt Brotli stream: ") +
            BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state.get())));
    }
  }
}

}  // namespace quorvel::host

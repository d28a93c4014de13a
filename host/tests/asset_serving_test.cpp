#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/asset_catalog.h"
#include "core/brotli.h"
#include "core/mime_types.h"

namespace quorvel::host {
namespace {

std::vector<std::uint8_t> compress(const std::string& text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 64);
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                        text.size(), reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                        out.data());
  out.resize(size);
  return out;
}

class AssetServing : public ::testing::Test {
 protected:
  AssetServing()
      : index_(compress("<div id=\"app\"></div>")),
        shell_(compress("<div id=\"app\">shell</div>")),
        script_(compress("console.log(1)")),
        assets_{
            {"/index.html", index_}, {"/app-shell.html", shell_}, {"/assets/main-Ab1.js", script_}},
        catalog_(assets_, {}) {}

  std::string serve(std::string_view path) {
    return resolve_asset(catalog_, path, [this](const std::string& line) { log_.push_back(line); })
        .path;
  }

  std::vector<std::uint8_t> index_, shell_, script_;
  std::vector<EmbeddedAsset> assets_;
  AssetCatalog catalog_;
  std::vector<std::string> log_;
};

TEST_F(AssetServing, RequestPathsMapToTheRightFile) {
  const struct {
    std::string_view request;
    std::string_view served;
  } cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/index.html", "/index.html"},
      {"/webmail/settings", "/index.html"},  // an interface route
      {"/confidential/abc123", "/index.html"},
      {"/assets/missing-X1.js", "/index.html"},  // a script the build does not hold
      {"/app-shell", "/app-shell.html"},
      {"/assets/main-Ab1.js", "/assets/main-Ab1.js"},
      {"assets/main-Ab1.js", "/assets/main-Ab1.js"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(serve(c.request), c.served) << "request '" << c.request << "'";
  }
}

TEST_F(AssetServing, EachFallbackIsLoggedWithPathAndFallback) {
  serve("/webmail/settings");
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_NE(log_[0].find("/webmail/settings"), std::string::npos);
  EXPECT_NE(log_[0].find("/webmail/settings.html"), std::string::npos);
  EXPECT_NE(log_[1].find("/index.html"), std::string::npos);

  log_.clear();
  serve("/assets/main-Ab1.js");
  EXPECT_TRUE(log_.empty());
}

TEST_F(AssetServing, ServedBytesDecompressToTheOriginal) {
  const auto* asset = resolve_asset(catalog_, "/app-shell", {}).asset;
  ASSERT_NE(asset, nullptr);
  auto body = brotli_decompress(asset->compressed);
  ASSERT_TRUE(body) << body.error();
  EXPECT_EQ(*body, "<div id=\"app\">shell</div>");
}

TEST(Brotli, CorruptOrTruncatedStreamsAreErrorsNotPartialFiles) {
  auto packed = compress(std::string(10000, 'x') + "tail");
  auto truncated = packed;
  truncated.resize(packed.size() / 2);
  EXPECT_FALSE(brotli_decompress(truncated));
  const std::vector<std::uint8_t> garbage{0xff, 0xff, 0xff, 0xff, 0x00, 0x12};
  EXPECT_FALSE(brotli_decompress(garbage));
}

TEST(MimeTypes, ContentTypeFollowsTheExtension) {
  const struct {
    std::string_view path, type;
  } cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/main-Ab1.js", "text/javascript; charset=utf-8"},
      {"/assets/main-Ab1.CSS", "text/css; charset=utf-8"},
      {"/manifest.webmanifest", "application/manifest+json"},
      {"/version.json", "application/json"},
      {"/icons/logo.svg", "image/svg+xml"},
      {"/icons/128x128.png", "image/png"},
      {"/assets/font.woff2", "font/woff2"},
      {"/LICENSE", "application/octet-stream"},
      {"/.hidden", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(mime_type_for_path(c.path), c.type) << c.path;
  EXPECT_TRUE(is_html_path("/app-shell.html"));
  EXPECT_FALSE(is_html_path("/assets/html.js"));
}

}  // namespace
}  // namespace quorvel::host

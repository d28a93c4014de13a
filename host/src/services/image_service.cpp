#include <gdk-pixbuf/gdk-pixbuf.h>

#include <vector>

#include "services/service_factories.h"
#include "services/table_service.h"
#include "shell/image_resource.h"

namespace quorvel::host {
namespace {

std::vector<std::uint8_t> byte_list(const Json& args, std::string_view key) {
  const auto it = args.find(key);
  if (it == args.end() || !it->is_array())
    throw CallError("argument '" + std::string(key) + "' must be bytes");
  std::vector<std::uint8_t> bytes;
  bytes.reserve(it->size());
  for (const auto& b : *it) {
    if (!b.is_number_unsigned() || b.get<unsigned>() > 255)
      throw CallError("argument '" + std::string(key) + "' must be bytes");
    bytes.push_back(static_cast<std::uint8_t>(b.get<unsigned>()));
  }
  return bytes;
}

GdkPixbuf* with_alpha(GdkPixbuf* pixbuf) {
  if (gdk_pixbuf_get_has_alpha(pixbuf)) return pixbuf;
  GdkPixbuf* converted = gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
  g_object_unref(pixbuf);
  return converted;
}

GdkPixbuf* decode(const std::vector<std::uint8_t>& bytes) {
  g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new();
  g_autoptr(GError) error = nullptr;
  if (!gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &error) ||
      !gdk_pixbuf_loader_close(loader, &error)) {
    throw CallError(std::string("cannot decode the image: ") +
                    (error ? error->message : "unknown format"));
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  if (!pixbuf) throw CallError("cannot decode the image");
  return with_alpha(GDK_PIXBUF(g_object_ref(pixbuf)));
}

// Images for menus and icons: decoded once, held by number, read back as RGBA.
class ImageService final : public TableService {
 public:
  explicit ImageService(HostState& state) : TableService("image"), state_(state) {
    on("new", [this](const Json& a) {
      const auto rgba = byte_list(a, "rgba");
      const auto width = int_arg(a, "width"), height = int_arg(a, "height");
      if (width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
          rgba.size() != static_cast<std::size_t>(width * height * 4)) {
        throw CallError("RGBA data does not match the width and height");
      }
      g_autoptr(GBytes) bytes = g_bytes_new(rgba.data(), rgba.size());
      GdkPixbuf* pixbuf =
          gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(width),
                                    static_cast<int>(height), static_cast<int>(width * 4));
      return add(pixbuf);
    });
    on("from_bytes", [this](const Json& a) { return add(decode(byte_list(a, "bytes"))); });
    on_async("from_path", [this](const Json& a, Reply reply) {
      // Reading a file for an image is still reading a file: same folders as the file service.
      auto path = state_.scope.resolve(string_arg(a, "path"));
      if (!path) return reply(CallResult::failure(path.error()));
      auto slot = std::make_shared<GdkPixbuf*>(nullptr);
      run_on_worker(
          [slot, file = *path] {
            g_autoptr(GError) error = nullptr;
            GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(file.c_str(), &error);
            if (!pixbuf)
              return CallResult::failure("cannot read the image " + file + ": " +
                                         (error ? error->message : ""));
            *slot = with_alpha(pixbuf);
            return CallResult::success();
          },
          [this, slot, reply = std::move(reply)](CallResult result) {
            if (!result.ok) return reply(std::move(result));
            reply(CallResult::success(add(*slot)));
          });
    });
    on("rgba", [this](const Json& a) {
      GdkPixbuf* pixbuf = image(a)->pixbuf();
      const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
      const int stride = gdk_pixbuf_get_rowstride(pixbuf);
      const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
      Json out = Json::array();
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * 4; ++x) out.push_back(pixels[y * stride + x]);
      }
      return out;
    });
    on("size", [this](const Json& a) {
      GdkPixbuf* pixbuf = image(a)->pixbuf();
      return Json{{"width", gdk_pixbuf_get_width(pixbuf)},
                  {"height", gdk_pixbuf_get_height(pixbuf)}};
    });
  }

 private:
  Json add(GdkPixbuf* pixbuf) {
    return Json(state_.resources.add(std::make_shared<ImageResource>(pixbuf)));
  }

  std::shared_ptr<ImageResource> image(const Json& args) const {
    auto found = state_.resources.get<ImageResource>(rid_arg(args, "rid"));
    if (!found) throw CallError("no image with this id");
    return found;
  }

  HostState& state_;
};

}  // namespace

std::unique_ptr<HostService> make_image_service(HostState& state) {
  return std::make_unique<ImageService>(state);
}

}  // namespace quorvel::host

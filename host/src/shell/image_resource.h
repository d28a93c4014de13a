#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "shell/resource_table.h"

namespace quorvel::host {

// An image held for the interface (menu and window icons), always with an alpha channel.
class ImageResource final : public Resource {
 public:
  explicit ImageResource(GdkPixbuf* pixbuf) : pixbuf_(pixbuf) {}  // takes the reference
  ~ImageResource() override { g_object_unref(pixbuf_); }
  ImageResource(const ImageResource&) = delete;
  ImageResource& operator=(const ImageResource&) = delete;

  GdkPixbuf* pixbuf() const { return pixbuf_; }

 private:
  GdkPixbuf* pixbuf_;
};

}  // namespace quorvel::host

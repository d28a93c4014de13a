#pragma once

#include <gmime/gmime.h>

#include <memory>

namespace quorvel::service::mime {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};

// Owns one reference of a GObject (GMime objects, streams, address lists).
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

struct GFreeDeleter {
  void operator()(gpointer memory) const { g_free(memory); }
};

// Owns a string that GLib or GMime allocated.
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct DateTimeUnref {
  void operator()(GDateTime* value) const {
    if (value) g_date_time_unref(value);
  }
};
using DateTimePtr = std::unique_ptr<GDateTime, DateTimeUnref>;

// Initialises GMime once for the process.
void ensureGMime();

}  // namespace quorvel::service::mime

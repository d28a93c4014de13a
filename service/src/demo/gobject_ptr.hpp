// Owning pointers for the GLib and GMime objects the demo generator creates.
#pragma once

#include <gmime/gmime.h>

#include <memory>

namespace quorvel::demo {

// Deleter functors that let std::unique_ptr own GLib and GMime objects, each calling the matching
// release function when the pointer is reset or destroyed. Every deleter except GFree skips null
// itself, and GFree hands null to g_free, which ignores it. GObjectPtr<T> fits any GObject type.
// Dates, time zones and format options have their own reference counting or free function, so each
// needs a separate deleter.
struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

struct GDateTimeUnref {
  void operator()(GDateTime* date) const {
    if (date != nullptr) g_date_time_unref(date);
  }
};
using GDateTimePtr = std::unique_ptr<GDateTime, GDateTimeUnref>;

struct GTimeZoneUnref {
  void operator()(GTimeZone* zone) const {
    if (zone != nullptr) g_time_zone_unref(zone);
  }
};
using GTimeZonePtr = std::unique_ptr<GTimeZone, GTimeZoneUnref>;

struct GMimeFormatOptionsFree {
  void operator()(GMimeFormatOptions* options) const {
    if (options != nullptr) g_mime_format_options_free(options);
  }
};
using GMimeFormatOptionsPtr = std::unique_ptr<GMimeFormatOptions, GMimeFormatOptionsFree>;

}  // namespace quorvel::demo

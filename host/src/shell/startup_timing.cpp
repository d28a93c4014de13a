#include "shell/startup_timing.h"

#include <cstdio>

namespace quorvel::host {
namespace {

gint64 g_started = 0;

bool enabled() {
  return g_strcmp0(g_getenv("QUORVEL_STARTUP_TIMING"), "1") == 0;
}

double elapsed_ms() {
  return static_cast<double>(g_get_monotonic_time() - g_started) / 1000.0;
}

void after_paint(GdkFrameClock* clock, gpointer) {
  // The wall-clock time lets a launcher add the time spent before main().
  std::fprintf(stderr, "[startup] first-paint-ms %.1f epoch-ms %lld\n", elapsed_ms(),
               static_cast<long long>(g_get_real_time() / 1000));
  g_signal_handlers_disconnect_by_func(clock, reinterpret_cast<gpointer>(after_paint), nullptr);
}

void load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  std::fprintf(stderr, "[startup] load-finished-ms %.1f\n", elapsed_ms());
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(load_changed), nullptr);
  if (GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(view))) {
    g_signal_connect(clock, "after-paint", G_CALLBACK(after_paint), nullptr);
    gtk_widget_queue_draw(GTK_WIDGET(view));
  }
}

}  // namespace

void mark_process_start() {
  g_started = g_get_monotonic_time();
}

void mark_startup_step(const char* step) {
  if (enabled()) std::fprintf(stderr, "[startup] %s-ms %.1f\n", step, elapsed_ms());
}

void watch_first_paint(WebKitWebView* view) {
  if (!enabled()) return;
  g_signal_connect(view, "load-changed", G_CALLBACK(load_changed), nullptr);
}

}  // namespace quorvel::host

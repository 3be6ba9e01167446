/*
 * Checks that set_window_icon turns the compiled-in PNG into a 32 by 32 window icon, and that an
 * undecodable buffer leaves the window with no icon instead of failing.
 */
#include "linux/window_icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "config/compiled_assets.h"

namespace qw::linux_host {
namespace {

TEST(WindowIcon, TheEmbeddedPngBecomesTheWindowIcon) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  set_window_icon(GTK_WINDOW(window), config::compiled_window_icon_png());
  GdkPixbuf* icon = gtk_window_get_icon(GTK_WINDOW(window));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 32);
  EXPECT_EQ(gdk_pixbuf_get_height(icon), 32);
  gtk_widget_destroy(window);
}

TEST(WindowIcon, AWindowWithoutAUsableIconStillOpens) {
  // Neither buffer is a whole image: one is empty, and the other is cut short after a few bytes.
  const std::vector<std::vector<std::uint8_t>> unusable = {{}, {0x89, 'P', 'N', 'G', 0, 1, 2}};
  for (const auto& png : unusable) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    set_window_icon(GTK_WINDOW(window), png);
    EXPECT_EQ(gtk_window_get_icon(GTK_WINDOW(window)), nullptr);
    gtk_widget_destroy(window);
  }
}

}  // namespace
}  // namespace qw::linux_host

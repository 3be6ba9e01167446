#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <span>

namespace qw::linux_host {

// Sets the window's icon from PNG bytes; a window without a loadable icon keeps none.
void set_window_icon(GtkWindow* window, std::span<const std::uint8_t> png);

}  // namespace qw::linux_host

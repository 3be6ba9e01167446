// watch-region WINDOW_ID X Y WIDTH HEIGHT DIR: records what the X server shows in a
// rectangle of a window, as the user would see it, until its standard input closes.
// Each time the pixels change it writes the new picture as DIR/NNNNN.ppm (binary PPM,
// 8-bit RGB) and prints its file name. Reading the screen, not the page, shows what
// was actually painted.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int mask_shift(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

std::vector<unsigned char> grab(Display* display, Window window, int x, int y, unsigned width, unsigned height) {
  std::vector<unsigned char> rgb;
  XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
  if (!image) return rgb;
  const int shifts[] = {mask_shift(image->red_mask), mask_shift(image->green_mask), mask_shift(image->blue_mask)};
  const unsigned long masks[] = {image->red_mask, image->green_mask, image->blue_mask};
  rgb.reserve(static_cast<std::size_t>(width) * height * 3);
  for (unsigned row = 0; row < height; ++row) {
    for (unsigned column = 0; column < width; ++column) {
      const unsigned long pixel = XGetPixel(image, static_cast<int>(column), static_cast<int>(row));
      for (int channel = 0; channel < 3; ++channel) {
        rgb.push_back(static_cast<unsigned char>((pixel & masks[channel]) >> shifts[channel]));
      }
    }
  }
  XDestroyImage(image);
  return rgb;
}

bool write_frame(const std::string& file, unsigned width, unsigned height, const std::vector<unsigned char>& rgb) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  std::fprintf(out, "P6\n%u %u\n255\n", width, height);
  const bool written = std::fwrite(rgb.data(), 1, rgb.size(), out) == rgb.size();
  return std::fclose(out) == 0 && written;
}

// True once standard input has reached its end; waits up to `ms` for it.
bool input_closed(int ms) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, ms) <= 0) return false;
  char buffer[64];
  return read(STDIN_FILENO, buffer, sizeof buffer) <= 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: watch-region WINDOW_ID X Y WIDTH HEIGHT DIR\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "watch-region: cannot open display\n");
    return 1;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const int x = std::atoi(argv[2]);
  const int y = std::atoi(argv[3]);
  const unsigned width = std::strtoul(argv[4], nullptr, 10);
  const unsigned height = std::strtoul(argv[5], nullptr, 10);
  const std::string dir = argv[6];

  std::vector<unsigned char> last;
  unsigned frames = 0;
  do {
    std::vector<unsigned char> now = grab(display, window, x, y, width, height);
    if (now.empty()) {
      std::fprintf(stderr, "watch-region: cannot read the window\n");
      return 1;
    }
    if (now != last) {
      char name[32];
      std::snprintf(name, sizeof name, "/%05u.ppm", frames++);
      if (!write_frame(dir + name, width, height, now)) {
        std::fprintf(stderr, "watch-region: cannot write %s%s\n", dir.c_str(), name);
        return 1;
      }
      std::printf("%s\n", name + 1);
      std::fflush(stdout);
      last = std::move(now);
    }
  } while (!input_closed(5));
  XCloseDisplay(display);
  return 0;
}

// Xvfb process and X helpers for the window tests; see xvfb_session.h.
#include "xvfb_session.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace xvfb {

namespace {

pid_t sServer = 0;
Display* sDisplay = nullptr;

bool DisplayNumberFree(int n) {
  struct stat st;
  std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
  std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
  return stat(lock.c_str(), &st) != 0 && stat(socket.c_str(), &st) != 0;
}

}  // namespace

bool Start() {
  // A number away from the usual :0/:99 and spread by process id, so parallel runs do not meet.
  int n = 200 + static_cast<int>(getpid() % 500);
  while (!DisplayNumberFree(n)) ++n;
  std::string name = ":" + std::to_string(n);
  std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
  const char* argv[] = {"Xvfb", name.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                        "-noreset", nullptr};
  // The server must not outlive the tests, even when a timeout kills them: it dies with us.
  pid_t parent = getpid();
  sServer = fork();
  if (sServer < 0) return false;
  if (sServer == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execvp("Xvfb", const_cast<char**>(argv));
    _exit(127);
  }
  setenv("DISPLAY", name.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  for (int i = 0; i < 500 && !sDisplay; ++i) {
    sDisplay = XOpenDisplay(name.c_str());
    if (!sDisplay) usleep(10000);
  }
  // A window that goes away between two requests (a closing dialog) is simply not found,
  // instead of Xlib's default handler ending the tests.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  return sDisplay != nullptr;
}

void Stop() {
  if (sDisplay) XCloseDisplay(sDisplay);
  sDisplay = nullptr;
  if (sServer > 0) {
    kill(sServer, SIGTERM);
    waitpid(sServer, nullptr, 0);
  }
  sServer = 0;
}

Display* Connection() { return sDisplay; }

Window FindWindow(const std::string& title) {
  Window root = DefaultRootWindow(sDisplay), parent, *children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (!XQueryTree(sDisplay, root, &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    // The title's bytes in whatever encoding the client chose (some store WM_NAME as UTF-8,
    // which XFetchName does not return).
    XTextProperty name{};
    if (XGetWMName(sDisplay, children[i], &name) && name.value) {
      if (name.format == 8 && title == std::string(reinterpret_cast<char*>(name.value), name.nitems)) {
        found = children[i];
      }
      XFree(name.value);
    }
  }
  if (children) XFree(children);
  return found;
}

Geometry GetGeometry(Window w) {
  Window root, child;
  int x, y;
  unsigned int width, height, border, depth;
  XGetGeometry(sDisplay, w, &root, &x, &y, &width, &height, &border, &depth);
  XTranslateCoordinates(sDisplay, w, root, 0, 0, &x, &y, &child);
  return {x, y, static_cast<int>(width), static_cast<int>(height)};
}

void MinimumSize(Window w, int* minW, int* minH) {
  XSizeHints hints{};
  long supplied = 0;
  *minW = *minH = -1;
  if (XGetWMNormalHints(sDisplay, w, &hints, &supplied) && (hints.flags & PMinSize)) {
    *minW = hints.min_width;
    *minH = hints.min_height;
  }
}

std::vector<uint32_t> Screenshot(int x, int y, int w, int h) {
  std::vector<uint32_t> pixels;
  XImage* image = XGetImage(sDisplay, DefaultRootWindow(sDisplay), x, y, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return pixels;
  pixels.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col)
      pixels.push_back(static_cast<uint32_t>(XGetPixel(image, col, row)) & 0xFFFFFFu);
  XDestroyImage(image);
  return pixels;
}

void SendDelete(Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(sDisplay, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(sDisplay, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(sDisplay, w, False, NoEventMask, &e);
  XFlush(sDisplay);
}

Window FocusThief() {
  Window w = XCreateSimpleWindow(sDisplay, DefaultRootWindow(sDisplay), 0, 0, 50, 50, 0, 0, 0);
  XMapWindow(sDisplay, w);
  XSync(sDisplay, False);
  usleep(50000);
  FocusWindow(w);
  return w;
}

void FocusWindow(Window w) {
  XSetInputFocus(sDisplay, w, RevertToParent, CurrentTime);
  XSync(sDisplay, False);
}

int Run(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace xvfb

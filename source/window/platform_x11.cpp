// The display system through Xlib alone, for machines that have the X client libraries but not
// SDL's (Debian's SDL is linked against sound servers, Wayland and kernel graphics libraries that
// a plain X machine lacks). The only file of renv that includes Xlib.
//
// Serves what platform.h promises with core X requests: the window in the three modes (size hints
// for the fixed and minimum sizes, _NET_WM_STATE_FULLSCREEN for full screen), presentation by
// renv's own nearest-neighbour stretch into an XImage sent with XPutImage, the window's events,
// the CLIPBOARD selection and a small message box drawn with the server's "fixed" font.
//
// libX11 is opened on first use (xlib::Start), not linked, like SDL: a console program never
// loads it. Limitations: no input method (typed text is the keysym's character, so dead keys and
// compose sequences type nothing); the display's refresh rate is unknown (0); text over the
// request size limit is neither served from nor read into the clipboard (no INCR transfers);
// the message box shows only the Latin-1 characters of its text.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/dynamic_library.h"
#include "common/monotonic_clock.h"
#include "window/key_translation.h"
#include "window/platform_backends.h"
#include "window/x11_keys.h"

namespace renv::win::xlib {

namespace {

// The Xlib functions renv calls (their names without "X"), resolved once from the versioned library.
#define RENV_X_FUNCTIONS(X) \
  X(ChangeProperty)         \
  X(CheckIfEvent)           \
  X(CheckTypedWindowEvent)  \
  X(ConvertSelection)       \
  X(CreateGC)               \
  X(CreateImage)            \
  X(CreateWindow)           \
  X(DeleteProperty)         \
  X(DestroyWindow)          \
  X(DrawRectangle)          \
  X(DrawString)             \
  X(ExtendedMaxRequestSize) \
  X(FillRectangle)          \
  X(Flush)                  \
  X(Free)                   \
  X(FreeFont)               \
  X(FreeGC)                 \
  X(FreeModifiermap)        \
  X(GetModifierMapping)     \
  X(GetSelectionOwner)      \
  X(GetWindowProperty)      \
  X(InternAtom)             \
  X(KeysymToKeycode)        \
  X(LoadQueryFont)          \
  X(LookupKeysym)           \
  X(LookupString)           \
  X(MapWindow)              \
  X(MaxRequestSize)         \
  X(NextEvent)              \
  X(OpenDisplay)            \
  X(Pending)                \
  X(PeekEvent)              \
  X(PutImage)               \
  X(RaiseWindow)            \
  X(RefreshKeyboardMapping) \
  X(SendEvent)              \
  X(SetErrorHandler)        \
  X(SetFont)                \
  X(SetForeground)          \
  X(SetInputFocus)          \
  X(SetSelectionOwner)      \
  X(SetTransientForHint)    \
  X(SetWMNormalHints)       \
  X(SetWMProtocols)         \
  X(Sync)                   \
  X(TextWidth)              \
  X(kbSetDetectableAutoRepeat)

struct XFunctions {
#define RENV_X_POINTER(name) decltype(&::X##name) name;
  RENV_X_FUNCTIONS(RENV_X_POINTER)
#undef RENV_X_POINTER
};

XFunctions sX{};

constexpr const char* kXLibrary = "libX11.so.6";

// X coordinates and sizes are 16-bit on the wire; a window this large would also need an image
// of a gigabyte. Larger windows are not created (the back buffer still exists, as headless).
constexpr int32_t kMaxWindowSide = 16384;
// How long a clipboard owner may take to answer, and a new window to appear.
constexpr int kClipboardWaitMs = 1000;
constexpr int kMapWaitMs = 2000;

Display* sDisplay = nullptr;
int sScreen = 0;
Window sRoot = 0;

struct Atoms {
  Atom wmProtocols, wmDeleteWindow, netWmName, netWmState, netWmStateFullscreen, netWorkarea,
      netWmWindowType, netWmWindowTypeDialog, utf8String, clipboard, targets, incr, transfer;
};
Atoms sAtoms{};

// The program window and its picture.
Window sWindow = 0;
GC sGc = nullptr;
int32_t sClientWidth = 0, sClientHeight = 0;
XImage* sImage = nullptr;
bool sFocused = false;
std::vector<int32_t> sColumns;  // source column of each client column, for the stretch

// Clipboard: a hidden window owns the selection, so that it outlives the program window.
Window sClipboardWindow = 0;
std::string sClipboardText;
bool sOwnsClipboard = false;

// Keyboard state the events do not carry reliably.
bool sEvdevKeycodes = false;
unsigned int sNumLockMask = 0;
unsigned int sLevel3Mask = 0;
bool sLeftAltHeld = false, sRightAltHeld = false;

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Waits until the connection has something to read, at most `ms`.
void WaitForInput(int ms) {
  pollfd fd{ConnectionNumber(sDisplay), POLLIN, 0};
  poll(&fd, 1, ms);
}

// ---- Keyboard ------------------------------------------------------------------------------------

unsigned int MaskOfKeysym(const XModifierKeymap* map, KeySym keysym) {
  const KeyCode code = sX.KeysymToKeycode(sDisplay, keysym);
  if (code == 0) return 0;
  for (int mod = 0; mod < 8; ++mod)
    for (int k = 0; k < map->max_keypermod; ++k)
      if (map->modifiermap[mod * map->max_keypermod + k] == code) return 1u << mod;
  return 0;
}

void ReadKeyboardLayout() {
  // Every current server numbers keys as the kernel does plus 8; Home and Up tell it apart from
  // the old XFree86 numbering.
  sEvdevKeycodes = sX.KeysymToKeycode(sDisplay, XK_Home) == 110 && sX.KeysymToKeycode(sDisplay, XK_Up) == 111;
  sNumLockMask = sLevel3Mask = 0;
  if (XModifierKeymap* map = sX.GetModifierMapping(sDisplay)) {
    sNumLockMask = MaskOfKeysym(map, XK_Num_Lock);
    sLevel3Mask = MaskOfKeysym(map, XK_ISO_Level3_Shift) | MaskOfKeysym(map, XK_Mode_switch);
    sX.FreeModifiermap(map);
  }
}

// The modifiers in force once this key event has happened (a modifier's own key-down counts).
uint32_t ModsOf(unsigned int state, KeySym base, bool down) {
  bool shift = (state & ShiftMask) != 0, ctrl = (state & ControlMask) != 0;
  switch (base) {
    case XK_Shift_L: case XK_Shift_R: shift = down; break;
    case XK_Control_L: case XK_Control_R: ctrl = down; break;
    case XK_Alt_L: case XK_Meta_L: sLeftAltHeld = down; break;
    case XK_Alt_R: case XK_Meta_R: case XK_ISO_Level3_Shift: case XK_Mode_switch: sRightAltHeld = down; break;
    default: break;
  }
  uint32_t m = 0;
  if (shift) m |= kModShift;
  if (ctrl) m |= kModCtrl;
  if (sLeftAltHeld) m |= kModLeftAlt;
  // As with SDL, right Alt cannot be told from AltGr and is taken as AltGr.
  if (sRightAltHeld || (state & sLevel3Mask)) m |= kModAltGr;
  if (state & sNumLockMask) m |= kModNumLock;
  return m;
}

// Appends the UTF-8 form of a code point.
void AppendUtf8(uint32_t cp, char* out, size_t size) {
  char bytes[5] = {};
  if (cp < 0x80) {
    bytes[0] = static_cast<char>(cp);
  } else if (cp < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
    bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
    bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    bytes[0] = static_cast<char>(0xF0 | (cp >> 18));
    bytes[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    bytes[3] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  std::strncat(out, bytes, size - std::strlen(out) - 1);
}

// With detectable auto-repeat unsupported, a repeat arrives as a release and a press of the same
// key at the same time; the release is dropped so that repeats are key-downs only.
bool IsRepeatRelease(const XKeyEvent& release) {
  if (sX.Pending(sDisplay) == 0) return false;
  XEvent next;
  sX.PeekEvent(sDisplay, &next);
  return next.type == KeyPress && next.xkey.keycode == release.keycode && next.xkey.time == release.time;
}

void HandleKey(XKeyEvent& key, bool down, void (*handler)(const PlatformEvent&)) {
  if (!down && IsRepeatRelease(key)) return;
  const KeySym base = sX.LookupKeysym(&key, 0);
  PlatformEvent out{};
  out.kind = down ? EventKind::kKeyDown : EventKind::kKeyUp;
  out.scancode = UsageForKey(key.keycode, static_cast<uint32_t>(base), sEvdevKeycodes);
  out.keycode = static_cast<int32_t>(KeysymToUnicode(static_cast<uint32_t>(base)));
  out.mods = ModsOf(key.state, base, down);
  handler(out);
  if (!down) return;
  char ignored[32];
  KeySym typed = NoSymbol;
  sX.LookupString(&key, ignored, sizeof ignored, &typed, nullptr);
  const uint32_t cp = KeysymToUnicode(static_cast<uint32_t>(typed));
  if (cp < 0x20 || cp == 0x7F) return;
  PlatformEvent text{};
  text.kind = EventKind::kText;
  text.mods = out.mods;
  AppendUtf8(cp, text.text, sizeof text.text);
  handler(text);
}

// ---- Clipboard -------------------------------------------------------------------------------------

// The largest property one request can carry, with room for the request's own fields.
size_t MaxPropertyBytes() {
  long words = sX.ExtendedMaxRequestSize(sDisplay);
  if (words == 0) words = sX.MaxRequestSize(sDisplay);
  return static_cast<size_t>(words) * 4 - 1024;
}

void AnswerSelectionRequest(const XSelectionRequestEvent& request) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = request.display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = None;
  // Clients from before ICCCM 2 name no property: the target's name is used.
  const Atom property = request.property != None ? request.property : request.target;
  if (request.selection == sAtoms.clipboard && sOwnsClipboard) {
    if (request.target == sAtoms.targets) {
      const Atom offered[] = {sAtoms.targets, sAtoms.utf8String};
      sX.ChangeProperty(sDisplay, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 2);
      reply.xselection.property = property;
    } else if (request.target == sAtoms.utf8String && sClipboardText.size() <= MaxPropertyBytes()) {
      sX.ChangeProperty(sDisplay, request.requestor, property, sAtoms.utf8String, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(sClipboardText.data()),
                        static_cast<int>(sClipboardText.size()));
      reply.xselection.property = property;
    }
  }
  sX.SendEvent(sDisplay, request.requestor, False, NoEventMask, &reply);
  sX.Flush(sDisplay);
}

// Handles the selection events of the clipboard window; false for any other event.
bool HandleClipboardEvent(const XEvent& e) {
  if (e.type == SelectionRequest) {
    AnswerSelectionRequest(e.xselectionrequest);
    return true;
  }
  if (e.type == SelectionClear && e.xselectionclear.window == sClipboardWindow) {
    if (e.xselectionclear.selection == sAtoms.clipboard) {
      sOwnsClipboard = false;
      sClipboardText.clear();
    }
    return true;
  }
  return false;
}

std::string Latin1ToUtf8(const unsigned char* bytes, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    char c[5] = {};
    AppendUtf8(bytes[i], c, sizeof c);
    out += c;
  }
  return out;
}

// ---- Presentation ----------------------------------------------------------------------------------

// The client pixel of a back-buffer pixel in the visual's layout (red, green and blue masks of any
// TrueColor visual).
unsigned long PixelOf(uint32_t argb, const Visual* visual) {
  auto place = [](uint32_t value8, unsigned long mask) -> unsigned long {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    int bits = 0;
    while ((mask >> (shift + bits)) & 1) ++bits;
    const unsigned long v = bits >= 8 ? static_cast<unsigned long>(value8) << (bits - 8) : value8 >> (8 - bits);
    return (v << shift) & mask;
  };
  return place((argb >> 16) & 0xFF, visual->red_mask) | place((argb >> 8) & 0xFF, visual->green_mask) |
         place(argb & 0xFF, visual->blue_mask);
}

void DestroyImage() {
  if (sImage) XDestroyImage(sImage);  // frees the pixels too
  sImage = nullptr;
}

bool EnsureImage(int32_t width, int32_t height) {
  if (sImage && sImage->width == width && sImage->height == height) return true;
  DestroyImage();
  Visual* visual = DefaultVisual(sDisplay, sScreen);
  const int depth = DefaultDepth(sDisplay, sScreen);
  sImage = sX.CreateImage(sDisplay, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                          static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (!sImage) return false;
  sImage->data = static_cast<char*>(std::malloc(static_cast<size_t>(sImage->bytes_per_line) * static_cast<size_t>(height)));
  if (!sImage->data) {
    DestroyImage();
    return false;
  }
  return true;
}

// Nearest-neighbour stretch of width x height pixels over the whole image: client column x shows
// source column x * width / clientWidth, and likewise for rows.
void Stretch(const uint32_t* pixels, int32_t width, int32_t height) {
  const int32_t cw = sImage->width, ch = sImage->height;
  sColumns.resize(static_cast<size_t>(cw));
  for (int32_t x = 0; x < cw; ++x) sColumns[static_cast<size_t>(x)] = static_cast<int32_t>(int64_t{x} * width / cw);
  const Visual* visual = DefaultVisual(sDisplay, sScreen);
  // The common case: 32-bit pixels laid out as the back buffer's, in this machine's byte order.
  const bool direct = sImage->bits_per_pixel == 32 && visual->red_mask == 0xFF0000 &&
                      visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
  int32_t previousSource = -1;
  for (int32_t y = 0; y < ch; ++y) {
    const int32_t sy = static_cast<int32_t>(int64_t{y} * height / ch);
    char* row = sImage->data + static_cast<ptrdiff_t>(y) * sImage->bytes_per_line;
    if (sy == previousSource) {
      std::memcpy(row, row - sImage->bytes_per_line, static_cast<size_t>(sImage->bytes_per_line));
      continue;
    }
    previousSource = sy;
    const uint32_t* source = pixels + static_cast<ptrdiff_t>(sy) * width;
    if (direct) {
      auto* out = reinterpret_cast<uint32_t*>(row);
      for (int32_t x = 0; x < cw; ++x) out[x] = source[sColumns[static_cast<size_t>(x)]] & 0xFFFFFFu;
    } else {
      for (int32_t x = 0; x < cw; ++x) XPutPixel(sImage, x, y, PixelOf(source[sColumns[static_cast<size_t>(x)]], visual));
    }
  }
}

// ---- Windows ----------------------------------------------------------------------------------------

// WM_NAME in Latin-1 for older window managers and tools, _NET_WM_NAME in UTF-8.
void SetTitle(Window w, const std::string& utf8) {
  std::string latin1;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      latin1 += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
      latin1 += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else if (c >= 0xC0) {
      latin1 += '?';
    }
  }
  sX.ChangeProperty(sDisplay, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
  sX.ChangeProperty(sDisplay, w, sAtoms.netWmName, sAtoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
}

// Maps the window and waits (bounded) until the server shows it, so that it can take the focus.
void MapAndWait(Window w) {
  sX.MapWindow(sDisplay, w);
  sX.RaiseWindow(sDisplay, w);
  sX.Flush(sDisplay);
  XEvent e;
  const int64_t end = MonotonicMilliseconds() + kMapWaitMs;
  while (!sX.CheckTypedWindowEvent(sDisplay, w, MapNotify, &e) && MonotonicMilliseconds() < end) WaitForInput(10);
  sX.SetInputFocus(sDisplay, w, RevertToParent, CurrentTime);
  sX.Flush(sDisplay);
}

Window CreateTopLevel(int32_t x, int32_t y, int32_t width, int32_t height, long events) {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(sDisplay, sScreen);
  attributes.event_mask = events;
  Window w = sX.CreateWindow(sDisplay, sRoot, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                             CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  if (!w) return 0;
  sX.SetWMProtocols(sDisplay, w, &sAtoms.wmDeleteWindow, 1);
  // WM_CLASS: instance and class name, each NUL-terminated.
  static constexpr char kClass[] = "renv\0renv";
  sX.ChangeProperty(sDisplay, w, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(kClass), sizeof kClass);
  return w;
}

void SetSizeHints(Window w, int32_t x, int32_t y, int32_t width, int32_t height, int32_t minWidth,
                  int32_t minHeight, bool fixed) {
  XSizeHints hints{};
  hints.flags = USPosition | PPosition | USSize | PSize | PMinSize;
  hints.x = x;
  hints.y = y;
  hints.width = width;
  hints.height = height;
  hints.min_width = fixed ? width : std::max(minWidth, 1);
  hints.min_height = fixed ? height : std::max(minHeight, 1);
  if (fixed) {
    hints.flags |= PMaxSize;
    hints.max_width = width;
    hints.max_height = height;
  }
  sX.SetWMNormalHints(sDisplay, w, &hints);
}

bool IsDeleteMessage(const XEvent& e) {
  return e.type == ClientMessage && e.xclient.message_type == sAtoms.wmProtocols &&
         static_cast<Atom>(e.xclient.data.l[0]) == sAtoms.wmDeleteWindow;
}

// Fills `out` from an event of the program window; false for events renv does not hand on.
bool Translate(XEvent& e, PlatformEvent* out) {
  switch (e.type) {
    case ClientMessage:
      if (!IsDeleteMessage(e)) return false;
      out->kind = EventKind::kClose;
      return true;
    case FocusIn:
    case FocusOut: {
      // Focus moving between our own window's parts, or to the pointer's window, is no change.
      if (e.xfocus.detail == NotifyInferior || e.xfocus.detail == NotifyPointer) return false;
      const bool focused = e.type == FocusIn;
      if (focused == sFocused) return false;
      sFocused = focused;
      if (!focused) sLeftAltHeld = sRightAltHeld = false;
      out->kind = focused ? EventKind::kFocusGained : EventKind::kFocusLost;
      return true;
    }
    case ConfigureNotify:
      if (e.xconfigure.width == sClientWidth && e.xconfigure.height == sClientHeight) return false;
      sClientWidth = e.xconfigure.width;
      sClientHeight = e.xconfigure.height;
      out->kind = EventKind::kResized;
      return true;
    case Expose:
      if (e.xexpose.count != 0) return false;
      out->kind = EventKind::kExposed;
      return true;
    case MotionNotify:
      out->kind = EventKind::kMouseMove;
      out->x = e.xmotion.x;
      out->y = e.xmotion.y;
      return true;
    case ButtonPress:
    case ButtonRelease: {
      const bool press = e.type == ButtonPress;
      switch (e.xbutton.button) {
        case Button1: out->button = 0; break;
        case Button3: out->button = 1; break;
        case Button4:
        case Button5:
          // Each wheel notch is a press and a release of button 4 (away) or 5 (toward the user).
          if (!press) return false;
          out->kind = EventKind::kWheel;
          out->notches = e.xbutton.button == Button4 ? 1 : -1;
          return true;
        default: return false;
      }
      out->kind = press ? EventKind::kButtonDown : EventKind::kButtonUp;
      return true;
    }
    default:
      return false;
  }
}

// ---- Message box ----------------------------------------------------------------------------------

struct Box {
  Window window;
  int32_t width, height;
  int32_t buttonX, buttonY, buttonW, buttonH;
};

constexpr int32_t kBoxMargin = 16;

void DrawBox(const Box& box, GC gc, XFontStruct* font, const std::vector<std::string>& lines, int32_t lineHeight) {
  sX.SetForeground(sDisplay, gc, WhitePixel(sDisplay, sScreen));
  sX.FillRectangle(sDisplay, box.window, gc, 0, 0, static_cast<unsigned>(box.width), static_cast<unsigned>(box.height));
  sX.SetForeground(sDisplay, gc, BlackPixel(sDisplay, sScreen));
  const int32_t ascent = font ? font->ascent : lineHeight - 3;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int32_t y = kBoxMargin + static_cast<int32_t>(i) * lineHeight + ascent;
    if (y > box.buttonY) break;
    sX.DrawString(sDisplay, box.window, gc, kBoxMargin, y, lines[i].data(), static_cast<int>(lines[i].size()));
  }
  sX.DrawRectangle(sDisplay, box.window, gc, box.buttonX, box.buttonY, static_cast<unsigned>(box.buttonW),
                   static_cast<unsigned>(box.buttonH));
  const int32_t okWidth = font ? sX.TextWidth(font, "OK", 2) : 12;
  sX.DrawString(sDisplay, box.window, gc, box.buttonX + (box.buttonW - okWidth) / 2,
                box.buttonY + (box.buttonH + ascent) / 2 - 1, "OK", 2);
  sX.Flush(sDisplay);
}

// Events the box's loop takes: its own, and the clipboard's so that the clipboard stays served.
Bool ForBox(Display*, XEvent* e, XPointer arg) {
  const Window box = *reinterpret_cast<Window*>(arg);
  return e->xany.window == box || e->type == SelectionRequest || e->type == SelectionClear;
}

std::vector<std::string> Latin1Lines(const std::string& utf8) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c == '\n') {
      lines.emplace_back();
    } else if (c == '\r' || c == '\t') {
      lines.back() += ' ';
    } else if (c < 0x80) {
      if (c >= 0x20) lines.back() += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
      lines.back() += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else if (c >= 0xC0) {
      lines.back() += '?';
    }
  }
  return lines;
}

}  // namespace

// ---- Display ------------------------------------------------------------------------------------

VideoStart Start() {
  static const LibrarySymbol kSymbols[] = {
#define RENV_X_SYMBOL(name) {"X" #name, reinterpret_cast<void**>(&sX.name)},
      RENV_X_FUNCTIONS(RENV_X_SYMBOL)
#undef RENV_X_SYMBOL
  };
  std::string reason;
  if (!TryOpenLibrary(kXLibrary, kSymbols, &reason)) return VideoStart::kNoLibrary;
  // Only a named display: without DISPLAY there is nothing to connect to.
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return VideoStart::kNone;
  sDisplay = sX.OpenDisplay(name);
  if (!sDisplay) return VideoStart::kNone;
  // A request that fails (a window gone between two requests, a refused focus) is not the end of
  // the program, as Xlib's default handler would make it.
  sX.SetErrorHandler(IgnoreErrors);
  sScreen = DefaultScreen(sDisplay);
  sRoot = RootWindow(sDisplay, sScreen);
  auto atom = [](const char* n) { return sX.InternAtom(sDisplay, n, False); };
  sAtoms = {atom("WM_PROTOCOLS"),
            atom("WM_DELETE_WINDOW"),
            atom("_NET_WM_NAME"),
            atom("_NET_WM_STATE"),
            atom("_NET_WM_STATE_FULLSCREEN"),
            atom("_NET_WORKAREA"),
            atom("_NET_WM_WINDOW_TYPE"),
            atom("_NET_WM_WINDOW_TYPE_DIALOG"),
            atom("UTF8_STRING"),
            atom("CLIPBOARD"),
            atom("TARGETS"),
            atom("INCR"),
            atom("RENV_SELECTION")};
  Bool supported = False;
  sX.kbSetDetectableAutoRepeat(sDisplay, True, &supported);
  ReadKeyboardLayout();
  sClipboardWindow = sX.CreateWindow(sDisplay, sRoot, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, 0,
                                     nullptr);
  return VideoStart::kDisplay;
}

void DisplaySize(int32_t* width, int32_t* height) {
  *width = DisplayWidth(sDisplay, sScreen);
  *height = DisplayHeight(sDisplay, sScreen);
}

Rect WorkArea() {
  int32_t w, h;
  DisplaySize(&w, &h);
  Rect area{0, 0, w, h};
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The window manager's work area of the first desktop: x, y, width, height.
  if (sX.GetWindowProperty(sDisplay, sRoot, sAtoms.netWorkarea, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
      data && type == XA_CARDINAL && format == 32 && count >= 4) {
    const long* v = reinterpret_cast<const long*>(data);
    if (v[2] > 0 && v[3] > 0)
      area = {static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]), static_cast<int32_t>(v[3])};
  }
  if (data) sX.Free(data);
  return area;
}

int32_t RefreshHz() { return 0; }

// ---- The window ---------------------------------------------------------------------------------

bool OpenWindow(const char* title, const WindowLayout& layout, int32_t x, int32_t y) {
  CloseWindow();
  const int32_t w = layout.clientWidth, h = layout.clientHeight;
  if (w <= 0 || h <= 0 || w > kMaxWindowSide || h > kMaxWindowSide) return false;
  const bool fullScreen = layout.mode == WindowMode::kFullScreen;
  if (fullScreen) x = y = 0;
  sWindow = CreateTopLevel(x, y, w, h,
                           KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                               FocusChangeMask | ExposureMask | StructureNotifyMask);
  if (!sWindow) return false;
  SetTitle(sWindow, title);
  SetSizeHints(sWindow, x, y, w, h, layout.minClientWidth, layout.minClientHeight,
               layout.mode != WindowMode::kResizable);
  if (fullScreen) {
    // Asked before mapping, a window manager shows the window over everything at once; without
    // one the window already covers the display.
    sX.ChangeProperty(sDisplay, sWindow, sAtoms.netWmState, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&sAtoms.netWmStateFullscreen), 1);
  }
  sGc = sX.CreateGC(sDisplay, sWindow, 0, nullptr);
  sClientWidth = w;
  sClientHeight = h;
  sFocused = false;
  sLeftAltHeld = sRightAltHeld = false;
  MapAndWait(sWindow);
  return true;
}

void CloseWindow() {
  DestroyImage();
  if (sGc) sX.FreeGC(sDisplay, sGc);
  if (sWindow) {
    sX.DestroyWindow(sDisplay, sWindow);
    sX.Sync(sDisplay, False);
  }
  sGc = nullptr;
  sWindow = 0;
  sFocused = false;
}

bool HasWindow() { return sWindow != 0; }

bool ClientSize(int32_t* width, int32_t* height) {
  if (!sWindow) return false;
  *width = sClientWidth;
  *height = sClientHeight;
  return true;
}

void Present(const uint32_t* pixels, int32_t width, int32_t height) {
  if (!sWindow || sClientWidth <= 0 || sClientHeight <= 0) return;
  if (!EnsureImage(sClientWidth, sClientHeight)) return;
  Stretch(pixels, width, height);
  sX.PutImage(sDisplay, sWindow, sGc, sImage, 0, 0, 0, 0, static_cast<unsigned>(sClientWidth),
              static_cast<unsigned>(sClientHeight));
  sX.Flush(sDisplay);
}

// ---- Events ---------------------------------------------------------------------------------------

void Pump(void (*handler)(const PlatformEvent& event)) {
  while (sX.Pending(sDisplay) > 0) {
    XEvent e;
    sX.NextEvent(sDisplay, &e);
    if (e.type == MappingNotify) {
      sX.RefreshKeyboardMapping(&e.xmapping);
      ReadKeyboardLayout();
      continue;
    }
    if (HandleClipboardEvent(e)) continue;
    if (!sWindow || e.xany.window != sWindow) continue;
    if (e.type == KeyPress || e.type == KeyRelease) {
      HandleKey(e.xkey, e.type == KeyPress, handler);
      continue;
    }
    PlatformEvent out{};
    if (Translate(e, &out)) handler(out);
  }
}

// ---- Desktop services -------------------------------------------------------------------------------

bool SetClipboard(const std::string& utf8) {
  if (utf8.size() > MaxPropertyBytes()) return false;
  sClipboardText = utf8;
  sX.SetSelectionOwner(sDisplay, sAtoms.clipboard, sClipboardWindow, CurrentTime);
  sOwnsClipboard = sX.GetSelectionOwner(sDisplay, sAtoms.clipboard) == sClipboardWindow;
  sX.Flush(sDisplay);
  return sOwnsClipboard;
}

bool GetClipboard(std::string* utf8) {
  const Window owner = sX.GetSelectionOwner(sDisplay, sAtoms.clipboard);
  if (owner == None) return false;
  if (owner == sClipboardWindow) {
    utf8->assign(sClipboardText);
    return !sClipboardText.empty();
  }
  sX.DeleteProperty(sDisplay, sClipboardWindow, sAtoms.transfer);
  sX.ConvertSelection(sDisplay, sAtoms.clipboard, sAtoms.utf8String, sAtoms.transfer, sClipboardWindow, CurrentTime);
  sX.Flush(sDisplay);
  XEvent e;
  bool answered = false;
  const int64_t end = MonotonicMilliseconds() + kClipboardWaitMs;
  while (!(answered = sX.CheckTypedWindowEvent(sDisplay, sClipboardWindow, SelectionNotify, &e)) && MonotonicMilliseconds() < end)
    WaitForInput(10);
  if (!answered || e.xselection.property == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const long maxWords = static_cast<long>(MaxPropertyBytes() / 4);
  bool any = false;
  if (sX.GetWindowProperty(sDisplay, sClipboardWindow, sAtoms.transfer, 0, maxWords, True, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
      data && format == 8 && after == 0) {
    if (type == sAtoms.utf8String) {
      utf8->assign(reinterpret_cast<const char*>(data), count);
      any = count > 0;
    } else if (type == XA_STRING) {
      utf8->assign(Latin1ToUtf8(data, count));
      any = count > 0;
    }
  }
  if (data) sX.Free(data);
  // An owner that sends the text in pieces (INCR) or more than one request holds is not read.
  sX.DeleteProperty(sDisplay, sClipboardWindow, sAtoms.transfer);
  return any;
}

void MessageBox(const std::string& captionUtf8, const std::string& textUtf8) {
  XFontStruct* font = sX.LoadQueryFont(sDisplay, "fixed");
  const std::vector<std::string> lines = Latin1Lines(textUtf8);
  const int32_t lineHeight = font ? font->ascent + font->descent + 2 : 15;
  int32_t textWidth = 0;
  for (const std::string& line : lines)
    textWidth = std::max(textWidth, font ? sX.TextWidth(font, line.data(), static_cast<int>(line.size()))
                                         : static_cast<int32_t>(line.size()) * 6);
  int32_t displayW, displayH;
  DisplaySize(&displayW, &displayH);
  Box box{};
  box.buttonW = 80;
  box.buttonH = lineHeight + 12;
  box.width = std::clamp(textWidth + 2 * kBoxMargin, 200, std::max(200, displayW));
  box.height = std::min(kBoxMargin * 3 + static_cast<int32_t>(lines.size()) * lineHeight + box.buttonH,
                        std::max(120, displayH));
  box.buttonX = (box.width - box.buttonW) / 2;
  box.buttonY = box.height - kBoxMargin - box.buttonH;
  const int32_t x = (displayW - box.width) / 2, y = (displayH - box.height) / 2;
  box.window = CreateTopLevel(x, y, box.width, box.height,
                              ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
  if (!box.window) {
    if (font) sX.FreeFont(sDisplay, font);
    return;
  }
  SetTitle(box.window, captionUtf8);
  SetSizeHints(box.window, x, y, box.width, box.height, 0, 0, true);
  sX.ChangeProperty(sDisplay, box.window, sAtoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&sAtoms.netWmWindowTypeDialog), 1);
  if (sWindow) sX.SetTransientForHint(sDisplay, box.window, sWindow);
  GC gc = sX.CreateGC(sDisplay, box.window, 0, nullptr);
  if (font) sX.SetFont(sDisplay, gc, font->fid);
  MapAndWait(box.window);
  DrawBox(box, gc, font, lines, lineHeight);

  // Modal: only the box's own events (and the clipboard's) are taken until it is dismissed; the
  // program window's wait in the queue for the next pump.
  bool pressedInButton = false;
  for (bool done = false; !done;) {
    XEvent e;
    if (!sX.CheckIfEvent(sDisplay, &e, ForBox, reinterpret_cast<XPointer>(&box.window))) {
      WaitForInput(100);
      continue;
    }
    if (HandleClipboardEvent(e)) continue;
    const bool inButton = (e.type == ButtonPress || e.type == ButtonRelease) && e.xbutton.x >= box.buttonX &&
                          e.xbutton.x < box.buttonX + box.buttonW && e.xbutton.y >= box.buttonY &&
                          e.xbutton.y < box.buttonY + box.buttonH;
    switch (e.type) {
      case Expose:
        if (e.xexpose.count == 0) DrawBox(box, gc, font, lines, lineHeight);
        break;
      case KeyPress: {
        const KeySym key = sX.LookupKeysym(&e.xkey, 0);
        done = key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space;
        break;
      }
      case ButtonPress:
        pressedInButton = e.xbutton.button == Button1 && inButton;
        break;
      case ButtonRelease:
        done = pressedInButton && e.xbutton.button == Button1 && inButton;
        pressedInButton = false;
        break;
      case ClientMessage:
        done = IsDeleteMessage(e);
        break;
      case DestroyNotify:
        done = true;
        box.window = 0;
        break;
      default:
        break;
    }
  }
  sX.FreeGC(sDisplay, gc);
  if (font) sX.FreeFont(sDisplay, font);
  if (box.window) sX.DestroyWindow(sDisplay, box.window);
  if (sWindow) sX.SetInputFocus(sDisplay, sWindow, RevertToParent, CurrentTime);
  sX.Sync(sDisplay, False);
}

}  // namespace renv::win::xlib

#include "platform/window_place.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/form_base.h"
#include "platform/x11_hints.h"

namespace shim {
namespace {

// ---- The X server, where the program runs on one ----

struct XServer {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
};

XServer TheXServer() {
  xcb_connection_t* c = X11Connection();
  if (c == nullptr) return {};
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  return {c, screen != nullptr ? screen->root : 0};
}

// The decoration the manager has written on the window (left, right, top, bottom).
std::optional<QMargins> FrameExtentsOf(xcb_connection_t* c, xcb_window_t window) {
  const xcb_atom_t atom = X11Atom("_NET_FRAME_EXTENTS");
  if (atom == XCB_ATOM_NONE) return std::nullopt;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
  std::optional<QMargins> extents;
  if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    extents = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
  }
  free(reply);
  return extents;
}

// Whether a running manager says it answers a request for the extents of a window not mapped yet.
bool AskManagerAnswersExtentsRequest(const XServer& x) {
  const xcb_atom_t wanted = X11Atom("_NET_REQUEST_FRAME_EXTENTS");
  const xcb_atom_t supported = X11Atom("_NET_SUPPORTED");
  const xcb_atom_t check = X11Atom("_NET_SUPPORTING_WM_CHECK");
  if (wanted == XCB_ATOM_NONE || supported == XCB_ATOM_NONE || check == XCB_ATOM_NONE) return false;
  // A manager that has gone leaves its list behind; its check window goes with it.
  xcb_get_property_reply_t* checkReply = xcb_get_property_reply(
      x.connection, xcb_get_property(x.connection, 0, x.root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
  bool running = checkReply != nullptr && xcb_get_property_value_length(checkReply) == 4;
  if (running) {
    const xcb_window_t child = *static_cast<const xcb_window_t*>(xcb_get_property_value(checkReply));
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        x.connection, xcb_get_window_attributes(x.connection, child), nullptr);
    running = attributes != nullptr;
    free(attributes);
  }
  free(checkReply);
  if (!running) return false;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      x.connection, xcb_get_property(x.connection, 0, x.root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
  bool found = false;
  if (reply != nullptr && reply->format == 32) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    const int n = xcb_get_property_value_length(reply) / 4;
    for (int i = 0; i < n && !found; ++i) found = atoms[i] == wanted;
  }
  free(reply);
  return found;
}

// Read again after a second: a manager may start or end while the program runs.
bool ManagerAnswersExtentsRequest(const XServer& x) {
  static QElapsedTimer since;
  static bool answers = false;
  if (!since.isValid() || since.elapsed() > 1000) {
    answers = AskManagerAnswersExtentsRequest(x);
    since.start();
  }
  return answers;
}

// The decoration the manager will give a window it has not mapped yet, where it says so when
// asked; waits a short while for its answer.
std::optional<QMargins> AskFrameExtents(QWidget* w) {
  const XServer x = TheXServer();
  if (x.connection == nullptr || (w->windowFlags() & Qt::FramelessWindowHint)) return std::nullopt;
  if (!ManagerAnswersExtentsRequest(x)) return std::nullopt;
  const xcb_window_t window = xcb_window_t(w->winId());
  if (std::optional<QMargins> known = FrameExtentsOf(x.connection, window)) return known;
  xcb_client_message_event_t request{};
  request.response_type = XCB_CLIENT_MESSAGE;
  request.format = 32;
  request.window = window;
  request.type = X11Atom("_NET_REQUEST_FRAME_EXTENTS");
  xcb_send_event(x.connection, 0, x.root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&request));
  xcb_flush(x.connection);
  // The manager answers between two of its events; a busy one is given a quarter of a second.
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 250) {
    if (std::optional<QMargins> answer = FrameExtentsOf(x.connection, window)) return answer;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return std::nullopt;
}

// Whether a window manager runs on the display: it alone redirects the root's map and configure
// requests to itself.
bool ManagerRuns() {
  const XServer x = TheXServer();
  if (x.connection == nullptr) return false;
  xcb_get_window_attributes_reply_t* root =
      xcb_get_window_attributes_reply(x.connection, xcb_get_window_attributes(x.connection, x.root), nullptr);
  const bool runs = root != nullptr && (root->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) != 0;
  free(root);
  return runs;
}

// ---- What each top-level window was asked for ----

bool InSpecialState(const QWidget* w) {
  return (w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
}

// The decoration around a window the manager has framed, as the server has it: the extents the
// manager wrote where it writes them, else what lies between the window and the frame it was put
// into, the frame's own border included (Qt's reckoning leaves that out). Zero while unframed;
// none without an X server.
std::optional<QMargins> ServerFrameOf(const QWidget* w) {
  const XServer x = TheXServer();
  if (x.connection == nullptr) return std::nullopt;
  const xcb_window_t window = xcb_window_t(w->internalWinId());
  if (window == 0) return QMargins();
  xcb_window_t top = window;
  for (int depth = 0; depth < 16; ++depth) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x.connection, xcb_query_tree(x.connection, top), nullptr);
    if (tree == nullptr) return QMargins();
    const xcb_window_t parent = tree->parent, root = tree->root;
    free(tree);
    if (parent == root || parent == XCB_WINDOW_NONE) break;
    top = parent;
  }
  if (top == window) return QMargins();
  if (std::optional<QMargins> extents = FrameExtentsOf(x.connection, window)) return extents;
  xcb_get_geometry_reply_t* frame =
      xcb_get_geometry_reply(x.connection, xcb_get_geometry(x.connection, top), nullptr);
  xcb_get_geometry_reply_t* client =
      xcb_get_geometry_reply(x.connection, xcb_get_geometry(x.connection, window), nullptr);
  xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
      x.connection, xcb_translate_coordinates(x.connection, window, x.root, 0, 0), nullptr);
  QMargins m;
  if (frame != nullptr && client != nullptr && at != nullptr) {
    const QRect outer(frame->x, frame->y, frame->width + 2 * frame->border_width,
                      frame->height + 2 * frame->border_width);
    const QRect inner(at->dst_x, at->dst_y, client->width, client->height);
    m = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                 outer.bottom() - inner.bottom());
  }
  free(frame);
  free(client);
  free(at);
  return m;
}

// What Qt knows of the decoration, for a platform without an X server.
QMargins QtFrameOf(const QWidget* w) {
  const QRect outer = w->frameGeometry();
  const QRect inner = w->geometry();
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                  outer.bottom() - inner.bottom());
}

class Place;
QHash<const QWidget*, Place*>& Places() {
  static QHash<const QWidget*, Place*> places;
  return places;
}

class Place : public QObject {
 public:
  explicit Place(QWidget* window) : QObject(window), window_(window) {
    Places().insert(window, this);
    window->installEventFilter(this);
  }
  ~Place() override { Places().remove(window_); }

  QWidget* Window() const { return window_; }

  // The decoration the window has now; read from the server once per framing.
  QMargins Framed() {
    if (!framed_) {
      framed_ = ServerFrameOf(window_);
      if (!framed_) return QtFrameOf(window_);
    }
    return *framed_;
  }
  bool IsFramed() { return !Framed().isNull(); }
  void FrameChanged() { framed_.reset(); }

  // The outer rectangle asked for, while it is still to be met.
  bool Pending() const { return wanted_.isValid(); }
  const QRect& Wanted() const { return wanted_; }
  bool Unmoved() const { return window_->geometry() == client_; }

  // The decoration seen last, kept while the window is hidden (a manager takes its frame away),
  // or the one the manager said it will give.
  std::optional<QMargins> known;
  bool Known() {
    if (IsFramed() || (window_->windowFlags() & Qt::FramelessWindowHint)) return true;
    if (!known) known = AskFrameExtents(window_);
    return known.has_value();
  }

  void Ask(const QRect& outer) {
    wanted_ = outer;
    corrections_ = 0;
    Apply(Estimate());
    Check();
  }

  QMargins Estimate() {
    // A manager may frame even a window that asks for none (twm does).
    if (IsFramed()) return Framed();
    if (window_->windowFlags() & Qt::FramelessWindowHint) return QMargins();
    if (!known) known = AskFrameExtents(window_);
    if (known) return *known;
    const QWidget* owner = OwnerFrame();
    if (owner != nullptr && owner != window_) {
      if (Place* p = Places().value(owner)) {
        if (p->IsFramed()) return p->Framed();
        if (p->known) return *p->known;
      }
    }
    return QMargins();
  }

  // Once the manager has framed the window: the client put right by the real decoration.
  void Check() {
    if (!Pending() || !window_->isVisible() || InSpecialState(window_) || !IsFramed()) return;
    const QMargins m = Framed();
    known = m;
    if (window_->geometry().marginsAdded(m) == wanted_) {
      wanted_ = QRect();
      return;
    }
    // A manager that keeps the window elsewhere has the last word.
    if (corrections_ >= 2) {
      wanted_ = QRect();
      return;
    }
    ++corrections_;
    const QRect before = window_->geometry();
    Apply(m);
    // Nothing more to come where the window cannot take that size (its minimum, its maximum).
    if (window_->geometry() == before) wanted_ = QRect();
  }

  void CheckSoon() {
    if (checkQueued_) return;
    checkQueued_ = true;
    QTimer::singleShot(0, this, [this] {
      checkQueued_ = false;
      Check();
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    switch (event->type()) {
      case QEvent::Show:
        // Before the window is mapped: what is set now is in its map request.
        FrameChanged();
        if (Pending() && !InSpecialState(window_)) BeforeMap();
        break;
      case QEvent::Hide:
        FrameChanged();
        break;
      case QEvent::Move:
      case QEvent::Resize:
        if (Pending()) CheckSoon();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void BeforeMap() { Apply(Estimate()); }

  void Apply(const QMargins& m) {
    window_->setGeometry(wanted_.marginsRemoved(m));
    client_ = window_->geometry();
  }

  QWidget* window_;
  QRect wanted_;
  QRect client_;
  std::optional<QMargins> framed_;
  int corrections_ = 0;
  bool checkQueued_ = false;
};

Place* PlaceOf(const QWidget* w) { return Places().value(w); }

// The manager's framing of a window shows on the X server first: its new parent, the extents it
// writes, its configure notices. Qt learns the decoration from them; a window still waiting for
// its place is looked at once Qt has.
class FramingWatch : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || Places().isEmpty()) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    xcb_window_t window = 0;
    bool reframed = true;
    switch (event->response_type & 0x7f) {
      case XCB_REPARENT_NOTIFY:
        window = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;
        break;
      case XCB_CONFIGURE_NOTIFY:
        window = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window;
        reframed = false;
        break;
      case XCB_MAP_NOTIFY:
        window = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
        break;
      case XCB_UNMAP_NOTIFY:
        window = reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
        break;
      case XCB_PROPERTY_NOTIFY:
        window = reinterpret_cast<const xcb_property_notify_event_t*>(event)->window;
        reframed = reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom ==
                   X11Atom("_NET_FRAME_EXTENTS");
        break;
      default:
        return false;
    }
    for (Place* p : std::as_const(Places())) {
      if (p->Window()->internalWinId() != WId(window)) continue;
      if (reframed) p->FrameChanged();
      if (p->Pending()) p->CheckSoon();
    }
    return false;
  }
};

void WatchFraming() {
  static bool installed = false;
  if (installed || QCoreApplication::instance() == nullptr || TheXServer().connection == nullptr) return;
  installed = true;
  QCoreApplication::instance()->installNativeEventFilter(new FramingWatch);
}

Place* EnsurePlace(QWidget* w) {
  if (Place* p = PlaceOf(w)) return p;
  WatchFraming();
  return new Place(w);
}

}  // namespace

QRect OuterGeometry(const QWidget* window) {
  if (!window->isWindow()) return window->frameGeometry();
  Place* p = EnsurePlace(const_cast<QWidget*>(window));
  if (p->Pending() && p->Unmoved() && !InSpecialState(window)) return p->Wanted();
  // Not framed (yet, or while hidden): the client with the frame it gets when it shows.
  return window->geometry().marginsAdded(p->Estimate());
}

void SetOuterGeometry(QWidget* window, const QRect& outer) {
  if (!window->isWindow()) {
    window->setGeometry(outer);
    return;
  }
  EnsurePlace(window)->Ask(outer);
}

QMargins DecorationOf(const QWidget* window) {
  if (!window->isWindow()) return QMargins();
  // Asking the manager makes the window's own X window; kept with the window from then on.
  return EnsurePlace(const_cast<QWidget*>(window))->Estimate();
}

QRect ClientForOuter(const QWidget* window, const QRect& outer) {
  return outer.marginsRemoved(DecorationOf(window));
}

bool DecorationKnown(const QWidget* window) {
  if (!window->isWindow() || TheXServer().connection == nullptr) return true;
  if (EnsurePlace(const_cast<QWidget*>(window))->Known()) return true;
  return !ManagerRuns();
}

void WhenFramed(const std::vector<QWidget*>& windows, std::function<void()> then, int limitMs) {
  auto* poll = new QTimer(QCoreApplication::instance());
  auto* waited = new QElapsedTimer;
  waited->start();
  std::vector<QPointer<QWidget>> watched(windows.begin(), windows.end());
  QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, watched, then = std::move(then), limitMs] {
    bool framed = true;
    for (const QPointer<QWidget>& w : watched) {
      if (w.isNull()) continue;
      // Framed, and put right where it was placed by a guess.
      Place* p = EnsurePlace(w);
      if (!w->isVisible() || !p->IsFramed() || p->Pending()) {
        framed = false;
        break;
      }
    }
    if (!framed && waited->elapsed() < limitMs) return;
    poll->stop();
    poll->deleteLater();
    delete waited;
    if (framed) then();
  });
  poll->start(20);
}

}  // namespace shim

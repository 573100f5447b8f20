/*
 * Builds a screen's controls from its definition, keeps them findable by name and index, and turns
 * raw pointer and key input into the events its code handles. Show creates the controls, registers
 * the screen with the program, makes the view if there is a factory and then runs Load; Unload
 * takes all of that down again. Input goes to an open panel first, then to the screen's own
 * events, then to the control hit or focused. Handlers may unload the screen at many of these
 * points, so loaded_ is tested again after them. Unloaded controls pass to the Program, which
 * frees them once the outermost event has returned.
 */
#include "ui/screen.h"

#include <algorithm>

#include "ui/keys.h"
#include "ui/program.h"
#include "ui/view.h"

namespace ui {

// The definition is held by reference and read again at every load, so it must outlive the screen.
Screen::Screen(Program& program, const ScreenDef& def) : program_(program), def_(def) {}

// Defaulted here rather than in the header, where ScreenView is only declared: destroying view_
// needs the complete type.
Screen::~Screen() = default;

// Makes one control and then, recursively, its children, with the control as their frame. The
// owner list is filled depth first, which gives the stored order in which a frame's contents
// follow it. An unplaced control is still found by name but joins no layer, so it is never hit by
// the pointer.
void Screen::create(const ControlDef& def, Control* frame, std::vector<std::unique_ptr<Control>>& owner) {
  auto c = makeControl(*this, frame, def);
  Control* raw = c.get();
  owner.push_back(std::move(c));
  if (raw->index()) {
    elements_[{raw->name(), *raw->index()}] = raw;
    byName_.insert(raw->name(), nullptr);  // an array: reached only with an index
  } else {
    byName_.insert(raw->name(), raw);
  }
  if (raw->placed()) {
    if (frame) {
      (raw->windowed() ? frame->windowedChildren : frame->windowlessChildren).push_back(raw);
    } else {
      (raw->windowed() ? windowed_ : windowless_).push_back(raw);
    }
  }
  if (frame) frame->children.push_back(raw);
  for (const ControlDef& child : def.children) create(child, raw, owner);
}

void Screen::Show() {
  if (!loaded_) {
    for (const ControlDef& def : def_.controls) create(def, nullptr, stored_);
    // Set before Load runs, because an Unload called from Load would otherwise return at once and
    // leave the screen open.
    loaded_ = true;
    program_.screenLoaded(*this);
    if (program_.services().views) view_ = program_.services().views->create(*this);
    Load();
    if (!loaded_) return;  // the Load event unloaded its own screen
    if (view_) view_->showCentred();
  } else if (view_) {
    view_->bringToFront();
  }
}

void Screen::Unload() {
  if (!loaded_) return;
  Form_Unload();
  // Form_Unload may itself have brought about a complete Unload; the teardown is then done and
  // must not run twice.
  if (!loaded_) return;
  loaded_ = false;
  stopRepeat();
  pressed_ = nullptr;
  held_ = false;
  keyFocus_ = nullptr;
  keyFocusFromKeys_ = false;
  panel_.reset();
  panelChosen_ = nullptr;
  // The controls are freed only when the event that unloaded them has returned: the code that unloaded its own
  // screen may still hold references to them, though it no longer touches them.
  std::vector<std::unique_ptr<Control>> gone = std::move(stored_);
  stored_.clear();
  for (auto& [name, elements] : runtime_)
    for (auto& [index, c] : elements) gone.push_back(std::move(c));
  runtime_.clear();
  byName_.clear();
  elements_.clear();
  windowed_.clear();
  windowless_.clear();
  // The controls live on until the event ends, so their callbacks are cut now; a timer or player
  // must not call out for a screen that is already down.
  for (auto& c : gone) {
    if (c->kind() == Kind::Timer) static_cast<Timer&>(*c).onEnabledChanged = nullptr;
    if (c->kind() == Kind::AnimationPlayer) static_cast<AnimationPlayer&>(*c).onMovie = nullptr;
  }
  program_.screenUnloaded(*this, std::move(gone), std::move(view_));
}

float Screen::Width() const {
  if (program_.services().views && view_) return program_.services().views->screenWidth(*this);
  return kDefinedScreenWidth;
}

// Without an index, null means either an unknown name or a control array; isArray tells the two
// apart.
Control* Screen::find(const QString& name, std::optional<int16_t> index) const {
  if (index) {
    auto it = elements_.find({name, *index});
    return it == elements_.end() ? nullptr : it->second;
  }
  return byName_.value(name, nullptr);
}

// create enters an array's name with a null pointer, so a name that is present but null marks an
// array.
bool Screen::isArray(const QString& name) const { return byName_.contains(name) && byName_.value(name) == nullptr; }

Control& Screen::control(const QString& name) const {
  if (Control* c = find(name, std::nullopt)) return *c;
  throw RuntimeError(QStringLiteral("%1: no control %2").arg(def_.name, name).toStdString());
}

Control& Screen::control(const QString& name, int16_t index) const {
  if (Control* c = find(name, index)) return *c;
  throw RuntimeError(
      QStringLiteral("%1: control array element %2(%3) does not exist").arg(def_.name, name).arg(index).toStdString());
}

void Screen::wrongKind(const Control& c) const {
  throw RuntimeError(QStringLiteral("%1: control %2 is not of the kind the code expects")
                         .arg(def_.name, c.displayName())
                         .toStdString());
}

Control& Screen::loadElement(const QString& name, int16_t index) {
  if (!isArray(name))
    throw RuntimeError(QStringLiteral("%1: %2 is not a control array").arg(def_.name, name).toStdString());
  if (find(name, index))
    throw RuntimeError(QStringLiteral("%1: control array element %2(%3) already loaded")
                           .arg(def_.name, name)
                           .arg(index)
                           .toStdString());
  // The search always finds an element: a name counts as an array only once create has entered
  // one, and elements leave only when the whole screen unloads. With elements 0, 1 and 2, loading
  // element 5 copies element 0.
  Control* lowest = nullptr;
  for (const auto& [key, c] : elements_)
    if (key.first == name && (!lowest || *c->index() < *lowest->index())) lowest = c;
  auto copy = makeControl(*this, lowest->frame(), lowest->definition());
  Control* raw = copy.get();
  // The definition carries the index of the element copied, so it is replaced before the copy is
  // registered. Place, size and picture come from the live element, not the definition, so changes
  // made since loading carry over.
  raw->index_ = index;
  raw->visible_ = false;
  raw->left_ = lowest->left_;
  raw->top_ = lowest->top_;
  raw->width_ = lowest->width_;
  raw->height_ = lowest->height_;
  raw->picture_ = lowest->picture_;
  runtime_[name][index] = std::move(copy);
  elements_[{name, index}] = raw;
  if (raw->placed()) {
    auto& layer = layerOf(*raw);
    layer.push_back(raw);  // behind the others until the code brings it to the front
  }
  if (raw->frame()) raw->frame()->children.push_back(raw);
  return *raw;
}

// Returns a snapshot, so a caller may load further elements while walking it. Run-time elements
// are grouped by name, each group in ascending index.
std::vector<Control*> Screen::controls() const {
  std::vector<Control*> out;
  for (const auto& c : stored_) out.push_back(c.get());
  for (const auto& [name, elements] : runtime_)
    for (const auto& [index, c] : elements) out.push_back(c.get());
  return out;
}

// Returns the live list, not a copy: reordering it changes what lies in front, and so what
// controlAt finds.
std::vector<Control*>& Screen::layerOf(Control& c) {
  if (Control* f = c.frame()) return c.windowed() ? f->windowedChildren : f->windowlessChildren;
  return c.windowed() ? windowed_ : windowless_;
}

namespace {

// The right and bottom edges are outside: a control at 100 with width 50 takes x from 100 up to
// but not including 150, so two controls side by side never share an edge.
bool contains(const Control& c, double x, double y) {
  return x >= c.Left() && y >= c.Top() && x < double(c.Left()) + c.Width() && y < double(c.Top()) + c.Height();
}

// Every windowed control lies in front of every windowless one of the same container, hence the
// order of the layers. Inside a frame the point is made relative to it: (500, 300) becomes (100,
// 100) in a frame at (400, 200). A frame with nothing hit inside it is itself the answer, and a
// hidden frame hides its contents as well.
Control* hit(const std::vector<Control*>& windowed, const std::vector<Control*>& windowless, double x, double y) {
  for (const auto* layer : {&windowed, &windowless}) {
    for (Control* c : *layer) {
      if (!c->Visible() || !contains(*c, x, y)) continue;
      if (c->kind() == Kind::Frame) {
        if (Control* inner = hit(c->windowedChildren, c->windowlessChildren, x - c->Left(), y - c->Top())) return inner;
      }
      return c;
    }
  }
  return nullptr;
}

}  // namespace

Control* Screen::controlAt(double x, double y) const { return hit(windowed_, windowless_, x, y); }

// Handlers are kept by name, so all elements of an array share one entry. Unload does not clear
// them, so handlers attached once serve later loads too.
const Handlers* Screen::handlersOf(const Control& c) const {
  auto it = handlers_.find(c.name());
  return it == handlers_.end() ? nullptr : &*it;
}

// A control outside any array passes -1 as its index; element 3 of an array passes 3.
void Screen::raiseClick(Control& c) {
  if (auto* h = handlersOf(c); h && h->Click) h->Click(c.index().value_or(-1));
}

void Screen::raiseMouseMove(Control& c) {
  if (auto* h = handlersOf(c); h && h->MouseMove) h->MouseMove(c.index().value_or(-1));
}

void Screen::raiseTimer(Control& c) {
  if (auto* h = handlersOf(c); h && h->Timer) h->Timer();
}

void Screen::raiseDone(Control& c) {
  if (auto* h = handlersOf(c); h && h->Done) h->Done();
}

void Screen::pointerMoved(double x, double y) {
  if (panelPointer(x, y, 1)) return;
  if (held_) MouseDrag(float(x), float(y));
  if (!loaded_) return;
  Control* c = controlAt(x, y);
  // The pointer takes the highlight over from the keyboard: the button the keys had reached gives it up first.
  if (keyFocusFromKeys_ && keyFocus_ && c != keyFocus_) MouseMove();
  keyFocusFromKeys_ = false;
  // The drag or surface handlers may have unloaded the screen, and c would then belong to controls
  // already taken down.
  if (!loaded_) return;
  if (!c) {
    setKeyFocus(nullptr);
    MouseMove();
    return;
  }
  // A control that cannot be clicked leaves the keyboard focus where it was.
  if (clickable(*c)) setKeyFocus(c);
  raiseMouseMove(*c);
}

void Screen::pointerPressed(double x, double y) {
  if (panelPointer(x, y, 0)) return;
  // Both fields are set before MouseDown runs, so that an Unload or a modal panel opened from it
  // can clear them again.
  pressed_ = controlAt(x, y);
  held_ = true;
  MouseDown(float(x), float(y));
}

void Screen::pointerReleased(double x, double y) {
  if (panelPointer(x, y, 2)) return;
  Control* pressed = pressed_;
  const bool held = held_;
  pressed_ = nullptr;
  held_ = false;
  if (held) MouseUp(float(x), float(y));
  // The hit test runs after MouseUp, so a control that MouseUp hid or covered gets no click.
  // Neither does a press on one control released over another.
  if (loaded_ && pressed && controlAt(x, y) == pressed) raiseClick(*pressed);
}

bool Screen::clickable(const Control& c) const {
  if (c.kind() != Kind::Image && c.kind() != Kind::PictureBox) return false;
  const Handlers* h = handlersOf(c);
  return h && h->Click;
}

namespace {
// A control's position is relative to its frame, so the origins of all enclosing frames are added:
// (100, 50) in a frame at (400, 200) lies at (500, 250).
QPointF clientPosition(const Control& c) {
  QPointF at(c.Left(), c.Top());
  for (const Control* f = c.frame(); f; f = f->frame()) at += QPointF(f->Left(), f->Top());
  return at;
}
}  // namespace

std::vector<Control*> Screen::keyFocusOrder() const {
  std::vector<Control*> order;
  const QRectF client(0, 0, kPictureTwipsWidth, kPictureTwipsHeight);
  for (Control* c : controls()) {
    if (!c->placed() || !c->shown() || !clickable(*c)) continue;
    // Only what the pointer could reach: in sight, and not behind another control.
    const QPointF centre = QRectF(clientPosition(*c), c->rect().size()).center();
    if (!client.contains(centre) || controlAt(centre.x(), centre.y()) != c) continue;
    order.push_back(c);
  }
  // Rows are compared exactly: a control at (900, 100) comes before one at (300, 101). Controls at
  // the same position keep their stored order.
  std::stable_sort(order.begin(), order.end(), [](const Control* a, const Control* b) {
    const QPointF pa = clientPosition(*a), pb = clientPosition(*b);
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
  });
  return order;
}

const Control* Screen::focusMark() const {
  if (!keyFocus_ || !keyFocus_->shown()) return nullptr;
  const Handlers* h = handlersOf(*keyFocus_);
  return h && h->MouseMove ? nullptr : keyFocus_;
}

// Only records the focus and tells the view; no screen event is raised here, so the pointer and
// the keys can share it.
void Screen::setKeyFocus(Control* to) {
  if (to == keyFocus_) return;
  Control* was = keyFocus_;
  keyFocus_ = to;
  if (view_) view_->keyFocusChanged(was, to);
}

void Screen::moveKeyFocus(Control* to) {
  if (to == keyFocus_) return;
  setKeyFocus(to);
  keyFocusFromKeys_ = true;
  // As the pointer would go: over the bare surface first, then onto the control.
  MouseMove();
  // MouseMove may have unloaded the screen or moved the focus elsewhere; the control is told only
  // if it still has it.
  if (loaded_ && to && keyFocus_ == to) raiseMouseMove(*to);
}

bool Screen::keyPressed(int16_t keyCode, int16_t shift) {
  if (panelKey(keyCode, shift)) return false;
  if (def_.keyPreview) {
    KeyDown(keyCode, shift);
    // KeyDown sees Esc first and may already have unloaded the screen; leaving is then not asked a
    // second time.
    if (keyCode == key::Escape && loaded_) leaveAsked(LeaveBy::EscapeKey);
    return true;
  }
  if (keyCode == key::Escape) {
    leaveAsked(LeaveBy::EscapeKey);
    return true;
  }
  if (keyCode == kCaptionKey) {
    // Only where something is narrated; the screen's own code never sees the key.
    const bool narrated =
        std::any_of(stored_.begin(), stored_.end(), [](const auto& c) { return c->kind() == Kind::MultimediaControl; });
    if (narrated) program_.setCaptionsOn(!program_.captionsOn());
    return true;
  }
  if (keyCode == key::Enter || keyCode == key::Space) {
    Control* c = keyFocus_;
    if (!c || !c->shown() || !clickable(*c)) return true;
    // Place and frame are noted before the click, whose handler may hide the control or move it.
    const QRectF place = c->rect();
    Control* frame = c->frame();
    raiseClick(*c);
    if (!loaded_ || keyFocus_ != c || c->shown()) return true;
    // A button that gave way to another in its place (a switch that shows its other state) passes the focus on.
    Control* next = nullptr;
    for (Control* o : keyFocusOrder())
      if (o->frame() == frame && o->rect() == place) next = o;
    moveKeyFocus(next);
    return true;
  }
  bool back = false;
  if (keyCode == key::Tab)
    back = (shift & 1) != 0;
  else if (keyCode == key::Left || keyCode == key::Up)
    back = true;
  else if (keyCode != key::Right && keyCode != key::Down)
    return true;
  // Worked out afresh at each key, since handlers show, hide and move controls. A focused control
  // that is no longer reachable is missing from the list, and the focus then enters at one end.
  const std::vector<Control*> order = keyFocusOrder();
  if (order.empty()) return true;
  const auto at = std::find(order.begin(), order.end(), keyFocus_);
  const size_t n = order.size();
  Control* to = nullptr;
  if (at == order.end())
    to = back ? order.back() : order.front();
  else
    to = order[(size_t(at - order.begin()) + (back ? n - 1 : 1)) % n];  // round and round
  moveKeyFocus(to);
  return true;
}

void Screen::keyReleased(int16_t keyCode, int16_t shift) {
  if (!blockedByPanel()) KeyUp(keyCode, shift);
}

// KeyPress takes its argument by reference, but it gets this function's own copy: a change made
// there does not reach the caller.
void Screen::keyTyped(int16_t keyAscii) {
  if (!blockedByPanel()) KeyPress(keyAscii);
}

void Screen::closeButtonPressed() {
  if (!blockedByPanel()) leaveAsked(LeaveBy::CloseButton);
}

void Screen::leaveAsked(LeaveBy /*how*/) { Unload(); }

// ---------------------------------------------------------------------------------------------------------------
// Panels

void Screen::openPanel(Panel::Contents contents, std::function<void(int button)> chosen) {
  // A panel that was still open is dropped together with its callback, which is not run.
  panel_ = std::make_unique<Panel>(std::move(contents));
  panelChosen_ = std::move(chosen);
  if (panel_->modal()) {
    // What was held goes: the screen hears no release while the panel is open.
    stopRepeat();
    pressed_ = nullptr;
    held_ = false;
    panel_->setFocus(panel_->contents().enterButton);
  }
  panelChanged();
}

void Screen::closePanel() {
  if (!panel_) return;
  panel_.reset();
  panelChosen_ = nullptr;
  panelChanged();
}

// An unloaded screen counts as not blocked. Otherwise one modal panel on any loaded screen, this
// one included, is enough.
bool Screen::blockedByPanel() const {
  if (!loaded_) return false;
  for (const Screen* s : program_.loadedScreens())
    if (s->panel_ && s->panel_->modal()) return true;
  return false;
}

void Screen::choosePanelButton(int button) {
  // The callback is taken out first because closePanel clears it. It runs after the closing, so a
  // panel it opens itself stays open.
  auto chosen = std::move(panelChosen_);
  closePanel();
  if (chosen) chosen(button);
}

void Screen::panelChanged() {
  if (view_) view_->update();
}

// Phase 0 a press, 1 a move, 2 a release. True when the panel (or another screen's modal panel) took the event.
bool Screen::panelPointer(double x, double y, int phase) {
  if (!panel_) return blockedByPanel();
  Panel& p = *panel_;
  const int at = p.buttonAt(x, y);
  if (phase == 0) {
    p.setPressed(at);
    if (at >= 0) p.setFocus(at);
    if (at >= 0 || p.modal()) panelChanged();
  } else if (phase == 1) {
    if (at >= 0 && at != p.focus()) {
      p.setFocus(at);
      panelChanged();
    }
    // A panel that is not modal claims moves only while one of its buttons is held down; otherwise
    // the screen gets them too.
    return p.modal() || p.pressed() >= 0;
  } else {
    const int pressed = p.pressed();
    p.setPressed(-1);
    if (pressed >= 0 && pressed == at) {
      // Choosing destroys the panel that p refers to, so nothing may touch p afterwards.
      choosePanelButton(at);
      return true;
    }
    if (pressed >= 0) panelChanged();
    return p.modal() || pressed >= 0;
  }
  // Only a press gets here. Beside the buttons of a panel that is not modal it goes on to the
  // screen.
  return p.modal() || at >= 0;
}

// True when the panel (or another screen's modal panel) took the key.
bool Screen::panelKey(int16_t keyCode, int16_t shift) {
  if (!panel_) return blockedByPanel();
  Panel& p = *panel_;
  const int n = p.buttonCount();
  int press = -1;
  if (keyCode == key::Enter) {
    // Enter without a focused button falls back on the default button of a modal panel only; with
    // any other panel the key goes on to the screen.
    press = p.focus() >= 0 ? p.focus() : (p.modal() ? p.contents().enterButton : -1);
  } else if (keyCode == key::Space) {
    press = p.focus();
  } else if (keyCode == key::Escape && p.modal()) {
    press = p.contents().escapeButton;
  } else if (n > 0 && (keyCode == key::Tab || (p.modal() && keyCode >= key::Left && keyCode <= key::Down))) {
    const bool back = keyCode == key::Tab ? (shift & 1) != 0 : (keyCode == key::Left || keyCode == key::Up);
    const int from = p.focus();
    // Adding n - 1 steps back without going negative: with three buttons, back from 0 gives (0 +
    // 2) % 3 = 2. With no focus yet, the walk starts at the last button going back, at the first
    // going forward.
    p.setFocus(from < 0 ? (back ? n - 1 : 0) : (from + (back ? n - 1 : 1)) % n);
    panelChanged();
    return true;
  }
  if (press >= 0) {
    choosePanelButton(press);
    return true;
  }
  return p.modal();
}

void Screen::repeat(std::function<void()> action, bool atOnce) {
  KeyRepeat* r = program_.services().keyRepeat;
  if (!r) return;
  repeating_ = true;
  r->start(
      [this, action = std::move(action)] {
        // A repeat that falls due while an event is running is dropped, not queued.
        if (!loaded_ || program_.inEvent()) return;
        program_.event(action);
      },
      atOnce);
}

void Screen::stopRepeat() {
  // Unload and openPanel call this whether or not anything repeats; a screen that started no
  // repeat leaves the program's shared KeyRepeat alone.
  if (!repeating_) return;
  repeating_ = false;
  if (KeyRepeat* r = program_.services().keyRepeat) r->stop();
}

QString Screen::caption() const {
  if (!loaded_ || !program_.captionsOn()) return {};
  // The first multimedia control in stored order with a cue to show wins; elements loaded at run
  // time are not searched.
  for (const auto& c : stored_)
    if (const auto* m = dynamic_cast<const MultimediaControl*>(c.get()); m && !m->caption().isEmpty())
      return m->caption();
  return {};
}

void Screen::captionChanged() {
  if (view_) view_->captionChanged();
}

void Screen::controlChanged(const Control& c, const QRectF& before, bool geometryOnly) {
  if (view_) view_->controlChanged(c, before, geometryOnly);
}

}  // namespace ui

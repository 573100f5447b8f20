#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ui/control.h"
#include "ui/definition.h"
#include "ui/panel.h"
#include "ui/units.h"

namespace ui {

class Program;
class ScreenView;

// The handlers a screen's code attaches to one control (or to every element of a control array).
struct Handlers {
  std::function<void(int16_t index)> Click;
  std::function<void(int16_t index)> MouseMove;
  std::function<void()> Timer;
  std::function<void()> Done;
};

// A screen object. It is created the first time it is shown and lives for the rest of the run; each load re-creates
// its window and controls from the definition, while the variables of the screen's code (members of the subclass)
// keep their values across an unload.
class Screen {
 public:
  Screen(Program& program, const ScreenDef& def);
  virtual ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  const QString& name() const { return def_.name; }
  const ScreenDef& definition() const { return def_; }
  Program& program() const { return program_; }
  bool loaded() const { return loaded_; }

  // Shows the screen, not modal, loading it first if it is not loaded; a shown screen comes to the front.
  void Show();
  // Runs the Unload event, then destroys the window and every control.
  void Unload();
  // Outer width of the window, borders included, in twips.
  float Width() const;

  // The player asks to leave the screen by a way of the program's own: the Esc key, or the close button drawn in
  // full screen. The window's own close box unloads the screen as described and never comes here.
  enum class LeaveBy { EscapeKey, CloseButton };
  // By default Esc and the close button close the screen as its close box does; the menu and a running game ask
  // first.
  virtual void leaveAsked(LeaveBy how);

  // Events, as the platform raises them. Subclasses override the ones they handle.
  virtual void Load() {}
  // The Unload event, raised by Unload() before the window and the controls go.
  virtual void Form_Unload() {}
  virtual void KeyDown(int16_t /*keyCode*/, int16_t /*shift*/) {}
  virtual void KeyUp(int16_t /*keyCode*/, int16_t /*shift*/) {}
  virtual void KeyPress(int16_t& /*keyAscii*/) {}
  virtual void MouseMove() {}
  // The left mouse button (a finger on a touch screen arrives as one) over the whole client area, whichever control
  // lies under the pointer, as key preview gives the screen every key: pressed, moved while held, released. The
  // position is in twips of the client area. The controls' own MouseMove and Click events follow as usual.
  virtual void MouseDown(float /*x*/, float /*y*/) {}
  virtual void MouseDrag(float /*x*/, float /*y*/) {}
  virtual void MouseUp(float /*x*/, float /*y*/) {}
  // The screen's variables, by name, for the scenario runner's dumps.
  virtual void describeVariables(std::vector<std::pair<QString, QString>>& /*out*/) const {}

  // Control lookup: a missing control or array element is a run-time error, and so is a control of another kind
  // than T (a Label where the code expects a Timer).
  Control& control(const QString& name) const;
  Control& control(const QString& name, int16_t index) const;
  template <class T>
  T& get(const QString& name) const {
    return as<T>(control(name));
  }
  template <class T>
  T& get(const QString& name, int16_t index) const {
    return as<T>(control(name, index));
  }
  Control* find(const QString& name, std::optional<int16_t> index) const;
  bool isArray(const QString& name) const;
  // Creates element `index` of a control array: a hidden copy of its element of lowest index.
  Control& loadElement(const QString& name, int16_t index);

  // Every control: stored order, a frame's contents right after the frame, run-time elements last by index.
  std::vector<Control*> controls() const;
  // The windowed and windowless layers of the screen itself (front to back).
  const std::vector<Control*>& windowedLayer() const { return windowed_; }
  const std::vector<Control*>& windowlessLayer() const { return windowless_; }
  std::vector<Control*>& layerOf(Control& c);
  // The front-most visible control under a point of the client area (twips), windowless included; null over the
  // bare surface.
  Control* controlAt(double x, double y) const;

  Handlers& on(const QString& controlName) { return handlers_[controlName]; }
  const Handlers* handlersOf(const Control& c) const;
  // Raising events on controls (the platform or the scenario runner).
  void raiseClick(Control& c);
  void raiseMouseMove(Control& c);
  void raiseTimer(Control& c);
  void raiseDone(Control& c);

  // The pointer and the keyboard as the window reports them; the view and the scenario runner call these inside an
  // event. Positions are twips of the client area.
  //  - a move raises MouseDrag while the button is held, then the MouseMove of the front-most control under the
  //    pointer, or the screen's own MouseMove over the bare surface;
  //  - a press raises MouseDown; a release raises MouseUp, then Click when it comes over the control it was pressed
  //    on.
  void pointerMoved(double x, double y);
  void pointerPressed(double x, double y);
  void pointerReleased(double x, double y);
  // A key went down. A screen with key preview gets it as its KeyDown. On the others the keyboard reaches the
  // clickable controls (keyFocusOrder): Tab, Shift+Tab and the arrow keys move over them, Enter or Space clicks.
  // Returns whether the screen's own KeyPress should follow (false when a panel took the key).
  bool keyPressed(int16_t keyCode, int16_t shift);
  // A key released and a character typed, as the window reports them: the screen's KeyUp and KeyPress, unless a
  // modal panel is open.
  void keyReleased(int16_t keyCode, int16_t shift);
  void keyTyped(int16_t keyAscii);
  // The close button of full screen: leaveAsked(CloseButton), unless a modal panel is open.
  void closeButtonPressed();

  // The panel over the screen's picture, or null. Opening one replaces the one open; a button of it closes it,
  // then `chosen` runs with the button's index, inside the same event.
  void openPanel(Panel::Contents contents, std::function<void(int button)> chosen);
  void closePanel();
  Panel* panel() const { return panel_.get(); }
  // A modal panel of this screen or of another screen is open: the screen hears nothing.
  bool blockedByPanel() const;

  // The keyboard's place among the clickable controls: the shown controls with a Click handler that the pointer
  // can reach (in sight, not behind another control), in the order of their layout (top to bottom, then left to
  // right). Moving there raises the events the pointer raises on its way
  // there: the screen's MouseMove (the bare surface between) and the control's MouseMove, so that it shows the same
  // highlight as under the mouse; and the pointer moves it too. Null: no control has it.
  Control* keyFocus() const { return keyFocus_; }
  std::vector<Control*> keyFocusOrder() const;
  // The control to mark with a focus frame: the focused one when it has no highlight of its own (no MouseMove).
  const Control* focusMark() const;

  // Repeats `action` at the pace of a held key (the platform's auto-repeat delay and rate), each repeat an event of
  // its own, until stopRepeat() or the screen is unloaded. No repeat comes while another event runs (a box is open).
  void repeat(std::function<void()> action, bool atOnce = false);
  void stopRepeat();

  // Painting: a control changed its look or place; `before` is where it was (twips, container coordinates).
  void controlChanged(const Control& c, const QRectF& before, bool geometryOnly);
  // The caption to show over the screen: the cue being spoken by its multimedia control, while the program shows
  // captions; empty otherwise. captionChanged() tells the window that it changed.
  QString caption() const;
  void captionChanged();
  // The key that switches the captions on and off on a screen with narration: C.
  static constexpr int16_t kCaptionKey = 'C';
  ScreenView* view() const { return view_.get(); }

 private:
  friend class Control;
  template <class T>
  T& as(Control& c) const {
    if (auto* t = dynamic_cast<T*>(&c)) return *t;
    wrongKind(c);
  }
  [[noreturn]] void wrongKind(const Control& c) const;
  void create(const ControlDef& def, Control* frame, std::vector<std::unique_ptr<Control>>& owner);
  void setKeyFocus(Control* to);
  void moveKeyFocus(Control* to);
  bool clickable(const Control& c) const;
  bool panelPointer(double x, double y, int phase);
  bool panelKey(int16_t keyCode, int16_t shift);
  void choosePanelButton(int button);
  void panelChanged();

  Program& program_;
  const ScreenDef& def_;
  bool loaded_ = false;
  std::vector<std::unique_ptr<Control>> stored_;  // stored order (frame contents follow their frame)
  std::map<int16_t, std::unique_ptr<Control>>* runtimeOf(const QString& name);
  std::map<QString, std::map<int16_t, std::unique_ptr<Control>>> runtime_;
  QHash<QString, Control*> byName_;
  std::map<std::pair<QString, int16_t>, Control*> elements_;
  std::vector<Control*> windowed_, windowless_;
  QHash<QString, Handlers> handlers_;
  std::unique_ptr<ScreenView> view_;
  Control* pressed_ = nullptr;  // the control under the pointer when the button went down
  bool held_ = false;           // the button went down over this screen and has not come up
  Control* keyFocus_ = nullptr;
  bool keyFocusFromKeys_ = false;  // the keys moved the focus since the pointer last moved
  bool repeating_ = false;
  std::unique_ptr<Panel> panel_;
  std::function<void(int)> panelChosen_;
};

}  // namespace ui

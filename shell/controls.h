#pragma once
// Control wrappers of the main window. Each is created from a CreateArgs struct
// and one create() call, so the window's layout reads as data. The portable part
// (controls.cpp) keeps what holds before a native control exists; the native
// part is one file per platform (controls_qt.cpp, controls_win32.cpp).
#include <cstdint>
#include <memory>

#include "core/events.h"
#include "core/object.h"
#include "platform/text.h"

class Form;

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// A face with a size in points. An empty face means the default GUI font at
// 9 points. Faces a platform lacks are substituted by that platform
// (on Linux "新宋体" becomes a monospaced CJK face, see application_qt.cpp).
struct FontSpec {
  Text face;
  int32_t points = 0;
  bool bold = false;
  bool isDefault() const { return face.empty(); }
};

enum class SystemColour { none, buttonFace, windowText };

// Either "the platform's default", a system colour or an RGB value.
struct Colour {
  SystemColour system = SystemColour::none;
  bool isRgb = false;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  static Colour rgb(uint8_t r, uint8_t g, uint8_t b) { return {SystemColour::none, true, r, g, b}; }
  static Colour of(SystemColour s) { return {s, false, 0, 0, 0}; }
  bool isDefault() const { return !isRgb && system == SystemColour::none; }
};

namespace control_flags {
enum : uint32_t {
  visible = 1u << 0,
  tabStop = 1u << 1,
  wrapText = 1u << 2,          // buttons and check box: long text may wrap
  verticalScroll = 1u << 3,    // list box: vertical scroll bar (never a horizontal one)
  borderless = 1u << 4,        // list box: no border and no edge
  notifyParent = 1u << 5,      // list box: tells its parent about selection changes
  expandTabs = 1u << 6,        // list box: tab characters in lines move to tab stops
  noIntegralHeight = 1u << 7,  // list box: keeps its height even if a line is cut
  centred = 1u << 8,           // label: one line, centred both ways
  noPrefix = 1u << 9,          // label: '&' is shown, never a mnemonic
};
}  // namespace control_flags

struct CreateArgs {
  int32_t id = 0;
  Rect rect;
  Text text;
  FontSpec font;
  uint32_t flags = 0;
  Colour textColour;
  Colour backColour;
  int32_t extraLineHeight = 0;  // list box: pixels added to the font's line height
};

// Common part of every control: id, visibility and the native handle.
// Portable (controls.cpp): hide, show, isVisible, createNative, the object
// operations. Platform: everything marked "platform" and the per-kind
// operations of ListBox and CheckBox.
class Control : public ClassIdentity<Control> {
 public:
  static const ClassInfo kClassInfo;

  Control();            // platform
  ~Control() override;  // platform: destroys the native control if it is still there
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  bool hasWindow() const;  // platform
  int32_t id() const { return id_; }
  // Act on the native control at once; before it exists they only decide
  // whether it will be created visible.
  void hide();
  void show();
  // The control's own visible flag (the WS_VISIBLE bit), whatever its parent shows.
  bool isVisible() const;
  // Enabled state, focus (control_state_*.cpp): a disabled control takes no
  // click and no key. Without a native control they do nothing and answer false.
  void setEnabled(bool enabled);
  bool isEnabled() const;
  bool hasFocus() const;
  void setFocus();
  // HWND on Windows, QWidget* with Qt; null before create. Platform.
  void* nativeHandle() const;

  // A control is not copied: create, clone, assignFrom and reset stay the
  // object base's, which know the base state only.
  bool equals(const ObjectBase& other) const override { return this == &other; }

  struct Native;  // defined by the platform file

 protected:
  enum class Kind { listBox, label, button, checkBox };
  // Creates the native control as a child of `parent`, visible or not as
  // hide/show asked before; answers 1 or 0.
  int32_t createNative(Form& parent, const CreateArgs& args, Kind kind);
  Native* native() const { return native_.get(); }

 private:
  // Platform part.
  int32_t nativeCreate(Form& parent, const CreateArgs& args, Kind kind);
  void nativeSetVisible(bool visible);
  bool nativeIsVisible() const;

  std::unique_ptr<Native> native_;
  int32_t id_ = 0;
  // Visibility asked for before the native control exists (-1: as created).
  int32_t pendingVisible_ = -1;
};

class ListBox final : public Control {
 public:
  using ObjectBase::create;  // the common "new default instance" stays visible
  int32_t create(Form& parent, const CreateArgs& args) {
    return createNative(parent, args, Kind::listBox);
  }
  // The new line's index, or -1 without a window or when the add failed.
  int32_t appendLine(const Text& line);
  void clear();
  int32_t lineCount() const;
  Text line(int32_t index) const;  // empty when out of range
  // True when `line` shows whole on one line: its width in the list's font is
  // no more than the list's text area, with the vertical scroll bar's room
  // kept free whether it shows or not. True without a window.
  bool fitsOneLine(const Text& line) const;
  // Scrolls as little as needed for line `index` to be whole in view; nothing
  // without a window or for an index that names no line.
  void showLine(int32_t index);
};

class Label final : public Control {
 public:
  using ObjectBase::create;  // the common "new default instance" stays visible
  int32_t create(Form& parent, const CreateArgs& args) {
    return createNative(parent, args, Kind::label);
  }
  // The shown text (control_state_*.cpp); empty without a native control.
  void setText(const Text& text);
  Text text() const;
};

class Button final : public Control {
 public:
  using ObjectBase::create;  // the common "new default instance" stays visible
  int32_t create(Form& parent, const CreateArgs& args) {
    return createNative(parent, args, Kind::button);
  }
  // Raised with the button as sender when the operator clicks it.
  EventBinding& clickEvent() { return clicked_; }

 private:
  EventBinding clicked_;
};

class CheckBox final : public Control {
 public:
  using ObjectBase::create;  // the common "new default instance" stays visible
  int32_t create(Form& parent, const CreateArgs& args) {
    return createNative(parent, args, Kind::checkBox);
  }
  // An automatic check box: a click toggles it. False without a window.
  bool isChecked() const;
};

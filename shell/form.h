#pragma once
// The platform's top-level window (form). A derived window gives its client
// size and creates its controls while the native window is being created.
// Portable (form.cpp): the object operations. Everything else is the native
// part, one file per platform: form_qt.cpp, form_win32.cpp.
#include <cstdint>
#include <memory>

#include "core/object.h"
#include "platform/text.h"

class Form : public ClassIdentity<Form> {
 public:
  static const ClassInfo kClassInfo;

  Form();
  ~Form() override;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Takes effect at once, or when the native window is created.
  void setCaption(const Text& caption);
  const Text& caption() const { return caption_; }

  // Creates the native window: caption; title bar with system menu, minimise
  // and close box, no maximise box; fixed client area of clientWidth() x
  // clientHeight(), not resizable; button-face background; centred on the
  // primary screen; visible. Calls createControls() on the way. Esc closes it.
  // Answers 1, or 0 when the native window can't be created.
  int32_t createWindow();
  bool hasWindow() const;
  // Constant opacity of the whole window, 0..255 (a layered window on Windows).
  void setOpacity(int32_t alpha);
  // HWND on Windows, QWidget* with Qt; null before create.
  void* nativeHandle() const;
  // Closes the window as its close box does: closeRequested() decides.
  void close();
  // Asked on the window's thread before it closes (close box, Alt+F4, Esc,
  // close()); false keeps it open. The form answers true.
  virtual bool closeRequested() { return true; }
  // The cursor over the window shows work in progress (Qt: the program's
  // override cursor) until switched off again.
  void showBusyCursor(bool busy);

  virtual int32_t clientWidth() const = 0;
  virtual int32_t clientHeight() const = 0;
  // Answers 1 when the controls were created.
  virtual int32_t createControls() = 0;

  // A window is not copied: create, clone, assignFrom and reset stay the
  // object base's unless the derived window writes its own.
  bool equals(const ObjectBase& other) const override { return this == &other; }

  struct Native;  // defined by the platform file
  Native* native() const { return native_.get(); }

 private:
  std::unique_ptr<Native> native_;
  Text caption_;
};

// The keyboard map: while a box is connected, keys select and reset channels from any page, and
// select, move and cycle on the warp page and move and nudge on the uniformity page, each by
// calling the handler of the button or track bar it stands for. The map itself adds only the
// choice of handler, a one-pixel step or auto-update choice for one call, and whether the key is
// consumed.
#pragma once

#include <QtGlobal>
#include <functional>
#include <optional>

#include "feature_controller.h"

class QButtonGroup;
class QComboBox;
class QKeyEvent;
class QSlider;
class QTabWidget;
class QWidget;

namespace korvel2 {

class UniformityController;
class WarpController;

// What the map drives besides the window's context: the window whose controls' keys it sees,
// its page control and channel buttons, and the controllers and controls of the two pages that
// have keys.
struct KeyboardMapParts {
  QWidget& window;
  QTabWidget& pages;             // PCMain
  QButtonGroup& channelButtons;  // BtnCh1 .. BtnCh4, ids 0..3
  WarpController& warp;
  QComboBox& patternList;  // CBPatternSel
  UniformityController& uniformity;
  QSlider& gainBar;    // UniGainValue
  QSlider& offsetBar;  // UniOffsetValue
};

class KeyboardController : public FeatureController {
  Q_OBJECT

 public:
  // Which of Shift, Alt and Ctrl are held at the moment it is asked.
  using ModifierSource = std::function<Qt::KeyboardModifiers()>;

  // Installs the map as an event filter of the application, so it sees every key press made in
  // the window before the focused control and the window's shortcuts (Escape) do.
  KeyboardController(WindowContext& context, const KeyboardMapParts& parts, QObject* parent);
  ~KeyboardController() override;

  // The map for one key press of key code `Msg` (a Qt::Key; letters, digits and Space have the
  // platform's virtual-key values). `Handled` says whether the key is consumed: neither the
  // focused control nor the window's own key handling sees it then.
  void TntFormShortCut(int Msg, bool& Handled);

  // The map reads the modifiers held when it handles a key, not those the key event carries:
  // by default the window system's state at that moment. Tests that need the two to differ
  // put a source of their own here.
  void setModifierSource(ModifierSource source);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A key press that the map has handled when it was offered as a shortcut override; its key
  // event follows and is consumed or passed on in the same way.
  struct HandledPress {
    int key = 0;
    bool consumed = false;
  };

  // Where the window system delivers keys right now when that is a control of the window (the
  // focus widget, or the window itself when no control has the focus); otherwise none.
  QWidget* keyTarget() const;
  // Runs the map for a key event (a shortcut override or a key press) and returns whether it is
  // consumed.
  bool handleKey(QKeyEvent& key);

  // The stages of the map, in order.
  Qt::KeyboardModifiers heldModifiers() const;
  void resetKeys(int key, Qt::KeyboardModifiers held);
  void channelKeys(int key, Qt::KeyboardModifiers held, bool& handled);
  void warpPageKeys(int key, Qt::KeyboardModifiers held, bool& handled);
  void uniformityPageKeys(int key, Qt::KeyboardModifiers held, bool& handled);

  void nextTestPattern(bool patternOff);
  void nextGridMode();

  KeyboardMapParts m_parts;
  ModifierSource m_modifiers;
  std::optional<HandledPress> m_handledOverride;
};

}  // namespace korvel2

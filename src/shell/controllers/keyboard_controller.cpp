#include "controllers/keyboard_controller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QSlider>
#include <QTabWidget>
#include <array>
#include <cstdint>
#include <utility>

#include "controllers/uniformity_controller.h"
#include "controllers/warp_controller.h"
#include "link/device_link.h"
#include "page_index.h"
#include "warp/warp_model.h"

namespace korvel2 {

namespace {

// The modifiers the map tells apart; Meta and the keypad flag play no part.
constexpr Qt::KeyboardModifiers kMapModifiers =
    Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;

template <typename Controller>
using Handler = void (Controller::*)();

// The arrow keys in the order of the handler tables below.
enum Arrow { kLeft, kUp, kRight, kDown, kNotAnArrow };

Arrow arrowOf(int key) {
  switch (key) {
    case Qt::Key_Left:
      return kLeft;
    case Qt::Key_Up:
      return kUp;
    case Qt::Key_Right:
      return kRight;
    case Qt::Key_Down:
      return kDown;
    default:
      return kNotAnArrow;
  }
}

constexpr std::array<Handler<WarpController>, 4> kSelectPoint = {
    &WarpController::BtnCursorLeftClick, &WarpController::BtnCursorUpClick,
    &WarpController::BtnCursorRightClick, &WarpController::BtnCursorDownClick};
constexpr std::array<Handler<WarpController>, 4> kMovePoint = {
    &WarpController::BtnGridLeftClick, &WarpController::BtnGridUpClick,
    &WarpController::BtnGridRightClick, &WarpController::BtnGridDownClick};
constexpr std::array<Handler<UniformityController>, 4> kMoveNode = {
    &UniformityController::BtnUniCurLeftClick, &UniformityController::BtnUniCurCurUpClick,
    &UniformityController::BtnUniCurRightClick, &UniformityController::BtnUniCurDownClick};

// The button of the grid mode after mode 0..6: 2x2 -> 3x3 -> ... -> 17x17 -> 2x2.
constexpr std::array<Handler<WarpController>, 7> kNextModeButton = {
    &WarpController::WP3x3BtnClick, &WarpController::WP5x3BtnClick,
    &WarpController::WP5x5BtnClick, &WarpController::WP9x5BtnClick,
    &WarpController::WP9x9BtnClick, &WarpController::WP17x17BtnClick,
    &WarpController::WP2x2BtnClick};

// Runs an action when the scope ends, also when a handler throws: the fine step and the
// auto-update choice last for one call only.
template <typename Action>
class AtScopeEnd {
 public:
  explicit AtScopeEnd(Action action) : m_action(std::move(action)) {}
  ~AtScopeEnd() { m_action(); }
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;

 private:
  Action m_action;
};

}  // namespace

KeyboardController::KeyboardController(WindowContext& context, const KeyboardMapParts& parts,
                                       QObject* parent)
    : FeatureController(context, parent),
      m_parts(parts),
      m_modifiers(&QGuiApplication::queryKeyboardModifiers) {
  QCoreApplication::instance()->installEventFilter(this);
}

KeyboardController::~KeyboardController() {
  QCoreApplication::instance()->removeEventFilter(this);
}

void KeyboardController::setModifierSource(ModifierSource source) {
  m_modifiers = std::move(source);
}

QWidget* KeyboardController::keyTarget() const {
  QWidget* target = QApplication::focusWidget();
  if (target == nullptr) {
    target = QApplication::activeWindow();
  }
  return target != nullptr && target->window() == &m_parts.window ? target : nullptr;
}

bool KeyboardController::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) {
    return false;
  }
  // A key event travels from the window to the focused control and on to its parents; the map
  // takes it once, where it reaches the control.
  if (watched != keyTarget()) {
    return false;
  }
  auto& key = static_cast<QKeyEvent&>(*event);
  if (type == QEvent::ShortcutOverride) {
    // The first sight of a key press, before the window's shortcuts are tried. An accepted
    // override keeps Escape from the cancel button; the key event that follows is then
    // consumed or passed on as decided here.
    return handleKey(key);
  }
  if (m_handledOverride && m_handledOverride->key == key.key()) {
    const bool consumed = m_handledOverride->consumed;
    m_handledOverride.reset();
    if (consumed) {
      key.accept();
    }
    return consumed;
  }
  // A key press offered without a shortcut override first.
  return handleKey(key);
}

bool KeyboardController::handleKey(QKeyEvent& key) {
  bool handled = false;
  // The decision stands also when a handler throws (the window shows the error): the key is
  // consumed or passed on as decided, and the key event after an override is not mapped again.
  const AtScopeEnd settle([&] {
    if (handled) {
      key.accept();
    }
    m_handledOverride.reset();
    if (key.type() == QEvent::ShortcutOverride) {
      m_handledOverride = HandledPress{key.key(), handled};
    }
  });
  TntFormShortCut(key.key(), handled);
  return handled;
}

// --- The map -------------------------------------------------------------------------------

void KeyboardController::TntFormShortCut(int Msg, bool& Handled) {
  Handled = false;
  if (!context().Connected()) {
    return;
  }
  const Qt::KeyboardModifiers held = heldModifiers();
  resetKeys(Msg, held);
  channelKeys(Msg, held, Handled);
  if (Handled) {
    return;
  }
  // Redo of the warp, on every page but the uniformity page, whose map has keys of its own.
  if (Msg == Qt::Key_Y && held == Qt::ControlModifier &&
      m_parts.pages.currentIndex() != kUniformityPage) {
    Handled = true;
    m_parts.warp.BtnRedoClick();
    return;
  }
  switch (m_parts.pages.currentIndex()) {
    case kWarpAdjustPage:
      warpPageKeys(Msg, held, Handled);
      break;
    case kUniformityPage:
      uniformityPageKeys(Msg, held, Handled);
      break;
    default:
      // The picture pages' sliders and the register page handle their keys themselves.
      break;
  }
}

Qt::KeyboardModifiers KeyboardController::heldModifiers() const {
  return m_modifiers() & kMapModifiers;
}

void KeyboardController::resetKeys(int key, Qt::KeyboardModifiers held) {
  // The resets leave the key to the page map: on the uniformity page, A still nudges the gain.
  if (held != kCtrlShift) {
    return;
  }
  WindowActions& window = context().window;
  link::DeviceLink& link = context().link;
  if (key == Qt::Key_R) {
    const int channel = context().CurrentChannel();
    link.SendResetCommand(channel);
    window.InitData(channel);
    window.UpdataChannelData();
  } else if (key == Qt::Key_A) {
    link.SendAllResetCommand();
    // InitData leaves each channel current in turn; the channel the user works on stays current.
    const int current = context().CurrentChannel();
    for (int channel = 0; channel < adjust::ChannelCount; ++channel) {
      window.InitData(channel);
    }
    link.setCurrentChannel(current);
    window.UpdataChannelData();
  }
}

void KeyboardController::channelKeys(int key, Qt::KeyboardModifiers held, bool& handled) {
  if (held != kCtrlAlt || key < Qt::Key_1 || key > Qt::Key_4) {
    return;
  }
  // Consumed whether or not the box has the channel.
  handled = true;
  // The key does what a click on the channel's button does, and only where a click could: the
  // buttons are enabled once the box's channels are set up. Until the box's information has
  // come, a new connection has only the last box's channels to go by, and a switch taken then
  // would be undone by the set-up behind the buttons (or go on after it, to a channel whose
  // button is not down).
  QAbstractButton* button = m_parts.channelButtons.button(key - Qt::Key_1);
  if (button == nullptr || !button->isEnabled()) {
    return;
  }
  button->setChecked(true);
  context().window.BtnChClick(key - Qt::Key_1);
}

void KeyboardController::warpPageKeys(int key, Qt::KeyboardModifiers held, bool& handled) {
  WarpController& warp = m_parts.warp;
  if (const Arrow arrow = arrowOf(key); arrow != kNotAnArrow) {
    handled = true;
    if (held == Qt::ControlModifier) {
      (warp.*kSelectPoint[arrow])();
      return;
    }
    // Shift moves by one pixel instead of the channel's step.
    std::int32_t& fineStep = context().warp.FineStep;
    const AtScopeEnd channelStepAfterwards([&fineStep] { fineStep = 0; });
    if (held == Qt::ShiftModifier) {
      fineStep = 1;
    }
    (warp.*kMovePoint[arrow])();
    return;
  }
  if (key == Qt::Key_P) {
    handled = true;
    nextTestPattern(held.testFlag(Qt::ControlModifier));
  } else if (key == Qt::Key_M) {
    handled = true;
    nextGridMode();
  }
}

void KeyboardController::nextTestPattern(bool patternOff) {
  int pattern = patternOff ? 0 : context().currentWarp().PatternIndex + 1;
  if (pattern >= m_parts.patternList.count()) {
    pattern = 0;
  }
  m_parts.patternList.setCurrentIndex(pattern);
  m_parts.warp.CBPatternSelChange(pattern);
}

void KeyboardController::nextGridMode() {
  const int mode = context().currentWarp().GridMode;
  if (mode >= 0 && mode < static_cast<int>(kNextModeButton.size())) {
    (m_parts.warp.*kNextModeButton[static_cast<std::size_t>(mode)])();
  }
}

void KeyboardController::uniformityPageKeys(int key, Qt::KeyboardModifiers held, bool& handled) {
  // Tab and Ctrl+Tab go on as on every page, so the keyboard can leave this one: Tab moves the
  // focus on, Ctrl+Tab changes the page. Every other key is consumed here, those without a
  // meaning too.
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
    return;
  }
  handled = true;
  if (const Arrow arrow = arrowOf(key); arrow != kNotAnArrow) {
    // A plain arrow loads the node reached into the track bars; Ctrl+arrow applies the track
    // bars to it, whatever the Auto Update box says.
    std::int32_t& autoUpdate = context().currentPicture().UniAutoUpdate;
    const std::int32_t remembered = autoUpdate;
    const AtScopeEnd putBack([&autoUpdate, remembered] { autoUpdate = remembered; });
    autoUpdate = held == Qt::ControlModifier ? 1 : 0;
    (m_parts.uniformity.*kMoveNode[arrow])();
  }
  // A track bar keeps a position in its range and runs its change handler only when it moves.
  QSlider& gain = m_parts.gainBar;
  QSlider& offset = m_parts.offsetBar;
  switch (key) {
    case Qt::Key_Z:
      gain.setValue(gain.value() - gain.pageStep());
      break;
    case Qt::Key_X:
      gain.setValue(gain.value() + gain.pageStep());
      break;
    case Qt::Key_A:
      gain.setValue(gain.value() - gain.singleStep());
      break;
    case Qt::Key_S:
      gain.setValue(gain.value() + gain.singleStep());
      break;
    case Qt::Key_C:
      offset.setValue(offset.value() - offset.pageStep());
      break;
    case Qt::Key_V:
      offset.setValue(offset.value() + offset.pageStep());
      break;
    case Qt::Key_D:
      offset.setValue(offset.value() - offset.singleStep());
      break;
    case Qt::Key_F:
      offset.setValue(offset.value() + offset.singleStep());
      break;
    case Qt::Key_L: {
      // Takes back the track bars' moves since the node was last applied.
      const adjust::ChannelPicture& picture = context().currentPicture();
      offset.setValue(picture.UniLastOffset);
      gain.setValue(picture.UniLastGain);
      break;
    }
    case Qt::Key_Space:
      m_parts.uniformity.BtnUniformityUpdateClick();
      break;
    default:
      break;
  }
}

}  // namespace korvel2

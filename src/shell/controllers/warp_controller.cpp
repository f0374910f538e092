/*
 * Connects the warp page's controls to the current channel's warp model, the box's cursor and the
 * device link. Each edit follows the same path. It changes the model first, then the cursor's
 * position and colour, then sends the tables when the model could build them. It ends in
 * Button5Click, which repaints the preview and the selected-point readout. Arrow moves and typed
 * offsets share finishMove, and undo and redo share finishHistoryStep. Redraws asked for during a
 * channel switch are merged into one queued call through m_previewScheduled.
 */
#include "controllers/warp_controller.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>

#include "application.h"
#include "box_cursor.h"
#include "channel_upload.h"
#include "link/device_link.h"
#include "page_index.h"
#include "warp/grid_modes.h"
#include "warp/warp_model.h"
#include "warp_adjust_page.h"
#include "warp_preview.h"
#include "warp_preview_window.h"

namespace korvel2 {

namespace {

// A typed offset beyond the largest output (1984 x 1232) is no offset anyone means.
constexpr int kTypedOffsetLimit = 9999;

// The position of `line` among the mode's control lines, counted from 1.
int controlLineNumber(const warp::ControlLineTable& table, int mode, int line) {
  const warp::ControlLines lines = warp::controlLines(table, mode);
  for (int i = 0; i < lines.count; ++i) {
    if (lines.index[i] == line) {
      return i + 1;
    }
  }
  return 0;
}

// The selected point's offset and position, or the cursor's corner in the corner mode.
struct SelectedPoint {
  int column = 0;  // 1-based among the mode's control columns
  int columns = 0;
  int row = 0;
  int rows = 0;
  warp::OffsetPair offset{};
  warp::GridPoint position{};
};

// In the corner mode the offset and position come from the corner tables at the corner the cursor
// stands on. Otherwise they come from the grid tables at the cursor's raw column and row. The
// 1-based numbers are for display only and are 0 when the cursor is off every control line.
SelectedPoint selectedPoint(const warp::ChannelWarp& c) {
  SelectedPoint point;
  const auto [column, row] = c.GridCursor;
  point.column = controlLineNumber(warp::ModeColumnActive, c.GridMode, column);
  point.row = controlLineNumber(warp::ModeRowActive, c.GridMode, row);
  point.columns = warp::modeColumnCount(c.GridMode);
  point.rows = warp::modeRowCount(c.GridMode);
  if (c.GridMode == warp::kCornerMode) {
    const int corner = warp::cornerOfCursor(c.GridCursor);
    point.offset = c.WarpCornerOffset[corner];
    point.position = c.WarpCornerPos[corner];
  } else {
    // Indexed by the raw cursor column and row, not by the 1-based control-line numbers above.
    point.offset = c.GridOffset[column][row];
    point.position = c.GridPos[column][row];
  }
  return point;
}

}  // namespace

// Wires each control to its handler and gives the preview label its size before any channel is
// shown.
WarpController::WarpController(WindowContext& context, WarpAdjustPage& page, QLabel& previewImage,
                               QObject* parent)
    : FeatureController(context, parent), m_page(page), m_previewImage(previewImage) {
  const Ui::WarpAdjustPage& ui = m_page.ui;
  connect(ui.WP2x2Btn, &QPushButton::clicked, this, &WarpController::WP2x2BtnClick);
  connect(ui.WP3x3Btn, &QPushButton::clicked, this, &WarpController::WP3x3BtnClick);
  connect(ui.WP5x3Btn, &QPushButton::clicked, this, &WarpController::WP5x3BtnClick);
  connect(ui.WP5x5Btn, &QPushButton::clicked, this, &WarpController::WP5x5BtnClick);
  connect(ui.WP9x5Btn, &QPushButton::clicked, this, &WarpController::WP9x5BtnClick);
  connect(ui.WP9x9Btn, &QPushButton::clicked, this, &WarpController::WP9x9BtnClick);
  connect(ui.WP17x17Btn, &QPushButton::clicked, this, &WarpController::WP17x17BtnClick);

  connect(ui.BtnCursorUp, &QPushButton::clicked, this, &WarpController::BtnCursorUpClick);
  connect(ui.BtnCursorDown, &QPushButton::clicked, this, &WarpController::BtnCursorDownClick);
  connect(ui.BtnCursorLeft, &QPushButton::clicked, this, &WarpController::BtnCursorLeftClick);
  connect(ui.BtnCursorRight, &QPushButton::clicked, this, &WarpController::BtnCursorRightClick);

  connect(ui.BtnGridUp, &QPushButton::clicked, this, &WarpController::BtnGridUpClick);
  connect(ui.BtnGridDown, &QPushButton::clicked, this, &WarpController::BtnGridDownClick);
  connect(ui.BtnGridLeft, &QPushButton::clicked, this, &WarpController::BtnGridLeftClick);
  connect(ui.BtnGridRight, &QPushButton::clicked, this, &WarpController::BtnGridRightClick);

  connect(ui.BtnUndo, &QPushButton::clicked, this, &WarpController::BtnUndoClick);
  connect(ui.BtnRedo, &QPushButton::clicked, this, &WarpController::BtnRedoClick);
  connect(ui.BtnReset, &QPushButton::clicked, this, &WarpController::BtnResetClick);
  connect(ui.TBAdjustStep, &QSlider::valueChanged, this, &WarpController::TBAdjustStepChange);
  connect(ui.CBSowCursor, &QCheckBox::clicked, this, &WarpController::CBSowCursorClick);
  // The user's choice only: the channel update sets the list without sending the pattern.
  connect(ui.CBPatternSel, &QComboBox::activated, this, &WarpController::CBPatternSelChange);
  // The button's clicked(bool) carries the checked state, which BtnPreviewClick takes as open or
  // close.
  connect(ui.BtnPreview, &QPushButton::clicked, this, &WarpController::BtnPreviewClick);
  // No validator: Enter on a text that is no offset shows the offset again instead of doing
  // nothing at all.
  for (QLineEdit* offset : {ui.EdOffsetX, ui.EdOffsetY}) {
    connect(offset, &QLineEdit::returnPressed, this, &WarpController::typedOffsetEntered);
  }

  // A white image of the preview's size, so the label keeps its layout size before the first
  // redraw.
  QPixmap blank(kPreviewImageSize);
  blank.fill(Qt::white);
  m_previewImage.setPixmap(blank);
}

// Defaults for a new channel only: step 8 and the cursor shown. Neither the page nor the box is
// touched here.
void WarpController::initChannel(int channel) {
  warp::ChannelWarp& warp = context().warp.channel(channel);
  warp.AdjustStep = 8;
  warp.CursorShown = 1;
}

void WarpController::showChannel() {
  const warp::ChannelWarp& warp = context().currentWarp();
  // valueChanged fires only when the value differs, and then TBAdjustStepChange writes the same
  // step back and updates the label beside the slider.
  m_page.ui.TBAdjustStep->setValue(warp.AdjustStep);
  context().cursor.showPatternIndex();
  showGridMode();
  // The check box shows the channel's own setting; it is stored already, so nothing is sent.
  m_page.ui.CBSowCursor->setChecked(warp.CursorShown != 0);
  schedulePreview();
}

void WarpController::pageShown(int page) {
  if (page == kWarpAdjustPage) {
    TabWarpAdjustShow();
  }
}

void WarpController::gridLaidOut() {
  showGridMode();
  schedulePreview();
}

void WarpController::showGridMode() {
  // button() returns null for a mode with no button in the group, and then the checked button
  // stays as it is.
  if (QAbstractButton* mode = m_page.ui.GridModeButtons->button(context().currentWarp().GridMode)) {
    mode->setChecked(true);
  }
}

// --- Grid modes ----------------------------------------------------------------------------

void WarpController::selectGridMode(int mode) {
  // The cursor is drawn at its new point before it takes the pattern colour (flag 1). The preview
  // and readout then follow the new mode.
  context().warp.selectGridMode(context().CurrentChannel(), mode);
  BoxCursor& cursor = context().cursor;
  cursor.DrawCursor();
  cursor.SetCursorColor(1);
  showGridMode();
  Button5Click();
}

void WarpController::WP2x2BtnClick() {
  // The seven buttons pass the modes in button order, 0 for 2x2 up to 6 for 17x17.
  selectGridMode(0);
}

void WarpController::WP3x3BtnClick() {
  selectGridMode(1);
}

void WarpController::WP5x3BtnClick() {
  selectGridMode(2);
}

void WarpController::WP5x5BtnClick() {
  selectGridMode(3);
}

void WarpController::WP9x5BtnClick() {
  selectGridMode(4);
}

void WarpController::WP9x9BtnClick() {
  selectGridMode(5);
}

void WarpController::WP17x17BtnClick() {
  selectGridMode(6);
}

// --- Point selection -----------------------------------------------------------------------

void WarpController::moveCursor(int dx, int dy) {
  // dx and dy are single steps of -1, 0 or 1 from the four buttons. Colour flag 1 is the pattern
  // colour, not the limit colour.
  context().warp.MoveGridCursor(context().CurrentChannel(), dx, dy);
  BoxCursor& cursor = context().cursor;
  // A step to the right sends the position before the colour, the other steps the colour first.
  if (dx > 0) {
    cursor.DrawCursor();
    cursor.SetCursorColor(1);
  } else {
    cursor.SetCursorColor(1);
    cursor.DrawCursor();
  }
  Button5Click();
}

void WarpController::BtnCursorUpClick() {
  moveCursor(0, -1);
}

void WarpController::BtnCursorDownClick() {
  moveCursor(0, 1);
}

void WarpController::BtnCursorLeftClick() {
  moveCursor(-1, 0);
}

void WarpController::BtnCursorRightClick() {
  moveCursor(1, 0);
}

// --- Point moves ---------------------------------------------------------------------------

void WarpController::moveGridPoint(warp::GridDirection direction) {
  // While the box is busy the point moves here at once; the link sends the newest tables when
  // its turn comes.
  const int channel = context().CurrentChannel();
  finishMove(context().warp.moveGridPoint(channel, direction));
}

// A refused move turns the cursor to the limit colour and returns at once, with no send and no
// redraw, since nothing changed. A point move puts back the pattern colour. A corner move keeps
// the colour it has.
void WarpController::finishMove(const warp::GridMoveResult& moved) {
  link::DeviceLink& link = context().link;
  const int channel = context().CurrentChannel();
  switch (moved.outcome) {
    case warp::MoveOutcome::RefusedAtLimit:
      context().cursor.SetCursorColor(0);
      return;
    case warp::MoveOutcome::PointMoved:
      context().cursor.SetCursorColor(1);
      break;
    case warp::MoveOutcome::CornerMoved:
      break;
  }
  // Tables go to the box only when the model built them without error.
  if (moved.build.ok()) {
    link.SendTable();
  } else {
    // The move and its undo step stay; the user sees nothing, the log keeps why.
    context().window.AppendLog(QStringLiteral("CH %1: warp tables not sent: %2")
                                   .arg(channel + 1)
                                   .arg(QString::fromStdString(moved.build.message())));
  }
  Button5Click();
}

void WarpController::BtnGridUpClick() {
  moveGridPoint(warp::GridDirection::Up);
}

void WarpController::BtnGridDownClick() {
  moveGridPoint(warp::GridDirection::Down);
}

void WarpController::BtnGridLeftClick() {
  moveGridPoint(warp::GridDirection::Left);
}

void WarpController::BtnGridRightClick() {
  moveGridPoint(warp::GridDirection::Right);
}

// --- Undo and reset ------------------------------------------------------------------------

warp::WarpModel::AddCurrentExtras WarpController::currentExtras(int channel) const {
  // The lambda keeps `this` and the channel number. The model calls it to fill a snapshot with
  // copies of the channel's present picture values and uniformity gain and bias tables. It must
  // not be called after the controller is gone.
  return [this, channel](warp::ChannelSnapshot& now) {
    now.picture = context().picture.at(static_cast<std::size_t>(channel));
    now.uniformity = warp::UniformityNodes{context().uniformity.UniGainTable(channel),
                                           context().uniformity.UniBiasTable(channel)};
  };
}

void WarpController::BtnUndoClick() {
  const int channel = context().CurrentChannel();
  // The action name only labels the error message if the tables cannot be rebuilt.
  finishHistoryStep("Undo", context().warp.undoStep(channel, currentExtras(channel)));
}

void WarpController::BtnRedoClick() {
  const int channel = context().CurrentChannel();
  finishHistoryStep("Redo", context().warp.redoStep(channel, currentExtras(channel)));
}

// Handles three cases. A recorded move rebuilds the tables in that move's mode. A whole-channel
// snapshot restores its picture and uniformity into the window, keeping the step's own build
// status. A step with neither has nothing to take back and only redraws.
void WarpController::finishHistoryStep(const char* action, warp::HistoryStep step) {
  const int channel = context().CurrentChannel();
  warp::WarpModel& model = context().warp;
  BoxCursor& cursor = context().cursor;
  // The step's own build status, which the move-record case replaces with a fresh build.
  warp::WarpStatus built = step.build;
  if (step.record) {
    cursor.DrawCursor();
    // The mode the move was made in, which can differ from the mode selected now.
    built = model.buildTablesInMode(channel, step.record->mode);
  } else if (step.snapshot) {
    // A whole channel came back: its picture and uniformity too when the step holds them, shown
    // in the controls and sent after the tables.
    if (step.snapshot->picture) {
      context().picture.at(static_cast<std::size_t>(channel)) = *step.snapshot->picture;
    }
    if (step.snapshot->uniformity) {
      context().uniformity.UniGainTable(channel) = step.snapshot->uniformity->gain;
      context().uniformity.UniBiasTable(channel) = step.snapshot->uniformity->offset;
    }
    if (step.snapshot->picture || step.snapshot->uniformity) {
      // The window's controls show the restored values only when the step held some.
      context().window.UpdataChannelData();
    }
    cursor.DrawCursor();
  } else {
    // Nothing to undo or redo: only the preview and readout refresh.
    Button5Click();
    return;
  }
  // On a failed build the preview is redrawn before the error is shown, and nothing goes to the
  // box.
  if (!built.ok()) {
    Button5Click();
    showException(std::make_exception_ptr(std::runtime_error(
        std::string(action) + ": the warp tables of CH " + std::to_string(channel + 1) +
        " could not be built, so the box keeps its earlier ones: " + built.message())));
    return;
  }
  context().link.SendTable();
  if (step.snapshot && step.snapshot->picture) {
    // A null pointer here sends the picture without uniformity values, when the snapshot holds
    // none.
    sendChannelPicture(context().link, channel, *step.snapshot->picture,
                       step.snapshot->uniformity ? &*step.snapshot->uniformity : nullptr);
  }
  // Back to the pattern colour, in case a refused move left the limit colour.
  cursor.SetCursorColor(1);
  Button5Click();
}

void WarpController::BtnResetClick() {
  // The model resets first, then the box is told to reset its own warp. No table is sent.
  context().warp.resetWarp(context().CurrentChannel());
  context().link.ResetBoxWarp();
  Button5Click();
}

// --- Step, cursor, pattern, page -----------------------------------------------------------

void WarpController::TBAdjustStepChange(int position) {
  // Stored per channel, so switching channels brings back each channel's own step through
  // showChannel.
  context().currentWarp().AdjustStep = position;
  m_page.ui.STAdjustValue->setText(QString::number(position));
}

void WarpController::CBSowCursorClick() {
  warp::ChannelWarp& warp = context().currentWarp();
  // Stored as 0 or 1, the form showChannel and TabWarpAdjustShow read back.
  warp.CursorShown = m_page.ui.CBSowCursor->isChecked() ? 1 : 0;
  context().cursor.ShowCursor(warp.CursorShown != 0);
}

void WarpController::CBPatternSelChange(int index) {
  // Pattern index 0 (Off) gives a white cursor by cursorColourFor, and so does any index outside
  // the colour table.
  context().currentWarp().PatternIndex = index;
  BoxCursor& cursor = context().cursor;
  cursor.EnablePattern(index);
  cursor.SetCursorColor(1);
}

void WarpController::TabWarpAdjustShow() {
  const warp::ChannelWarp& warp = context().currentWarp();
  BoxCursor& cursor = context().cursor;
  // The pattern is enabled before the colour is set, so the colour matches the channel's pattern.
  cursor.EnablePattern(warp.PatternIndex);
  cursor.SetCursorColor(1);
  cursor.DrawCursor();
  cursor.ShowCursor(warp.CursorShown != 0);
  // The edge-blend marker is turned off because the warp page does not show it.
  context().link.SetEdgeBlendMarker(false);
}

// --- Preview -------------------------------------------------------------------------------

void WarpController::Button5Click() {
  // Cleared first, so a queued redraw from schedulePreview finds it false and does nothing after
  // this immediate one.
  m_previewScheduled = false;
  const int channel = context().CurrentChannel();
  // The scene is built in every case but only painted when the grid has been laid out.
  const WarpPreviewScene scene = warpPreviewScene(context().warp, channel);
  // A channel whose grid was never laid out (the box never reported it) has nothing to show.
  const bool laidOut = context().currentWarp().BlockCountX > 0;
  QPixmap image(kPreviewImageSize);
  image.fill(Qt::white);
  if (laidOut) {
    QPainter painter(&image);
    paintWarpPreview(painter, kPreviewArea, scene);
  }
  m_previewImage.setPixmap(image);
  if (m_previewWindow) {
    // nullopt makes the open window show the channel with nothing drawn.
    m_previewWindow->showScene(laidOut ? std::optional(scene) : std::nullopt, channel);
  }
  // Every change of the selection or of the grid redraws the preview; the readout follows it.
  showSelectedPoint();
}

// --- The selected point --------------------------------------------------------------------

void WarpController::showSelectedPoint() {
  const Ui::WarpAdjustPage& ui = m_page.ui;
  const warp::ChannelWarp& c = context().currentWarp();
  // A laid-out grid also needs a valid mode, because selectedPoint indexes tables by it.
  const bool laidOut = c.BlockCountX > 0 && warp::isValidGridMode(c.GridMode);
  ui.EdOffsetX->setEnabled(laidOut);
  ui.EdOffsetY->setEnabled(laidOut);
  if (!laidOut) {
    ui.STPointInfo->setText(tr("No grid: the box has not reported this channel."));
    ui.EdOffsetX->clear();
    ui.EdOffsetY->clear();
    return;
  }
  const SelectedPoint point = selectedPoint(c);
  // The corner mode always reads "of 2x2", whatever the control-line counts would give.
  const QString where = c.GridMode == warp::kCornerMode
                            ? tr("Corner %1, %2 of 2x2").arg(point.column).arg(point.row)
                            : tr("Point %1, %2 of %3x%4")
                                  .arg(point.column)
                                  .arg(point.row)
                                  .arg(point.columns)
                                  .arg(point.rows);
  // Positions are fractional pixels shown with one decimal, while offsets are whole numbers.
  ui.STPointInfo->setText(tr("%1   offset %2, %3   at %4, %5 px")
                              .arg(where)
                              .arg(point.offset.x)
                              .arg(point.offset.y)
                              .arg(point.position.x, 0, 'f', 1)
                              .arg(point.position.y, 0, 'f', 1));
  ui.EdOffsetX->setText(QString::number(point.offset.x));
  ui.EdOffsetY->setText(QString::number(point.offset.y));
}

// Works in three steps: parse both fields, move each axis by its difference through the model,
// then finish with one undo step and one send.
void WarpController::typedOffsetEntered() {
  const Ui::WarpAdjustPage& ui = m_page.ui;
  bool xIsNumber = false;
  bool yIsNumber = false;
  // toInt fails on empty text, text that is no whole number, or a value that does not fit an int.
  // Each failure leads back to the readout. For example, X "12" and Y "abc" moves nothing.
  const int targetX = ui.EdOffsetX->text().trimmed().toInt(&xIsNumber);
  const int targetY = ui.EdOffsetY->text().trimmed().toInt(&yIsNumber);
  const auto inRange = [](int offset) { return std::abs(offset) <= kTypedOffsetLimit; };
  const warp::ChannelWarp& c = context().currentWarp();
  if (!xIsNumber || !yIsNumber || !inRange(targetX) || !inRange(targetY) ||
      c.BlockCountX <= 0) {
    showSelectedPoint();
    return;
  }
  warp::WarpModel& model = context().warp;
  const int channel = context().CurrentChannel();
  // Taken before any move, so both differences are measured from the same starting offset.
  const warp::OffsetPair before = selectedPoint(c).offset;
  // The same model path as an arrow: one fine move per axis by the difference, so the neighbour
  // limits apply as they do to the buttons and keys.
  struct RestoreFineStep {
    std::int32_t& step;
    std::int32_t kept;
    ~RestoreFineStep() { step = kept; }
  } restore{model.FineStep, model.FineStep};
  const auto moveAxis = [&](std::int64_t difference, warp::GridDirection less,
                            warp::GridDirection more) -> std::optional<warp::GridMoveResult> {
    if (difference == 0) {
      return std::nullopt;
    }
    // The difference is 64-bit, so target minus offset cannot overflow. For example, offset 10 and
    // typed 4 give -6, so FineStep becomes 6 with a move to the Left.
    model.FineStep = static_cast<std::int32_t>(difference < 0 ? -difference : difference);
    return model.moveGridPoint(channel, difference < 0 ? less : more);
  };
  // The horizontal move goes first, so the vertical move's limits are checked against the point
  // already moved.
  const auto horizontal = moveAxis(std::int64_t{targetX} - before.x, warp::GridDirection::Left,
                                   warp::GridDirection::Right);
  const auto vertical = moveAxis(std::int64_t{targetY} - before.y, warp::GridDirection::Up,
                                 warp::GridDirection::Down);
  // An axis that needed no move, so its result is nullopt, counts as not accepted.
  const auto accepted = [](const std::optional<warp::GridMoveResult>& moved) {
    return moved && moved->outcome != warp::MoveOutcome::RefusedAtLimit;
  };
  if (accepted(horizontal) && accepted(vertical)) {
    // Both axes moved: the first record holds the offset before either, so one undo takes
    // the whole typed move back.
    model.channel(channel).UndoStack.pop();
  }
  // The last accepted move's build holds both axes.
  const std::optional<warp::GridMoveResult>& last =
      accepted(vertical) ? vertical : (horizontal ? horizontal : vertical);
  // Vertical accepted: it finishes. Otherwise any horizontal result finishes, accepted or refused.
  // Otherwise the vertical result does, refused or none. For example, X moved and Y refused sends
  // X's tables, and a typed offset equal to the present one finishes nothing.
  if (last) {
    finishMove(*last);
  }
  // A refused or clamped move leaves other text than the offset: show the offset as it is.
  showSelectedPoint();
}

// Several requests in one handler queue only one call. The call runs once control returns to the
// event loop, after the channel's tables are built.
void WarpController::schedulePreview() {
  if (m_previewScheduled) {
    return;
  }
  m_previewScheduled = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // False when Button5Click already ran in the meantime, so the preview is not drawn twice.
        if (m_previewScheduled) {
          Button5Click();
        }
      },
      Qt::QueuedConnection);
}

void WarpController::BtnPreviewClick(bool open) {
  // Closing hides the window and keeps it, so the next open reuses it.
  if (!open) {
    if (m_previewWindow) {
      m_previewWindow->hide();
    }
    return;
  }
  if (!m_previewWindow) {
    // Created on first open and parented to the page's top-level window. The QPointer becomes null
    // if the window is destroyed, so the next open creates a new one.
    m_previewWindow = new WarpPreviewWindow(*m_page.window());
    // Unchecks the button when the user closes the window. setChecked does not emit clicked, so
    // this does not call BtnPreviewClick again.
    connect(m_previewWindow, &WarpPreviewWindow::closed, this,
            [this] { m_page.ui.BtnPreview->setChecked(false); });
  }
  // The scene is drawn before the window opens, so it never appears empty or stale.
  Button5Click();
  m_previewWindow->open();
}

}  // namespace korvel2

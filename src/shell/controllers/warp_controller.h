// The warp page: grid mode, point selection, step, point and corner moves, undo and reset, the
// box's cursor on the selected point and the test pattern, and the preview of the channel's
// final grid.
#pragma once

#include <QPointer>

#include "warp/warp_model.h"

#include "feature_controller.h"

class QLabel;

namespace korvel2 {

class WarpAdjustPage;
class WarpPreviewWindow;

class WarpController : public FeatureController {
  Q_OBJECT

 public:
  // `previewImage` is Image1, the window's preview image outside its client area.
  WarpController(WindowContext& context, WarpAdjustPage& page, QLabel& previewImage,
                 QObject* parent);

  void initChannel(int channel) override;
  void showChannel() override;
  void pageShown(int page) override;
  void gridLaidOut() override;

  // The grid-mode buttons: the cursor to the first point, the mode, every point's offset
  // refreshed so that nothing moves; the box's cursor follows. No table is sent; the next edit
  // sends them.
  void WP2x2BtnClick();
  void WP3x3BtnClick();
  void WP5x3BtnClick();
  void WP5x5BtnClick();
  void WP9x5BtnClick();
  void WP9x9BtnClick();
  void WP17x17BtnClick();

  // Point selection: the cursor to the neighbouring control line, wrapping at the frame edges.
  void BtnCursorUpClick();
  void BtnCursorDownClick();
  void BtnCursorLeftClick();
  void BtnCursorRightClick();

  // Point moves (in the 2x2 mode, moves of the cursor's frame corner) by the step; a move onto a
  // neighbour shows the cursor in the limit colour and changes nothing. An accepted move queues
  // the new tables (a transfer still waiting for its turn takes them instead).
  void BtnGridUpClick();
  void BtnGridDownClick();
  void BtnGridLeftClick();
  void BtnGridRightClick();

  // Takes back the channel's last step and streams the tables: a move (in the mode it was made
  // in), or a reset or load as a whole (with the picture and uniformity values when the step
  // holds them).
  void BtnUndoClick();
  // Does again what Undo took back last on the channel; a new edit drops what could be redone.
  void BtnRedoClick();
  // The channel's warp back to no correction, on the box too, as one undo step.
  void BtnResetClick();

  // The step track bar: the channel's AdjustStep, shown beside it.
  void TBAdjustStepChange(int position);
  // Whether the box shows its cursor on the channel.
  void CBSowCursorClick();
  // The test pattern chosen in the list, on the box; the cursor takes its colour.
  void CBPatternSelChange(int index);
  // Showing the warp page: the channel's pattern and the cursor on its point come back, the
  // blend-zone marker goes.
  void TabWarpAdjustShow();

  // Redraws the preview: Image1 and, when open, the preview window.
  void Button5Click();
  // Opens or closes the preview window.
  void BtnPreviewClick(bool open);

  // The point readout under the page (STPointInfo, EdOffsetX, EdOffsetY): the selected point's
  // column and row among the mode's control lines, its offset and its position in output
  // pixels (in the 2x2 mode: the cursor's frame corner).
  void showSelectedPoint();
  // Enter in EdOffsetX or EdOffsetY: moves the selected point (or corner) to the offset typed,
  // as the arrow buttons move it (the same neighbour limits), as one undo step, and sends the
  // tables. A text that is no whole number is shown again as the present offset.
  void typedOffsetEntered();

 private:
  void selectGridMode(int mode);
  void showGridMode();
  void moveCursor(int dx, int dy);
  void moveGridPoint(warp::GridDirection direction);
  // What an accepted or refused move does besides the model: the cursor's colour, the tables
  // to the box (or a log line when they could not be built), the preview.
  void finishMove(const warp::GridMoveResult& moved);
  // What an undo or redo step does besides the model: the cursor, the tables (and the picture
  // values a whole-channel step holds) to the box, the preview.
  void finishHistoryStep(const char* action, warp::HistoryStep step);
  // Puts the channel's present picture and uniformity into a snapshot, for a step that holds
  // them.
  warp::WarpModel::AddCurrentExtras currentExtras(int channel) const;
  // A redraw of the preview once the running handler is over, when the grid it shows is final
  // (a channel switch builds the tables after the controls show the channel).
  void schedulePreview();

  WarpAdjustPage& m_page;
  QLabel& m_previewImage;
  QPointer<WarpPreviewWindow> m_previewWindow;
  bool m_previewScheduled = false;
};

}  // namespace korvel2

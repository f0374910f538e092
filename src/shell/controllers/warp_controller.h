// The warp page: grid mode, point selection, step, point and corner moves, undo and reset, the
// box's cursor on the selected point and the test pattern.
#pragma once

#include "feature_controller.h"

namespace korvel2 {

class WarpAdjustPage;

class WarpController : public FeatureController {
  Q_OBJECT

 public:
  WarpController(WindowContext& context, WarpAdjustPage& page, QObject* parent);

  void initChannel(int channel) override;
  void showChannel() override;
  void pageShown(int page) override;

  // The step track bar: the channel's AdjustStep, shown beside it.
  void TBAdjustStepChange(int position);
  // Showing the warp page: the channel's pattern and the cursor on its point come back, the
  // blend-zone marker goes.
  void TabWarpAdjustShow();

 private:
  WarpAdjustPage& m_page;
};

}  // namespace korvel2

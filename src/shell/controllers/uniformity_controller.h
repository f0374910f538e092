// The uniformity page: the node editor's gain and offset track bars, the node cursor on the box,
// and the correction's switches.
#pragma once

#include "feature_controller.h"

namespace korvel2 {

class UniformityPage;

class UniformityController : public FeatureController {
  Q_OBJECT

 public:
  UniformityController(WindowContext& context, UniformityPage& page, QObject* parent);

  void initChannel(int channel) override;
  void showChannel() override;
  void pageShown(int page) override;

  // The track bars only edit the node under the cursor: their handlers show the value and
  // neither store nor send it.
  void UniGainValueChange(int position);
  void UniOffsetValueChange(int position);
  void CBUniformityEnableClick();
  void CBUniformityAutoUpdateClick();
  // Showing the page: no pattern, the cursor in its normal colour on the selected node.
  void TabUniformityShow();

 private:
  UniformityPage& m_page;
};

}  // namespace korvel2

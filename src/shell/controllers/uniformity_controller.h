// The uniformity page: the node editor's gain and offset track bars, the node cursor on the box,
// applying a node, the reset, and the correction's switches.
#pragma once

#include "adjust/uniformity_cursor.h"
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

  // The node cursor moves one node, wrapping at the ends of its row or column, and the box's
  // marker follows. Then, in auto-update mode, the track bars' values are applied to the node
  // reached; otherwise the track bars load that node's stored values and nothing more is sent.
  void BtnUniCurLeftClick();
  void BtnUniCurCurUpClick();
  void BtnUniCurRightClick();
  void BtnUniCurDownClick();
  // Applies the track bars' gain and offset to the node under the cursor: stored in the
  // channel's tables, sent to the box, remembered as the last applied values.
  void BtnUniformityUpdateClick();
  // Asks first (No the default); on Yes every node of the channel back to unity gain and no
  // offset, in the program and on the box.
  void BtnResetUniformityClick();

 private:
  void moveCursor(adjust::CursorStep step);
  // The node under the cursor, which is first brought back onto the output if a smaller output
  // left it beyond the edge; its index always lies inside the channel's tables.
  int nodeUnderCursor();
  // The track bars show the stored values of the node under the cursor (offset first).
  void loadNode(int node);

  UniformityPage& m_page;
};

}  // namespace korvel2

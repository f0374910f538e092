#include "controllers/uniformity_controller.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include "adjust/slider_values.h"
#include "box_cursor.h"
#include "control_helpers.h"
#include "link/device_link.h"
#include "page_index.h"
#include "uniformity_page.h"
#include "value_texts.h"
#include "warp/warp_model.h"

namespace korvel2 {

UniformityController::UniformityController(WindowContext& context, UniformityPage& page,
                                           QObject* parent)
    : FeatureController(context, parent), m_page(page) {
  const Ui::UniformityPage& ui = m_page.ui;
  connect(ui.UniGainValue, &QSlider::valueChanged, this, &UniformityController::UniGainValueChange);
  connect(ui.UniOffsetValue, &QSlider::valueChanged, this,
          &UniformityController::UniOffsetValueChange);
  connect(ui.CBUniformityEnable, &QCheckBox::clicked, this,
          &UniformityController::CBUniformityEnableClick);
  connect(ui.CBUniformityAutoUpdate, &QCheckBox::clicked, this,
          &UniformityController::CBUniformityAutoUpdateClick);
}

void UniformityController::initChannel(int channel) {
  context().uniformity.InitUniformity(channel);
}

void UniformityController::showChannel() {
  const int channel = context().CurrentChannel();
  const adjust::ChannelPicture& picture = context().currentPicture();
  const int node = adjust::uniformityNodeIndex(picture.UniCursorX, picture.UniCursorY);
  m_page.ui.UniGainValue->setValue(context().uniformity.UniGainTable(channel).at(node));
  m_page.ui.UniOffsetValue->setValue(context().uniformity.UniBiasTable(channel).at(node));
  setCheckedAsClick(*m_page.ui.CBUniformityEnable, picture.UniEnable != 0,
                    [this] { CBUniformityEnableClick(); });
  setCheckedAsClick(*m_page.ui.CBUniformityAutoUpdate, picture.UniAutoUpdate != 0,
                    [this] { CBUniformityAutoUpdateClick(); });
}

void UniformityController::pageShown(int page) {
  if (page == kUniformityPage) {
    TabUniformityShow();
  }
}

void UniformityController::UniGainValueChange(int position) {
  m_page.ui.STUnGainVal->setText(uniformityGainText(position));
}

void UniformityController::UniOffsetValueChange(int position) {
  m_page.ui.STUnOffsetVal->setText(QString::number(position));
}

void UniformityController::CBUniformityEnableClick() {
  const bool on = m_page.ui.CBUniformityEnable->isChecked();
  context().currentPicture().UniEnable = on ? 1 : 0;
  context().link.SetUniformityEnable(on);
}

void UniformityController::CBUniformityAutoUpdateClick() {
  context().currentPicture().UniAutoUpdate = m_page.ui.CBUniformityAutoUpdate->isChecked() ? 1 : 0;
}

void UniformityController::TabUniformityShow() {
  context().currentWarp().PatternIndex = 0;
  BoxCursor& cursor = context().cursor;
  cursor.showPatternIndex();
  cursor.EnablePattern(0);
  cursor.SetCursorColor(1);
  cursor.DrawUniformityCursor();
  cursor.ShowCursor(true);
  context().link.SetEdgeBlendMarker(false);
}

}  // namespace korvel2

/*
 * Drives the uniformity page, whose gain and offset track bars edit one node of the current
 * channel's gain and bias tables. Moving the bars only updates their labels. Update writes both
 * values into the tables at the node under the cursor and sends them to the box. Each cursor move
 * either applies the bars' values to the new node (auto-update) or loads that node's stored values
 * into them. Every table lookup first goes through nodeUnderCursor, which clamps the cursor stored
 * in the channel picture onto the current output, so the index fits the tables. The enable switch
 * is stored in the picture and sent to the box. The auto-update switch is only stored.
 */
#include "controllers/uniformity_controller.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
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
  connect(ui.BtnUniCurLeft, &QPushButton::clicked, this, &UniformityController::BtnUniCurLeftClick);
  connect(ui.BtnUniCurCurUp, &QPushButton::clicked, this,
          &UniformityController::BtnUniCurCurUpClick);
  connect(ui.BtnUniCurRight, &QPushButton::clicked, this,
          &UniformityController::BtnUniCurRightClick);
  connect(ui.BtnUniCurDown, &QPushButton::clicked, this, &UniformityController::BtnUniCurDownClick);
  connect(ui.BtnUniformityUpdate, &QPushButton::clicked, this,
          &UniformityController::BtnUniformityUpdateClick);
  connect(ui.BtnResetUniformity, &QPushButton::clicked, this,
          &UniformityController::BtnResetUniformityClick);
}

void UniformityController::initChannel(int channel) {
  context().uniformity.InitUniformity(channel);
}

void UniformityController::showChannel() {
  const int channel = context().CurrentChannel();
  const adjust::ChannelPicture& picture = context().currentPicture();
  const int node = nodeUnderCursor();
  // nodeUnderCursor clamps the cursor before indexing. at() would throw for an index outside the
  // table.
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
  // Stored as 1 or 0 in the channel picture. UpdateUniformity later sends this same field with
  // each node.
  context().currentPicture().UniEnable = on ? 1 : 0;
  context().link.SetUniformityEnable(on);
}

void UniformityController::CBUniformityAutoUpdateClick() {
  // Nothing goes to the box here. moveCursor reads this field to choose between applying and
  // loading.
  context().currentPicture().UniAutoUpdate = m_page.ui.CBUniformityAutoUpdate->isChecked() ? 1 : 0;
}

void UniformityController::TabUniformityShow() {
  // Cleared in the current warp first, so showPatternIndex and EnablePattern(0) agree on no
  // pattern.
  context().currentWarp().PatternIndex = 0;
  BoxCursor& cursor = context().cursor;
  cursor.showPatternIndex();
  cursor.EnablePattern(0);
  cursor.SetCursorColor(1);
  nodeUnderCursor();  // the marker stays on the output
  cursor.DrawUniformityCursor();
  cursor.ShowCursor(true);
  context().link.SetEdgeBlendMarker(false);
}

// Maps the stored cursor column and row onto a node of the current output size and writes the
// result back into the picture. This way a cursor left beyond a smaller output is corrected for
// later calls too. Returns the node's flat index.
int UniformityController::nodeUnderCursor() {
  adjust::ChannelPicture& picture = context().currentPicture();
  const warp::ChannelWarp& warp = context().currentWarp();
  const adjust::UniformityNode node = adjust::uniformityNodeOnOutput(
      {picture.UniCursorX, picture.UniCursorY}, warp.OutputWidth, warp.OutputHeight);
  picture.UniCursorX = node.column;
  picture.UniCursorY = node.row;
  return adjust::uniformityNodeIndex(node.column, node.row);
}

void UniformityController::loadNode(int node) {
  const int channel = context().CurrentChannel();
  m_page.ui.UniOffsetValue->setValue(context().uniformity.UniBiasTable(channel).at(node));
  m_page.ui.UniGainValue->setValue(context().uniformity.UniGainTable(channel).at(node));
}

void UniformityController::moveCursor(adjust::CursorStep step) {
  adjust::ChannelPicture& picture = context().currentPicture();
  const warp::ChannelWarp& warp = context().currentWarp();
  // The step and any wrap are worked out by stepUniformityCursor against the output size. The new
  // position is stored before the marker is redrawn, so the marker shows it.
  const adjust::UniformityNode node = adjust::stepUniformityCursor(
      {picture.UniCursorX, picture.UniCursorY}, step, warp.OutputWidth, warp.OutputHeight);
  picture.UniCursorX = node.column;
  picture.UniCursorY = node.row;
  context().cursor.DrawUniformityCursor();
  // Applying reads the track bars as they stand, so the values shown for the old node are written
  // to the new node.
  if (picture.UniAutoUpdate != 0) {
    BtnUniformityUpdateClick();
  } else {
    loadNode(adjust::uniformityNodeIndex(node.column, node.row));
  }
}

void UniformityController::BtnUniCurLeftClick() {
  moveCursor(adjust::CursorStep::Left);
}

void UniformityController::BtnUniCurCurUpClick() {
  moveCursor(adjust::CursorStep::Up);
}

void UniformityController::BtnUniCurRightClick() {
  moveCursor(adjust::CursorStep::Right);
}

void UniformityController::BtnUniCurDownClick() {
  moveCursor(adjust::CursorStep::Down);
}

void UniformityController::BtnUniformityUpdateClick() {
  // The bars are read before anything is written, so the gain and offset sent are the ones shown.
  const int gain = m_page.ui.UniGainValue->value();
  const int offset = m_page.ui.UniOffsetValue->value();
  const int channel = context().CurrentChannel();
  const int node = nodeUnderCursor();
  // Both tables are updated before the send, so a later loadNode on this node shows what the box
  // received.
  context().uniformity.UniGainTable(channel).at(node) = gain;
  context().uniformity.UniBiasTable(channel).at(node) = offset;
  adjust::ChannelPicture& picture = context().currentPicture();
  context().link.UpdateUniformity(node, gain, offset, static_cast<std::uint8_t>(picture.UniEnable));
  picture.UniLastOffset = offset;
  picture.UniLastGain = gain;
}

void UniformityController::BtnResetUniformityClick() {
  // The reset wipes every node of the channel on the box at once; the button sits close to
  // Update, so it asks first and No is what Return gives.
  const int channel = context().CurrentChannel();
  QMessageBox question(QMessageBox::Question, m_page.window()->windowTitle(),
                       tr("Reset the uniformity of CH %1?\nEvery node of the channel goes back "
                          "to no correction, on the box too.")
                           .arg(channel + 1),
                       QMessageBox::Yes | QMessageBox::No, m_page.window());
  question.setObjectName(QStringLiteral("ResetUniformityQuestion"));
  question.setDefaultButton(QMessageBox::No);
  // Any answer other than Yes leaves the tables and the box unchanged, including closing the box
  // with Escape.
  if (question.exec() != QMessageBox::Yes) {
    return;
  }
  // The program's tables are reset before the box is told. Afterwards, the track bars reload the
  // now-reset values of the node under the cursor.
  context().uniformity.InitUniformity(channel);
  context().link.ResetUniformity();
  loadNode(nodeUnderCursor());
}

}  // namespace korvel2

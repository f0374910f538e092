// What the box keeps of its own: Save to Box (the ten map slots of the warp page) and the five
// profiles of the frame.
#pragma once

#include "feature_controller.h"

class QGroupBox;

namespace korvel2 {

class WarpAdjustPage;

class StorageController : public FeatureController {
  Q_OBJECT

 public:
  // `profiles` is the frame's group TntGroupBox7 with the profile radio buttons and the Load
  // and Save buttons.
  StorageController(WindowContext& context, WarpAdjustPage& page, QGroupBox& profiles,
                    QObject* parent);

  // Save to Box into `slot` 0..9 (the button "1" .. "10"): the channel's uniformity tables,
  // then its map into the slot. Ignored while the box is busy with an exchange.
  void BtnSaveMapClick(int slot);

  // The profile 0..4 the Load and Save buttons use.
  void RBProfileIdxClick(int profileIndex);
  int ProfileIndex() const { return m_profileIndex; }
  // The box saves or loads the chosen profile of the current channel; it answers nothing and
  // the window is not refreshed.
  void BtnSaveProfileClick();
  void BtnLoadProfileClick();

 private:
  int m_profileIndex = 0;
};

}  // namespace korvel2

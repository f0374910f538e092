/*
 * Connects the warp page's Save to Box buttons and the profile group's radio, Load and Save
 * buttons to the box link. Each slot button and each radio button passes the number in its "tag"
 * property. The radio button checked at construction sets the first profile index, and each later
 * radio click replaces it. Load and Save always use the last index. After each request, the window
 * is told of the slot or profile only if the context reports a connection.
 */
#include "controllers/storage_controller.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <stdexcept>
#include <string>

#include "link/device_link.h"
#include "warp_adjust_page.h"

namespace korvel2 {

namespace {

// A control without a "tag" property gives an invalid QVariant, which toInt turns into 0, so it
// acts as slot or profile 0.
int tagOf(const QObject& control) {
  return control.property("tag").toInt();
}

// A missing button throws, so construction fails instead of connecting a null sender.
QPushButton& buttonIn(const QGroupBox& group, const char* name) {
  auto* button = group.findChild<QPushButton*>(QString::fromLatin1(name));
  if (button == nullptr) {
    throw std::logic_error(std::string("the profile group has no button ") + name);
  }
  return *button;
}

}  // namespace

StorageController::StorageController(WindowContext& context, WarpAdjustPage& page,
                                     QGroupBox& profiles, QObject* parent)
    : FeatureController(context, parent) {
  // Each Save to Box button and each profile radio button carries its number as its tag.
  for (QPushButton* slot : page.ui.TntGroupBox4->findChildren<QPushButton*>()) {
    connect(slot, &QPushButton::clicked, this, [this, slot] { BtnSaveMapClick(tagOf(*slot)); });
  }
  for (QRadioButton* profile : profiles.findChildren<QRadioButton*>()) {
    connect(profile, &QRadioButton::clicked, this,
            [this, profile] { RBProfileIdxClick(tagOf(*profile)); });
    // Seeds the index from the radio button already checked, so Load and Save match the shown
    // choice before any click.
    if (profile->isChecked()) {
      m_profileIndex = tagOf(*profile);
    }
  }
  connect(&buttonIn(profiles, "BtnLoadProfile"), &QPushButton::clicked, this,
          &StorageController::BtnLoadProfileClick);
  connect(&buttonIn(profiles, "BtnSaveProfile"), &QPushButton::clicked, this,
          &StorageController::BtnSaveProfileClick);
}

void StorageController::BtnSaveMapClick(int slot) {
  // While the box is busy the save waits its turn; the tables of every move made before it
  // reach the box first.
  context().link.StartSaveToBox(slot);
  // The window is told only after the request has been handed to the link, and only when
  // connected.
  if (context().Connected()) {
    context().window.savedToSlot(slot);
  }
}

void StorageController::RBProfileIdxClick(int profileIndex) {
  m_profileIndex = profileIndex;
}

void StorageController::BtnSaveProfileClick() {
  context().link.SaveProfile(m_profileIndex);
  if (context().Connected()) {
    context().window.savedToProfile(m_profileIndex);
  }
}

void StorageController::BtnLoadProfileClick() {
  context().link.LoadProfile(m_profileIndex);
  if (context().Connected()) {
    context().window.loadedProfile(m_profileIndex);
  }
}

}  // namespace korvel2

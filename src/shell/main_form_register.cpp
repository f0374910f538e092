// The register page's side of the link: the box's register values land in the grid, and the
// link's follow-up requests (read back after a write, the upper half of a bank) address the
// selected register and the bank the grid shows.

#include "link/device_link.h"
#include "main_form.h"
#include "register_page.h"

namespace korvel2 {

void TMainForm::registerValues(std::span<const link::RegisterPair> pairs) {
  for (const link::RegisterPair& pair : pairs) {
    m_registerPage->showRegisterValue(pair.address, pair.value);
  }
}

void TMainForm::registerWriteDone() {
  RegGridDblClick();
}

void TMainForm::RegGridDblClick() {
  if (!Connected()) {
    return;
  }
  m_link->readRegister(m_registerPage->bank(), m_registerPage->selectedRegister());
}

void TMainForm::ReadBank2() {
  if (!Connected()) {
    return;
  }
  m_link->ReadBank2(m_registerPage->bank());
}

}  // namespace korvel2

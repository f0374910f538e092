#include "controllers/register_controller.h"

#include "link/device_link.h"
#include "register_page.h"

namespace korvel2 {

RegisterController::RegisterController(WindowContext& context, RegisterPage& page, QObject* parent)
    : FeatureController(context, parent), m_page(page) {
  m_page.fillRegisterGrid();
}

void RegisterController::disconnected() {
  // The link has cleared its register flags; the grid forgets the values it showed.
  m_page.clearRegisterValues();
}

void RegisterController::registerValues(std::span<const link::RegisterPair> pairs) {
  for (const link::RegisterPair& pair : pairs) {
    m_page.showRegisterValue(pair.address, pair.value);
  }
}

void RegisterController::registerWriteDone() {
  RegGridDblClick();
}

void RegisterController::RegGridDblClick() {
  if (!context().Connected()) {
    return;
  }
  context().link.readRegister(m_page.bank(), m_page.selectedRegister());
}

void RegisterController::ReadBank2() {
  if (!context().Connected()) {
    return;
  }
  context().link.ReadBank2(m_page.bank());
}

}  // namespace korvel2

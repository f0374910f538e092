// The register tool, the engineering page for the box's chip registers. So far it takes the
// box's register replies (the window hands them on); its own handlers are still to come.
#pragma once

#include <cstdint>
#include <span>

#include "feature_controller.h"
#include "link/register_lists.h"

namespace korvel2 {

class RegisterPage;

class RegisterController : public FeatureController {
  Q_OBJECT

 public:
  RegisterController(WindowContext& context, RegisterPage& page, QObject* parent);

  void disconnected() override;

  // The box's answers to the tool's requests.
  void registerValues(std::span<const link::RegisterPair> pairs);
  void registerWriteDone();
  // Reads the selected register back from the box.
  void RegGridDblClick();
  // Reads the upper half of the bank (after the lower half has arrived).
  void ReadBank2();

 private:
  RegisterPage& m_page;
};

}  // namespace korvel2

/*
 * Gives every feature step an empty default, so a controller that has no part in a step inherits a
 * no-op; the constructor only keeps the window context for subclasses.
 */
#include "feature_controller.h"

namespace korvel2 {

FeatureController::FeatureController(WindowContext& context, QObject* parent)
    : QObject(parent), m_context(context) {}

void FeatureController::initChannel(int) {}

void FeatureController::showChannel() {}

void FeatureController::pageShown(int) {}

void FeatureController::beforeDisconnect() {}

void FeatureController::disconnected() {}

void FeatureController::gridLaidOut() {}

void FeatureController::exchangeTimedOut(std::string_view) {}

}  // namespace korvel2

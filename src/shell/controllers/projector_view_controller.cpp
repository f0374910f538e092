#include "controllers/projector_view_controller.h"

#include <QPushButton>
#include <optional>

#include "projector_view_window.h"
#include "view/box_output_source.h"
#include "warp/warp_model.h"
#include "warp_adjust_page.h"
#include "warp_preview.h"

namespace korvel2 {

ProjectorViewController::ProjectorViewController(WindowContext& context, WarpAdjustPage& page,
                                                 view::BoxOutputSource& boxOutput, QObject* parent)
    : FeatureController(context, parent), m_page(page), m_boxOutput(boxOutput) {
  connect(m_page.ui.BtnProjectorView, &QPushButton::clicked, this,
          &ProjectorViewController::BtnProjectorViewClick);
  // On the UI thread or the reader's, and before a written command reaches the box: the view
  // reads the output from a queued call, after the write.
  m_boxOutput.setChangeListener([this] {
    QMetaObject::invokeMethod(this, &ProjectorViewController::refreshView, Qt::QueuedConnection);
  });
}

ProjectorViewController::~ProjectorViewController() {
  m_boxOutput.setChangeListener(nullptr);
  // The window reads the source and the window's state, which go after the controllers.
  delete m_window;
}

void ProjectorViewController::showChannel() {
  refreshView();
}

void ProjectorViewController::pageShown(int) {
  refreshView();
}

void ProjectorViewController::disconnected() {
  refreshView();
}

void ProjectorViewController::gridLaidOut() {
  refreshView();
}

void ProjectorViewController::refreshView() {
  if (m_window) {
    m_window->scheduleRefresh();
  }
}

void ProjectorViewController::BtnProjectorViewClick(bool open) {
  if (!open) {
    if (m_window) {
      m_window->hide();
    }
    return;
  }
  if (!m_window) {
    WindowContext& context = this->context();
    ProjectorViewInputs inputs{
        m_boxOutput,
        [&context] { return context.CurrentChannel(); },
        [&context]() -> std::optional<WarpPreviewScene> {
          // A channel whose grid was never laid out (the box never reported it) has none.
          const int channel = context.CurrentChannel();
          if (context.warp.channel(channel).BlockCountX == 0) {
            return std::nullopt;
          }
          return warpPreviewScene(context.warp, channel);
        },
    };
    m_window = new ProjectorViewWindow(*m_page.window(), std::move(inputs));
    connect(m_window, &ProjectorViewWindow::closed, this,
            [this] { m_page.ui.BtnProjectorView->setChecked(false); });
  }
  m_window->open();
}

}  // namespace korvel2

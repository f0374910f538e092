/*
 * Assembles the link's services for real hardware or for simulated boxes, and opens the protocol
 * trace file. Each builder moves the clock in first, because the virtual boxes are built on it,
 * and then fills in the transport and the box-output source.
 */
#include "link_services.h"

#include <QFile>
#include <filesystem>
#include <iostream>

#include "link/hidapi_transport.h"
#include "link/report_trace.h"
#include "sim/virtual_box.h"
#include "sim/virtual_boxes.h"

namespace korvel2 {

LinkServices hardwareLinkServices(std::unique_ptr<link::Clock> clock) {
  LinkServices services;
  services.clock = std::move(clock);
  // Shared by the services and the transport's callback, so the window can set the function after
  // the transport exists and the callback still sees it; while the function is empty, each line
  // goes to stderr.
  auto openProblems = std::make_shared<std::function<void(std::string_view)>>();
  services.openProblems = openProblems;
  services.transport = link::makeHidapiTransport([openProblems](std::string_view line) {
    if (*openProblems) {
      (*openProblems)(line);
    } else {
      std::cerr << "korvel2: " << line << '\n';
    }
  });
  services.boxOutput = view::mirroredBoxOutput();
  return services;
}

LinkServices virtualBoxLinkServices(std::unique_ptr<link::Clock> clock,
                                    sim::VirtualBoxTiming timing,
                                    const std::vector<sim::FaultSpec>& faults, int count) {
  LinkServices services;
  services.clock = std::move(clock);
  // A count of 1 or less, zero or negative included, falls through to a single virtual box.
  if (count > 1) {
    auto boxes = std::make_unique<sim::VirtualBoxes>(*services.clock, count,
                                                     box::BoxConfig::fourChannelPreset(), timing);
    for (std::size_t index = 0; index < boxes->size(); ++index) {
      for (const sim::FaultSpec& fault : faults) {
        boxes->box(index).faults().add(fault);
      }
    }
    services.boxOutput = view::mirroredBoxOutput();
    services.transport = std::move(boxes);
    return services;
  }
  auto box = std::make_unique<sim::VirtualBox>(*services.clock, box::BoxConfig::fourChannelPreset(),
                                               timing);
  for (const sim::FaultSpec& fault : faults) {
    box->faults().add(fault);
  }
  // The view reads this box's own state, so its source is made from the box before ownership moves
  // into the transport.
  services.boxOutput = view::virtualBoxOutput(*box);
  services.transport = std::move(box);
  return services;
}

std::unique_ptr<link::ReportObserver> openProtocolTrace(const QString& file,
                                                        const link::Clock& clock) {
#ifdef Q_OS_WIN
  // On Windows the path is built from the name's wide characters rather than from an 8-bit
  // encoding.
  const std::filesystem::path path(file.toStdWString());
#else
  // The bytes the name came in on the command line with.
  const std::filesystem::path path(QFile::encodeName(file).toStdString());
#endif
  return std::make_unique<link::ReportTraceFile>(path, clock);
}

}  // namespace korvel2

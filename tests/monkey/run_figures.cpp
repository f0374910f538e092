/*
 * Keeps the monkey run's tallies in maps keyed by kind, and its findings in a map keyed by their
 * text, so a finding seen again only raises its count; a separate list keeps the order in which
 * findings were first seen, and print() walks that list.
 */
#include "run_figures.h"

#include <numeric>

namespace korvel2::monkey {

namespace {

int total(const std::map<std::string, int>& counts) {
  return std::accumulate(counts.begin(), counts.end(), 0,
                         [](int sum, const auto& entry) { return sum + entry.second; });
}

void printCounts(std::ostream& out, const char* heading, const std::map<std::string, int>& counts) {
  out << heading << ": " << total(counts) << '\n';
  for (const auto& [kind, count] : counts) {
    out << "  " << kind << ": " << count << '\n';
  }
}

}  // namespace

void RunFigures::finding(int action, const std::string& text) {
  // try_emplace leaves an existing entry as it is, so firstAction stays the action of the first
  // sighting; times starts at 0 and is raised at once, so a new finding has 1.
  auto [entry, isNew] = m_findings.try_emplace(text, Finding{action, 0});
  ++entry->second.times;
  if (isNew) {
    // Only the first sighting is queued and printed; print() looks every queued text up with at(),
    // which holds because each text is queued right after its entry was made.
    m_findingOrder.push_back(text);
    m_out << "FINDING after action " << action << ": " << text << std::endl;
  }
}

int RunFigures::actionsRun() const {
  return total(m_actions);
}

int RunFigures::faultsInjected() const {
  return total(m_faults);
}

int RunFigures::findings() const {
  return std::accumulate(m_findings.begin(), m_findings.end(), 0,
                         [](int sum, const auto& entry) { return sum + entry.second.times; });
}

void RunFigures::print(std::ostream& out) const {
  printCounts(out, "actions run", m_actions);
  printCounts(out, "box faults injected", m_faults);
  printCounts(out, "met on the way", m_events);
  out << "findings: " << findings() << " (" << distinctFindings() << " distinct)\n";
  for (const std::string& text : m_findingOrder) {
    const Finding& finding = m_findings.at(text);
    out << "  after action " << finding.firstAction << ", seen " << finding.times
        << (finding.times == 1 ? " time: " : " times: ") << text << '\n';
  }
}

}  // namespace korvel2::monkey

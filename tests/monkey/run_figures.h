// What a monkey run counts and what it found. A finding is printed the first time it is seen,
// with the number of the action after which it was seen; the same finding seen again is only
// counted. The figures at the end list the actions run by kind, the box faults injected by
// kind, what the run met on the way (dialogs closed, warnings, inputs dropped) and every
// finding with how often it was seen.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace korvel2::monkey {

class RunFigures {
 public:
  explicit RunFigures(std::ostream& out) : m_out(out) {}

  void countAction(const std::string& kind) { ++m_actions[kind]; }
  void countFault(const std::string& kind) { ++m_faults[kind]; }
  // Something the run met that is no finding: a warning it expected, a dialog it closed, ...
  void countEvent(const std::string& what, int times = 1) { m_events[what] += times; }

  // Reports a finding after action `action` (counted from 1; 0 before the first).
  void finding(int action, const std::string& text);

  int actionsRun() const;
  int faultsInjected() const;
  // Every finding seen, repeats included.
  int findings() const;
  int distinctFindings() const { return static_cast<int>(m_findings.size()); }

  void print(std::ostream& out) const;

 private:
  struct Finding {
    int firstAction = 0;
    int times = 0;
  };

  std::ostream& m_out;
  std::map<std::string, int> m_actions;
  std::map<std::string, int> m_faults;
  std::map<std::string, int> m_events;
  std::map<std::string, Finding> m_findings;
  std::vector<std::string> m_findingOrder;
};

}  // namespace korvel2::monkey

// The run's one source of chance. Every choice the monkey makes goes through it, so a seed
// names a run: the same seed on the same build makes the same choices (the window's answers
// can still differ in timing, since the box answers from the reader thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <stdexcept>
#include <vector>

namespace korvel2::monkey {

class Dice {
 public:
  explicit Dice(std::uint64_t seed) : m_engine(seed) {}

  // 0 .. count - 1; count must be positive.
  int below(int count) {
    if (count <= 0) {
      throw std::invalid_argument("Dice::below needs a positive count");
    }
    return std::uniform_int_distribution<int>(0, count - 1)(m_engine);
  }

  // low .. high, both included.
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }

  bool chance(double probability) { return std::bernoulli_distribution(probability)(m_engine); }

  template <typename T>
  const T& pick(const std::vector<T>& choices) {
    return choices.at(static_cast<std::size_t>(below(static_cast<int>(choices.size()))));
  }

  template <typename T>
  T pick(std::initializer_list<T> choices) {
    return *(choices.begin() + below(static_cast<int>(choices.size())));
  }

  // An index into `weights`, each chosen in proportion to its weight (all >= 0, one > 0).
  std::size_t weighted(const std::vector<double>& weights) {
    return std::discrete_distribution<std::size_t>(weights.begin(), weights.end())(m_engine);
  }

 private:
  std::mt19937_64 m_engine;
};

}  // namespace korvel2::monkey

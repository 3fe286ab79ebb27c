#pragma once
// One entry per ply of a game, indexed like a fixed array but stored only as
// far as it has been written: a new game costs a few bytes, not room for
// every ply it might reach (that memory, taken and touched when a game
// begins, delayed the answer to its first move).

#include <cstddef>
#include <vector>

template <typename T> class TPlyList {
public:
  // Writing past the end first fills the gap with empty entries.
  T &operator[](size_t index) {
    if (index >= Items.size())
      Items.resize(index + 1);
    return Items[index];
  }
  // An entry never written reads as empty.
  const T &operator[](size_t index) const {
    static const T empty{};
    return index < Items.size() ? Items[index] : empty;
  }
  void clear() { Items.clear(); }
  auto begin() { return Items.begin(); }
  auto begin() const { return Items.begin(); }
  auto end() { return Items.end(); }
  auto end() const { return Items.end(); }

private:
  std::vector<T> Items;
};
